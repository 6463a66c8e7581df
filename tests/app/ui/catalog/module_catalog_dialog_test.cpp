// "From GitHub…" over the app's real services, a fake GitHub and a played AI: the search
// with its filters and marks, the card, the install step by step with the findings and the
// user's confirmation, the refusals with "Trust", the failures, and the dialog following
// the settings; "Add by link…" with good and bad links.
#include "app/core/controllers/settings_controller.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/catalog/module_catalog_actions.h"
#include "app/ui/catalog/module_catalog_dialog.h"
#include "app/ui/catalog/trust_link_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/core/wrapped_label.h"

#include "tests/app/sources/fake_store.h"
#include "tests/app/ui/catalog/catalog_home.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The full name serves in three ways here: as the key of the list's row, as the repository of the
// open card and as the name a fault is set for.
const QString davaStore = QStringLiteral("octo/dava-store");

// The dialog open over a themed window, with the hooks recorded.
struct OpenCatalog
{
    // Builds the window and shows it at a fixed size before the dialog opens over the page, so
    // that the geometry and the grabbed pictures have a settled base. The hooks keep a pointer to
    // this object, so it must stay in place while the dialog lives.
    OpenCatalog(CatalogHome &home, bool dark = true) : window(dark, false)
    {
        page = new QWidget(window.widget());
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.show(QSize(1200, 820));
        actions = moduleCatalogActionsOf(home.container());
        ModuleCatalogHooks hooks;
        hooks.openUrl = [this](const QUrl &url) { opened.append(url); };
        hooks.openAiSettings = [this] { ++aiSettingsOpened; };
        hooks.openModuleSettings = [this](const QString &id) { moduleSettingsOpened.append(id); };
        // Stands in for the question to the user and answers at once. The answer is read at the
        // moment of the call, so a test can still change it after the dialog has opened, as long
        // as it does so before the click on "Trust".
        hooks.confirmTrust = [this](QWidget *) -> QCoro::Task<bool> {
            ++trustAsked;
            co_return trustAnswer;
        };
        layer = showModuleCatalogDialog(page, actions, hooks);
    }
    // Looked up anew on each call, and null once the dialog is gone. Waits can therefore go
    // through it without holding a stale pointer.
    ModuleCatalogBody *body() const { return layer ? layer->findChild<ModuleCatalogBody *>() : nullptr; }
    // Not being busy is not enough, since that also holds before the first search has begun; at
    // least one search must have been counted.
    bool waitForSearch() const
    {
        return spinUntil([this] { return body() && body()->searchCount() > 0 && !body()->isBusy(); });
    }
    // Gives the row's place at this moment, or -1 when the repository is not shown. A new search
    // or filter moves the rows, so the number must not be kept across one.
    int rowOf(const QString &key) const
    {
        const auto &rows = body()->list()->rows();
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].key == key)
                return i;
        return -1;
    }
    // Clicks the repository's row and waits for its card.
    bool openCard(const QString &key)
    {
        const int row = rowOf(key);
        if (row < 0)
            return false;
        CatalogList *list = body()->list();
        // In a Qt scroll area the viewport receives the mouse, so the click goes there and not to
        // the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        // Both conditions are needed: the card of an earlier choice may still be shown, and the
        // new one is named before its contents have arrived.
        return spinUntil([&] { return body()->card()->card().repository == key && !body()->card()->card().loading; });
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // The phase is empty while no install runs, so the condition is asked only once there is one.
    // It polls, so a phase that passes quickly can be missed; wait for phases in which the install
    // rests.
    bool waitForPhase(std::function<bool(InstallPhase)> done)
    {
        return spinUntil([&] { return body()->installPhase() && done(*body()->installPhase()); });
    }

    ThemedWindow window;
    QWidget *page = nullptr;
    std::shared_ptr<ModuleCatalogActions> actions;
    // Turns null when the dialog is destroyed, which is how the tests see that closing has
    // finished.
    QPointer<DialogLayer> layer;
    QList<QUrl> opened;
    int aiSettingsOpened = 0;
    QStringList moduleSettingsOpened;
    int trustAsked = 0;
    // What the trust question gets as its answer; yes unless a test says otherwise.
    bool trustAnswer = true;
};

// The phases in which the install stands still, either waiting for the user or at its end.
// Downloading and the review are left out because they go on by themselves.
bool settled(InstallPhase phase)
{
    return phase == InstallPhase::confirm || phase == InstallPhase::refused || phase == InstallPhase::failed ||
        phase == InstallPhase::done;
}

} // namespace

TEST(ModuleCatalogDialog, SearchesNarrowsAndShowsTheCardOfTheRepositoryChosen)
{
    // Trusts a repository that lacks the topic the search asks for, so it can get into the list
    // only through the trust.
    CatalogHome home(true, [](AppSettings &settings) {
        settings.trustedRepos = {TrustedRepo{.id = 106, .name = "trusted/hidden-dava"}};
    });
    ASSERT_TRUE(home.isReady());
    OpenCatalog shown(home);
    ASSERT_NE(shown.layer, nullptr);
    ASSERT_TRUE(shown.waitForSearch());
    ModuleCatalogBody *body = shown.body();
    // The trusted repository comes first, without the topic; the others follow.
    ASSERT_GE(body->list()->rows().size(), 5u);
    EXPECT_EQ(body->list()->rows()[0].key, "trusted/hidden-dava");
    EXPECT_TRUE(body->list()->rows()[0].trusted);
    EXPECT_GE(shown.rowOf(davaStore), 1);
    EXPECT_FALSE(body->list()->rows()[shown.rowOf(davaStore)].trusted);

    // A typed search goes to GitHub with the topic.
    QTest::keyClicks(body->searchField(), "python");
    QTest::keyClick(body->searchField(), Qt::Key_Return);
    // The opening search was the first, so this one makes the count 2. Waiting for the exact
    // number keeps the wait from ending on the results of the search before.
    ASSERT_TRUE(spinUntil([&] { return body->searchCount() == 2 && !body->isBusy(); }));
    EXPECT_GE(shown.rowOf("octo/python-store"), 0);
    // The new results replace the old rows; they are not added to them.
    EXPECT_EQ(shown.rowOf(davaStore), -1);
    const QList<FakeGithub::Request> searches = home.github().requestsTo("/search/repositories");
    ASSERT_FALSE(searches.isEmpty());
    EXPECT_TRUE(searches.last().path.contains("python")) << searches.last().path.toStdString();
    // The colon of the topic may be sent as it is or percent-encoded; both mean the same to the
    // server.
    EXPECT_TRUE(searches.last().path.contains("topic%3Aquorvel-module") ||
                searches.last().path.contains("topic:quorvel-module"))
        << searches.last().path.toStdString();
    // The search goes out without any authorisation header.
    EXPECT_TRUE(searches.last().auth.isEmpty());

    // The card: name, version, licence, files and the README as text.
    body->searchField()->clear();
    // Searching with an empty field brings back the full list, which is needed because the python
    // search has dropped the row about to be opened.
    QTest::keyClick(body->searchField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return body->searchCount() == 3 && !body->isBusy(); }));
    ASSERT_TRUE(shown.openCard(davaStore));
    const CatalogCardShown &card = body->card()->card();
    EXPECT_EQ(card.name, "Dava store");
    EXPECT_TRUE(card.facts.contains("version v1.0")) << card.facts.toStdString();
    EXPECT_TRUE(card.files.join(" ").contains("quorvel-module.json")) << card.files.join(" ").toStdString();
    EXPECT_EQ(card.action, "Install\u2026");
    EXPECT_TRUE(body->card()->readme()->toPlainText().contains("dava-store")) << card.readme.toStdString();
    // The address goes through the hook, so the click is seen in the recorded list.
    shown.click(body->card()->pageButton());
    EXPECT_EQ(shown.opened, QList<QUrl>{QUrl("https://github.com/octo/dava-store")});

    // The filters: a store no fixture reads leaves nothing and says so.
    body->setFilters({.store = EStore::ruStore});
    // There is no wait after the filter is set, here or when it is cleared. The filters must
    // therefore work within the call, on the entries already held, without a new search.
    EXPECT_TRUE(std::none_of(body->list()->rows().begin(), body->list()->rows().end(),
                             [](const CatalogListRow &row) { return row.key == davaStore; }));
    body->setFilters({});
    EXPECT_GE(shown.rowOf(davaStore), 0);
    saveShot(shown.window.grab(), "catalog-card");
}

// The keys of the rows shown, in order.
QStringList shownKeys(ModuleCatalogBody *body)
{
    QStringList keys;
    for (const CatalogListRow &row : body->list()->rows())
        keys.append(row.key);
    return keys;
}

TEST(ModuleCatalogDialog, TheFiltersKeepEveryModuleThatFitsBeforeAnyCardIsOpened)
{
    // What the fixtures' manifests say: dava-store and python-store read App Store and
    // Google Play; formula-echo gives a formula for all three stores; rank-formula is a
    // formula file; plain-notes is no module.
    const QString python = QStringLiteral("octo/python-store");
    const QString echo = QStringLiteral("octo/formula-echo");
    const QString rank = QStringLiteral("octo/rank-formula");
    const QString notes = QStringLiteral("octo/plain-notes");
    // A store or kind that is not set leaves that filter open.
    struct Case
    {
        const char *name;
        std::optional<EStore> store;
        std::optional<CatalogKindFilter> kind;
        QStringList kept;
    };
    // The formula file names no store, so rank-formula passes by its kind but by none of the
    // stores. formula-echo fits each store yet gives no search results: for App Store's search
    // results the store keeps three and the kind then drops it, which leaves two.
    const std::vector<Case> cases = {
        {"App Store", EStore::appStore, std::nullopt, {davaStore, python, echo}},
        {"Google Play", EStore::googlePlay, std::nullopt, {davaStore, python, echo}},
        {"RuStore", EStore::ruStore, std::nullopt, {echo}},
        {"search results", std::nullopt, CatalogKindFilter::results, {davaStore, python}},
        {"formulas", std::nullopt, CatalogKindFilter::formula, {echo, rank}},
        {"App Store's search results", EStore::appStore, CatalogKindFilter::results, {davaStore, python}},
        {"nothing", std::nullopt, std::nullopt, {davaStore, python, echo, notes, rank}},
    };
    CatalogHome home(false);
    ASSERT_TRUE(home.isReady());
    OpenCatalog shown(home);
    ASSERT_NE(shown.layer, nullptr);
    ASSERT_TRUE(shown.waitForSearch());
    ModuleCatalogBody *body = shown.body();
    // The rows show before their manifests are read, and an entry not read yet passes any store or
    // kind filter. Filtering before this signal would keep rows that drop out a moment later, so
    // the test waits for it.
    bool read = false;
    QObject::connect(body, &ModuleCatalogBody::identitiesRead, body, [&] { read = true; });
    ASSERT_TRUE(spinUntil([&] { return read; }));
    // The readme is asked for when a card opens, so its absence here shows that the filters know
    // the manifests from the list alone.
    EXPECT_TRUE(home.github().requestsTo("/repos/octo/dava-store/readme").isEmpty()) << "a card was read";
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        CatalogFilters filters;
        filters.store = each.store;
        filters.kind = each.kind;
        body->setFilters(filters);
        // Only which rows are kept matters in this test, so both lists are sorted before they are
        // compared.
        QStringList kept = shownKeys(body);
        kept.sort();
        QStringList expected = each.kept;
        expected.sort();
        EXPECT_EQ(kept.join(' ').toStdString(), expected.join(' ').toStdString());
        // The status line takes the place of an empty list and must stay hidden as long as a row
        // is left.
        EXPECT_EQ(body->statusLine()->isVisible(), kept.isEmpty());
    }
}

TEST(ModuleCatalogDialog, AnEntryWhoseManifestDoesNotReadStaysWhateverTheFilters)
{
    CatalogHome home(false);
    ASSERT_TRUE(home.isReady());
    // Set before the dialog opens, so that the first reading of this manifest already fails.
    home.github().setFaults(QJsonObject{{"octo/python-store", "notJson"}});
    OpenCatalog shown(home);
    ASSERT_NE(shown.layer, nullptr);
    ASSERT_TRUE(shown.waitForSearch());
    ModuleCatalogBody *body = shown.body();
    bool read = false;
    QObject::connect(body, &ModuleCatalogBody::identitiesRead, body, [&] { read = true; });
    // The signal must come even though one manifest failed to read; otherwise this wait runs out.
    ASSERT_TRUE(spinUntil([&] { return read; }));
    CatalogFilters onlyRuStore;
    // Read properly, neither store module fits RuStore. python-store can then be kept only because
    // its manifest is unknown, and the absence of dava-store shows that the filter does work on
    // what was read.
    onlyRuStore.store = EStore::ruStore;
    body->setFilters(onlyRuStore);
    const QStringList kept = shownKeys(body);
    EXPECT_TRUE(kept.contains("octo/python-store")) << kept.join(' ').toStdString();
    EXPECT_FALSE(kept.contains(davaStore)) << kept.join(' ').toStdString();
}

TEST(ModuleCatalogDialog, InstallsOnlyAsTheReviewAndTheUserAllow)
{
    // What the user does once the install rests: agrees, trusts the repository, asks for the trust
    // but declines the question, or does nothing.
    enum class Act { confirm, trust, trustRefused, none };
    // The phase is where the install must stand after the user's act, and the line is a part of
    // the text expected then, with an empty one checking no text. The two last fields say which
    // buttons must show: each refusal offers the trust, and only a missing AI also offers the AI
    // settings.
    const struct
    {
        const char *name;
        bool withAi;
        bool trusted;
        ReviewAnswer answer;
        Act act;
        InstallPhase phase;
        bool installed;
        QString line; // a text the panel shows
        bool offersTrust;
        bool offersAiSettings;
    } cases[] = {
        {"normal risk, confirmed", true, false, ReviewAnswer::normal, Act::confirm, InstallPhase::done, true,
         "is installed", false, false},
        {"normal risk, not confirmed", true, false, ReviewAnswer::normal, Act::none, InstallPhase::confirm, false,
         "Install it only if you agree", false, false},
        {"high risk, refused", true, false, ReviewAnswer::high, Act::none, InstallPhase::refused, false,
         "Not installed: the AI found", true, false},
        {"high risk, trusted on the spot", true, false, ReviewAnswer::high, Act::trust, InstallPhase::done, true, "",
         false, false},
        {"high risk from a trusted repository", true, true, ReviewAnswer::high, Act::confirm, InstallPhase::done, true,
         "", false, false},
        {"an answer naming a file the module lacks", true, false, ReviewAnswer::unreadable, Act::none,
         InstallPhase::refused, false, "does not read", true, false},
        {"no AI", false, false, ReviewAnswer::normal, Act::none, InstallPhase::refused, false, "no AI is connected",
         true, true},
        {"no AI, the trust asked and declined", false, false, ReviewAnswer::normal, Act::trustRefused,
         InstallPhase::refused, false, "no AI is connected", true, true},
        {"no AI, trusted on the spot", false, false, ReviewAnswer::normal, Act::trust, InstallPhase::done, true, "",
         false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A trust given beforehand does not skip the review or the question. With high risk the
        // install still stops for confirmation, where an untrusted repository is refused.
        CatalogHome home(c.withAi, [&c](AppSettings &settings) {
            if (c.trusted)
                settings.trustedRepos = {TrustedRepo{.id = 101, .name = "octo/dava-store"}};
        });
        ASSERT_TRUE(home.isReady());
        home.setReviewAnswer(c.answer);
        OpenCatalog shown(home);
        ASSERT_TRUE(shown.waitForSearch());
        ASSERT_TRUE(shown.openCard(davaStore));
        ModuleCatalogBody *body = shown.body();
        shown.click(body->card()->actionButton());
        // A single wait serves all cases, since confirm and refused are both resting phases. The
        // checks right after it prove that neither of them has put anything in place.
        ASSERT_TRUE(shown.waitForPhase(settled)) << enumName(*body->installPhase()).toStdString();
        const QString part = QDir(home.modulesFolder()).filePath("dava-store.part");
        const QString folder = QDir(home.modulesFolder()).filePath("dava-store");
        // Nothing is in the settings or the module folder before the user's word.
        EXPECT_EQ(home.jq(".modules | length"), "0");
        EXPECT_FALSE(QFileInfo::exists(folder));
        CatalogInstallPanel *panel = body->installPanel();
        if (c.act == Act::confirm) {
            ASSERT_EQ(*body->installPhase(), InstallPhase::confirm);
            ASSERT_TRUE(panel->confirmButton()->isVisible());
            shown.click(panel->confirmButton());
        } else if (c.act == Act::trust || c.act == Act::trustRefused) {
            // Set before the click, because the hook answers with this value as soon as it is
            // asked.
            shown.trustAnswer = c.act == Act::trust;
            ASSERT_TRUE(panel->trustButton()->isVisible());
            shown.click(panel->trustButton());
            // When the trust is declined the phase stays refused, so the question having been
            // asked is the only change there is to wait for.
            ASSERT_TRUE(spinUntil([&] { return shown.trustAsked == 1; }));
        }
        if (c.phase == InstallPhase::done) {
            ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::done; }));
            // The done step shows once the settings hold the module.
            ASSERT_TRUE(spinUntil([&] { return panel->shown().step == CatalogInstallStep::done; }));
        }
        EXPECT_EQ(*body->installPhase(), c.phase) << enumName(*body->installPhase()).toStdString();
        // Depending on the outcome the expected words stand in the findings box, in the notes or
        // in the main line, so all three are searched together.
        const QStringList texts = panel->boxLines() + panel->noteLines() + QStringList{panel->line()->shownText()};
        if (!c.line.isEmpty())
            EXPECT_TRUE(texts.join("\n").contains(c.line)) << texts.join("\n").toStdString();
        EXPECT_EQ(panel->trustButton()->isVisible(), c.offersTrust);
        EXPECT_EQ(panel->aiSettingsButton()->isVisible(), c.offersAiSettings);
        // Checked only where the button is offered; the click must reach the hook exactly once.
        if (c.offersAiSettings) {
            shown.click(panel->aiSettingsButton());
            EXPECT_EQ(shown.aiSettingsOpened, 1);
        }
        EXPECT_EQ(home.jq(".modules | length"), c.installed ? "1" : "0");
        if (c.installed) {
            // jq gives compact JSON as text, so the quotes and the missing spaces belong to the
            // comparison.
            EXPECT_EQ(home.jq("[.modules[0].id, .modules[0].origin.repo, .modules[0].origin.repoId]"),
                      "[\"dava-store\",\"octo/dava-store\",101]");
            // The version's files as the fixture holds them, and the README GitHub keeps beside them.
            QStringList installedFiles = fileTree(folder);
            ASSERT_FALSE(installedFiles.isEmpty());
            // The tree lists the readme first, with more text after its name. It is checked and
            // taken out, because the fixture folder has none, and the rest must then equal the
            // fixture entry by entry.
            EXPECT_TRUE(installedFiles.first().startsWith("README.md "));
            installedFiles.removeFirst();
            EXPECT_EQ(installedFiles, fileTree(fixtureModule("dava-store")));
            // jq prints null for a path that does not exist. Any other answer means that the
            // install has also made the module a source for finding apps in the App Store.
            EXPECT_NE(home.jq(".sourceRoles.appStore.findApps.source"), "null");
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
        // Trusting on the spot also stores the trust, by the repository's number, so it lasts
        // beyond this install.
        if (c.act == Act::trust)
            EXPECT_EQ(home.jq("[.trustedRepos[] | .id]"), "[101]");
        if (c.act == Act::trustRefused)
            EXPECT_EQ(home.jq(".trustedRepos | length"), "0");
        // While the install waits for confirmation the downloaded folder is still needed, so that
        // phase is left out here and checked after the dialog has closed.
        if (c.phase != InstallPhase::confirm)
            EXPECT_FALSE(QFileInfo::exists(part));
        // The first review refused the module, and trusting starts the install again with a review
        // of its own, which makes two. Without an AI there is nobody to ask, so the count stays at
        // zero.
        if (c.withAi)
            EXPECT_EQ(home.reviewsAsked(), c.act == Act::trust ? 2 : 1);
        else
            EXPECT_EQ(home.reviewsAsked(), 0);
        // Closing the dialog leaves nothing downloaded behind.
        shown.layer->finish(std::nullopt);
        ASSERT_TRUE(spinUntil([&] { return shown.layer.isNull(); }));
        // This matters most for the case left at its confirmation, the one that could still have
        // its download on disk.
        EXPECT_FALSE(QFileInfo::exists(part));
    }
}

TEST(ModuleCatalogDialog, ClosingTheDialogDuringTheReviewStopsItAndLeavesNothing)
{
    CatalogHome home(true);
    ASSERT_TRUE(home.isReady());
    // The review stays without an answer, which keeps the install in that phase until the dialog
    // closes.
    home.setReviewAnswer(ReviewAnswer::held);
    OpenCatalog shown(home);
    ASSERT_TRUE(shown.waitForSearch());
    ASSERT_TRUE(shown.openCard(davaStore));
    shown.click(shown.body()->card()->actionButton());
    // The request arriving at the AI is the sign that the download is over and the review has
    // begun.
    ASSERT_TRUE(spinUntil([&] { return home.reviewsAsked() == 1; }));
    EXPECT_EQ(*shown.body()->installPhase(), InstallPhase::review);
    EXPECT_TRUE(shown.body()->installPanel()->line()->shownText().startsWith("The AI reads the code"));
    const QString part = QDir(home.modulesFolder()).filePath("dava-store.part");
    // Makes sure there is something to clean up; without it the later check for a missing folder
    // would prove nothing.
    EXPECT_TRUE(QFileInfo::exists(part));
    shown.layer->finish(std::nullopt);
    // The AI's request is given up and the downloaded files go.
    ASSERT_TRUE(spinUntil([&] { return home.reviewsLeft() == 1; }));
    // The files go some time after the dialog's end is asked for, so their removal is waited for
    // and not checked at once.
    ASSERT_TRUE(spinUntil([&] { return !QFileInfo::exists(part); }));
    EXPECT_EQ(home.jq(".modules | length"), "0");
    EXPECT_FALSE(QFileInfo::exists(QDir(home.modulesFolder()).filePath("dava-store")));
}

TEST(ModuleCatalogDialog, ANewerReleaseIsMarkedAndUpdatedWithItsChanges)
{
    CatalogHome home(true);
    ASSERT_TRUE(home.isReady());
    OpenCatalog shown(home);
    ASSERT_TRUE(shown.waitForSearch());
    ASSERT_TRUE(shown.openCard(davaStore));
    ModuleCatalogBody *body = shown.body();
    shown.click(body->card()->actionButton());
    ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::confirm; }));
    shown.click(body->installPanel()->confirmButton());
    ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::done; }));
    // The text from jq keeps its JSON quotes. That is why the short commit below is taken from
    // position 1 with 7 characters, and why the later comparison uses another jq answer.
    const QString installedCommit = home.jq(".modules[0].origin.commit");

    // A second release with a new file.
    home.github().putRepo(
        QJsonObject{{"fullName", davaStore},
                    {"id", 101},
                    {"description", "Reads the test store, in Dava."},
                    {"topics", QJsonArray{"quorvel-module"}},
                    {"language", "Dava"},
                    {"folder", fixtureModule("dava-store")},
                    {"releases",
                     QJsonArray{QJsonObject{{"tag", "v1.1"},
                                            {"folder", fixtureModule("dava-store")},
                                            {"files", QJsonObject{{"notes.txt", "what changed"}}}},
                                QJsonObject{{"tag", "v1.0"}, {"folder", fixtureModule("dava-store")}}}}});
    // A new dialog is opened after the first has gone, so the mark must come from the stored
    // install and a fresh reading of GitHub, not from anything the first dialog remembers.
    shown.layer->finish(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return shown.layer.isNull(); }));
    OpenCatalog again(home);
    ASSERT_TRUE(again.waitForSearch());
    ASSERT_TRUE(again.openCard(davaStore));
    body = again.body();
    const int row = again.rowOf(davaStore);
    ASSERT_GE(row, 0);
    // The row is looked up after the card has opened, when the newest release has been read. Being
    // installed and having an update are marks of their own, and both must be set.
    EXPECT_TRUE(body->list()->rows()[row].installed);
    EXPECT_TRUE(body->list()->rows()[row].update);
    EXPECT_FALSE(body->list()->markRect(row, 2).isEmpty());
    EXPECT_EQ(body->card()->card().action, "Update…");
    shown.click(body->card()->actionButton());
    // An update takes the same way as a first install and also stops for the user's word.
    ASSERT_TRUE(again.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::confirm; }));
    const QString notes = body->installPanel()->noteLines().join("\n");
    // notes.txt is new; the README GitHub kept beside v1.0 is not in v1.1.
    EXPECT_TRUE(notes.contains(
        QStringLiteral("Since the version installed (%1): 1 new, 0 changed, 1 removed").arg(installedCommit.mid(1, 7))))
        << notes.toStdString();
    EXPECT_EQ(body->installPanel()->confirmButton()->text(), "Update");
    shown.click(body->installPanel()->confirmButton());
    ASSERT_TRUE(again.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::done; }));
    EXPECT_NE(home.jq(".modules[0].origin.commit"), installedCommit);
    // The update replaces the stored module under the same id. The count stays at 1 while the
    // commit changes.
    EXPECT_EQ(home.jq(".modules | length"), "1");
    EXPECT_TRUE(QFileInfo::exists(QDir(home.modulesFolder()).filePath("dava-store/notes.txt")));
}

TEST(ModuleCatalogDialog, TheEndOfTheListAsksForTheNextPageOnly)
{
    CatalogHome home(false);
    ASSERT_TRUE(home.isReady());
    // The fake search then has more pages to give, so reaching the end of the list can lead to
    // another request.
    home.github().setFaults(QJsonObject{{"search", "endless"}});
    OpenCatalog shown(home);
    ASSERT_TRUE(shown.waitForSearch());
    ModuleCatalogBody *body = shown.body();
    // The length of the first page is taken from the list, so the test does not depend on how many
    // results a page holds.
    const size_t firstPage = body->list()->rows().size();
    ASSERT_GT(firstPage, 0u);
    EXPECT_EQ(home.github().requestsTo("/search/repositories").size(), 1);
    // Scrolling within the list asks for nothing; its end asks for page 2, once.
    QScrollBar *bar = body->list()->verticalScrollBar();
    // Halfway down is far enough to scroll but not the end, so the number of requests must not
    // change.
    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(home.github().requestsTo("/search/repositories").size(), 1);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(spinUntil([&] { return body->list()->rows().size() > firstPage && !body->isBusy(); }));
    const QList<FakeGithub::Request> searches = home.github().requestsTo("/search/repositories");
    // Exactly two: the opening search and one for page 2. New rows arriving under the scrolled
    // list must not set off a third.
    ASSERT_EQ(searches.size(), 2);
    EXPECT_TRUE(searches.last().path.contains("page=2")) << searches.last().path.toStdString();
    // The second page is added below the first, with nothing replaced or dropped.
    EXPECT_EQ(body->list()->rows().size(), 2 * firstPage);
}

TEST(ModuleCatalogDialog, AFormulaRepositoryIsAddedAtOnce)
{
    // No AI is connected here, which would stop a module's install. A formula goes in without a
    // review, so it must still be added.
    CatalogHome home(false);
    ASSERT_TRUE(home.isReady());
    OpenCatalog shown(home);
    ASSERT_TRUE(shown.waitForSearch());
    ASSERT_TRUE(shown.openCard("octo/rank-formula"));
    ModuleCatalogBody *body = shown.body();
    EXPECT_EQ(body->card()->card().action, "Add the formula");
    shown.click(body->card()->actionButton());
    // There is no confirmation on this way: the click on the card's button leads straight to the
    // stored formula.
    ASSERT_TRUE(spinUntil([&] { return home.jq(".formulas | length") == "1"; })) << home.jq(".").toStdString();
    EXPECT_EQ(home.reviewsAsked(), 0);
    EXPECT_EQ(home.jq(".modules | length"), "0");
    ASSERT_TRUE(spinUntil([&] { return body->installPanel()->line()->shownText().contains("is added to Formulas"); }))
        << body->installPanel()->line()->shownText().toStdString();
}

TEST(ModuleCatalogDialog, AFailedDownloadShowsItsErrorLineAndLeavesNothing)
{
    // Both themes are tried because the error colour is taken from the palette and then looked for
    // in the picture.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CatalogHome home(true);
        ASSERT_TRUE(home.isReady());
        home.github().setFaults(QJsonObject{{davaStore, "zipCut"}});
        OpenCatalog shown(home, dark);
        ASSERT_TRUE(shown.waitForSearch());
        ASSERT_TRUE(shown.openCard(davaStore));
        ModuleCatalogBody *body = shown.body();
        shown.click(body->card()->actionButton());
        // The retry button showing is the sign that the failure has been handled; the line and the
        // cleaned folder are checked only after that.
        ASSERT_TRUE(spinUntil([&] { return body->installPanel()->retryButton()->isVisible(); }));
        WrappedLabel *line = body->installPanel()->line();
        EXPECT_FALSE(line->shownText().isEmpty());
        // The download failed before the code could be given to the AI.
        EXPECT_EQ(home.reviewsAsked(), 0);
        EXPECT_EQ(home.jq(".modules | length"), "0");
        EXPECT_FALSE(QFileInfo::exists(QDir(home.modulesFolder()).filePath("dava-store.part")));
        // The error line: in the low colour, below the card, inside the dialog.
        const QColor low = paletteOf(line).colour(PaletteRole::scoreLow);
        EXPECT_EQ(line->textColour(), low);
        // Brought into the window's coordinates, the ones used by the panel's rectangle and the
        // grabbed picture.
        const QRect inWindow(line->mapTo(shown.window.widget(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(shown.layer->panelRect().contains(inWindow)) << inWindow.y();
        EXPECT_GE(inWindow.top(), body->card()->mapTo(shown.window.widget(), QPoint(0, 0)).y());
        const QImage image = shown.window.grab();
        // Smoothed letters blend into the background, so few of their pixels have the exact
        // colour. The count accepts near ones and asks for more than 10, enough to show that the
        // text was really painted and not only given a colour.
        int lowPixels = 0;
        for (int y = inWindow.top(); y <= inWindow.bottom(); ++y)
            for (int x = inWindow.left(); x <= inWindow.right(); ++x)
                lowPixels += nearColour(image.pixel(x, y), low.rgba(), 40) ? 1 : 0;
        EXPECT_GT(lowPixels, 10);
        saveShot(image, dark ? "catalog-error-dark" : "catalog-error-light");
        // Once the fault is gone, "Try again" installs.
        home.github().setFaults(QJsonObject{});
        // The same dialog goes on: the retry downloads again, passes the review and comes to the
        // confirmation without the card being opened anew.
        shown.click(body->installPanel()->retryButton());
        ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::confirm; }));
    }
}

TEST(ModuleCatalogDialog, ARefusedArchiveOffersNoTryAgainAndAFailedDownloadDoes)
{
    // A download that was cut short can come out whole the next time, so it offers a retry. The
    // other three are refused for what the archive holds, and asking again would bring the same
    // archive.
    const struct
    {
        const char *name;
        const char *fault;
        bool offersRetry;
    } cases[] = {
        {"a download cut short", "zipCut", true},
        {"an entry leading out of the folder", "zipEscape", false},
        {"a link in the archive", "zipLink", false},
        {"no zip at all", "zipNotZip", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogHome home(true);
        ASSERT_TRUE(home.isReady());
        home.github().setFaults(QJsonObject{{davaStore, c.fault}});
        OpenCatalog shown(home);
        ASSERT_TRUE(shown.waitForSearch());
        ASSERT_TRUE(shown.openCard(davaStore));
        ModuleCatalogBody *body = shown.body();
        shown.click(body->card()->actionButton());
        CatalogInstallPanel *panel = body->installPanel();
        // Both sorts of failure end in this step; only the retry button tells them apart.
        ASSERT_TRUE(spinUntil([&] { return panel->shown().step == CatalogInstallStep::failed; }));
        EXPECT_FALSE(panel->line()->shownText().isEmpty());
        EXPECT_EQ(panel->retryButton()->isVisible(), c.offersRetry);
        EXPECT_EQ(home.jq(".modules | length"), "0");
        // A refused archive must leave no folder behind either, even if the fault was found while
        // it was being unpacked.
        EXPECT_FALSE(QFileInfo::exists(QDir(home.modulesFolder()).filePath("dava-store.part")));
    }
}

TEST(ModuleCatalogDialog, DontInstallBesideInstallLeavesNothingAndOffersTheInstallAgain)
{
    CatalogHome home(true);
    ASSERT_TRUE(home.isReady());
    home.setReviewAnswer(ReviewAnswer::normal);
    OpenCatalog shown(home);
    ASSERT_TRUE(shown.waitForSearch());
    ASSERT_TRUE(shown.openCard(davaStore));
    ModuleCatalogBody *body = shown.body();
    // Leads to the confirmation, the phase in which the download is kept on disk and both buttons
    // are offered.
    shown.click(body->card()->actionButton());
    ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::confirm; }));
    CatalogInstallPanel *panel = body->installPanel();
    ASSERT_TRUE(panel->confirmButton()->isVisible());
    ASSERT_TRUE(panel->declineButton()->isVisible());
    EXPECT_EQ(panel->declineButton()->text(), "Don’t install");
    // Beside Install, on its left, on one line.
    const QRect decline(panel->declineButton()->mapTo(panel, QPoint(0, 0)), panel->declineButton()->size());
    const QRect confirm(panel->confirmButton()->mapTo(panel, QPoint(0, 0)), panel->confirmButton()->size());
    // The rectangles are in the panel's coordinates. The right edge of one before the left edge of
    // the other means that they do not overlap, and equal centres put them on one line.
    EXPECT_LT(decline.right(), confirm.left());
    EXPECT_EQ(decline.center().y(), confirm.center().y());
    const QString part = QDir(home.modulesFolder()).filePath("dava-store.part");
    EXPECT_TRUE(QFileInfo::exists(part));
    shown.click(panel->declineButton());
    // Declining empties the phase altogether, as it was before the install began, so the card
    // offers the install again.
    ASSERT_TRUE(spinUntil([&] { return !body->installPhase().has_value(); }));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(body->card()->card().action, "Install…");
    EXPECT_EQ(home.jq(".modules | length"), "0");
    // Checked with no wait of its own: by the time the phase is empty, the downloaded files must
    // already be gone.
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_FALSE(QFileInfo::exists(QDir(home.modulesFolder()).filePath("dava-store")));
}

TEST(ModuleCatalogDialog, AnInstallWhoseModuleNeedsASettingLeadsToIt)
{
    // The module needs the address of its store. The install succeeds in both cases, and only what
    // the done step says and offers differs.
    const struct
    {
        const char *name;
        bool storeUrlSet;
        bool leads;
    } cases[] = {
        {"the store address missing", false, true},
        {"the store address set before", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogHome home(true, [&c](AppSettings &settings) {
            // Only the key is filled in, since the setting serves just to work out the name under
            // which its value is stored.
            ModuleSetting storeUrl;
            storeUrl.key = "storeUrl";
            if (c.storeUrlSet)
                settings.moduleSettings =
                    ModuleSettingsMap{{moduleSettingKey(storeUrl), QStringLiteral("http://127.0.0.1:9")}};
        });
        ASSERT_TRUE(home.isReady());
        home.setReviewAnswer(ReviewAnswer::normal);
        QStringList asked;
        OpenCatalog shown(home);
        ASSERT_TRUE(shown.waitForSearch());
        ASSERT_TRUE(shown.openCard(davaStore));
        ModuleCatalogBody *body = shown.body();
        shown.click(body->card()->actionButton());
        ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::confirm; }));
        // What the done step says the moment it shows, however late the settings follow.
        CatalogInstallPanel *panel = body->installPanel();
        // Keeps the notes of the first moment the done step shows and ignores later changes.
        // Reading the panel after a wait could hide that the note came late.
        std::optional<QString> notesWhenDone;
        // Connected before the confirming click, so the change to the done step cannot slip by.
        QObject::connect(panel, &CatalogInstallPanel::shownChanged, panel, [&] {
            if (!notesWhenDone && panel->shown().step == CatalogInstallStep::done)
                notesWhenDone = panel->noteLines().join("\n");
        });
        shown.click(body->installPanel()->confirmButton());
        ASSERT_TRUE(spinUntil([&] { return notesWhenDone.has_value(); }));
        const QString notes = *notesWhenDone;
        EXPECT_EQ(notes.contains("reads nothing until its settings are filled in: Store address"), c.leads)
            << notes.toStdString();
        // The button goes with the note: both show when a setting is missing, and neither when it
        // was filled in before.
        EXPECT_EQ(panel->settingsButton()->isVisible(), c.leads);
        if (!c.leads)
            continue;
        EXPECT_EQ(panel->settingsButton()->text(), "Fill in its settings");
        shown.click(panel->settingsButton());
        // The hook gets the module's id, not the repository's full name.
        EXPECT_EQ(shown.moduleSettingsOpened, QStringList{"dava-store"});
        // The dialog goes first: the settings it leads to lie under it.
        EXPECT_TRUE(spinUntil([&] { return !shown.layer || !shown.layer->isVisible(); }));
    }
}

TEST(ModuleCatalogDialog, TheFindingsBoxIsDrawnInBothThemes)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CatalogHome home(true);
        ASSERT_TRUE(home.isReady());
        // High risk gives a verdict and a finding, so the box has its heading and at least one
        // line to draw.
        home.setReviewAnswer(ReviewAnswer::high);
        OpenCatalog shown(home, dark);
        ASSERT_TRUE(shown.waitForSearch());
        ASSERT_TRUE(shown.openCard(davaStore));
        ModuleCatalogBody *body = shown.body();
        shown.click(body->card()->actionButton());
        ASSERT_TRUE(shown.waitForPhase(settled));
        QWidget *box = body->installPanel()->findingsBox();
        ASSERT_TRUE(box->isVisible());
        const QStringList lines = body->installPanel()->boxLines();
        // Must hold before the two lines are read by their index. The first gives the level of
        // risk, the second a finding with its kind, its text and the file in brackets.
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith("High risk")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], "network: Sends the key to another host. (main.ht)");
        const QImage image = shown.window.grab();
        // Left of its text the box shows its fill laid over what lies around it; its
        // rounded corner shows what lies around it.
        const QPoint inside = box->mapTo(shown.window.widget(), QPoint(5, box->height() / 2));
        // Three pixels left of the box, at the same height as the point inside, so that both have
        // the same surroundings behind them.
        const QPoint outside = box->mapTo(shown.window.widget(), QPoint(-3, box->height() / 2));
        const QPoint corner = box->mapTo(shown.window.widget(), QPoint(0, 0));
        const QRgb fill = paletteOf(box).rgba(PaletteRole::fill);
        // The palette's fill may be see-through, so the expected colour is the fill laid over the
        // colour found just outside. The small tolerance allows for rounding.
        EXPECT_TRUE(nearColour(image.pixel(inside), over(fill, image.pixel(outside)), 4))
            << colourText(image.pixel(inside)).toStdString() << " "
            << colourText(over(fill, image.pixel(outside))).toStdString();
        // Without this a fill too faint to be seen would pass the check before it, since blending
        // would then leave the colour as it was.
        EXPECT_FALSE(nearColour(image.pixel(inside), image.pixel(outside), 1));
        EXPECT_TRUE(nearColour(image.pixel(corner), image.pixel(outside), 4));
        // The box must end above the confirm button where that shows, and otherwise within the
        // dialog's body, so that long findings are not cut off.
        EXPECT_LE(box->mapTo(body, QPoint(0, 0)).y() + box->height(),
                  body->installPanel()->confirmButton()->isVisible()
                      ? body->installPanel()->confirmButton()->mapTo(body, QPoint(0, 0)).y()
                      : body->height());
        saveShot(image, dark ? "catalog-findings-dark" : "catalog-findings-light");
    }
}

TEST(ModuleCatalogDialog, FollowsTheSettingsKeepingTheSearchTheCaretTheScrollAndTheInstall)
{
    CatalogHome home(true);
    ASSERT_TRUE(home.isReady());
    // Twelve more repositories, numbered 300 to 311, make the list longer than its view; without
    // them there would be nothing to scroll. They are added before the dialog opens, so its
    // searches find them.
    for (int i = 0; i < 12; ++i)
        home.github().putRepo(QJsonObject{{"fullName", QStringLiteral("many/store-%1").arg(i)},
                                          {"id", 300 + i},
                                          {"description", "store module"},
                                          {"topics", QJsonArray{"quorvel-module"}},
                                          {"folder", fixtureModule("dava-store")}});
    OpenCatalog shown(home);
    ASSERT_TRUE(shown.waitForSearch());
    ModuleCatalogBody *body = shown.body();
    QTest::keyClicks(body->searchField(), "store");
    QTest::keyClick(body->searchField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return body->searchCount() == 2 && !body->isBusy(); }));
    ASSERT_TRUE(shown.openCard(davaStore));
    shown.click(body->card()->actionButton());
    ASSERT_TRUE(shown.waitForPhase([](InstallPhase phase) { return phase == InstallPhase::confirm; }));
    body->searchField()->setFocus();
    // The caret is put inside the word, not at its end, so a field filled in anew would be
    // noticed.
    body->searchField()->setCursorPosition(2);
    body->list()->verticalScrollBar()->setValue(body->list()->verticalScrollBar()->maximum());
    const int scroll = body->list()->verticalScrollBar()->value();
    // A list that cannot scroll would keep its position of 0 without any effort, and the later
    // comparison would mean nothing.
    ASSERT_GT(scroll, 0);

    // Another part of the app trusts a repository: the dialog follows.
    SettingsStore &settings = home.container().resolve<SettingsStore>();
    // The whole settings are saved at once, so the change is made on a copy of the current ones;
    // starting from empty settings would wipe the rest.
    AppSettings next = settings.current();
    next.trustedRepos = {TrustedRepo{.id = 102, .name = "octo/python-store"}};
    awaitTask(settings.saveSettings(next));
    // The saved settings reach the dialog later, so the mark on the row is waited for. Only then
    // do the checks below show what the refresh has left alone.
    ASSERT_TRUE(spinUntil([&] {
        const int row = shown.rowOf("octo/python-store");
        return row >= 0 && body->list()->rows()[row].trusted;
    }));
    // The very same widget must still be there. A body built anew would lose the caret, the scroll
    // position and the running install.
    EXPECT_EQ(shown.body(), body);
    EXPECT_EQ(body->searchField()->text(), "store");
    EXPECT_EQ(body->searchField()->cursorPosition(), 2);
    EXPECT_EQ(body->list()->verticalScrollBar()->value(), scroll);
    // The install still waits for its answer; a change of the settings must neither end it nor
    // start it again.
    EXPECT_EQ(*body->installPhase(), InstallPhase::confirm);
    EXPECT_TRUE(body->installPanel()->confirmButton()->isVisible());
}

TEST(TrustLinkDialog, RefusesWhatIsNoLinkWithoutARequestAndTrustsByNumber)
{
    CatalogHome home(false);
    ASSERT_TRUE(home.isReady());
    ThemedWindow window(true, false);
    auto *page = new QWidget(window.widget());
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(page);
    window.show(QSize(900, 600));
    // This dialog needs only the actions and no hooks, since nothing in it leads to another page.
    QPointer<DialogLayer> layer = showTrustLinkDialog(page, moduleCatalogActionsOf(home.container()));
    ASSERT_NE(layer, nullptr);
    auto *body = layer->findChild<TrustLinkBody *>();
    PillButton *trust = layer->findChild<PillButton *>("trustButton");
    // Taken from the current translations, so the check holds in whatever language the texts are
    // shown.
    const QString badLink = texts::currentTranslations().catalog().badLink();
    // The texts fail in different ways: no web address, another host, a missing name, a path, a
    // space in the name, a host that merely begins with github.com, and nothing at all. Each must
    // end in the same line.
    for (const char *text : {"javascript:alert(1)", "https://gitlab.com/octo/dava-store", "octo/", "../x",
                             "octo/dava store", "https://github.com.evil.example/octo/dava-store", ""}) {
        SCOPED_TRACE(text);
        body->field()->clear();
        // Typed key by key and sent with the button, so the text goes the way a user's input does.
        QTest::keyClicks(body->field(), QString::fromUtf8(text));
        QTest::mouseClick(trust, Qt::LeftButton, {}, trust->rect().center());
        ASSERT_TRUE(spinUntil([&] { return body->errorLine()->isVisible(); }));
        EXPECT_EQ(body->errorLine()->shownText(), badLink);
        EXPECT_TRUE(body->field()->hasError());
        // The line shows whole inside the panel, below the field, without scrolling.
        const QRect line(body->errorLine()->mapTo(window.widget(), QPoint(0, 0)), body->errorLine()->size());
        // The panel must grow to hold the line, as containment of the whole rectangle is asked for
        // and not just its top.
        EXPECT_TRUE(layer->panelRect().contains(line));
        EXPECT_GT(line.top(), body->field()->mapTo(window.widget(), QPoint(0, body->field()->height())).y() - 1);
    }
    saveShot(window.grab(), "trust-link-bad");
    // Counts for the whole loop: each of the seven texts was turned down from its form alone,
    // before anything was asked of GitHub.
    EXPECT_TRUE(home.github().requests().isEmpty());
    EXPECT_EQ(home.jq(".trustedRepos | length"), "0");

    body->field()->clear();
    // A link to a page deeper in the repository is accepted and cut down to owner and name.
    QTest::keyClicks(body->field(), "https://github.com/octo/python-store/tree/main");
    QTest::mouseClick(trust, Qt::LeftButton, {}, trust->rect().center());
    // On success the dialog closes by itself, and that is the sign to look at the settings.
    ASSERT_TRUE(spinUntil([&] { return layer.isNull(); }));
    // The number 102 is not in the link, so it must come from GitHub's answer. It is stored with
    // the name because trust is matched by the number.
    EXPECT_EQ(home.jq("[.trustedRepos[] | .id, .name]"), "[102,\"octo/python-store\"]");
}
