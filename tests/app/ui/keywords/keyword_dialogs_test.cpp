// The copy and bring dialogs: the markets ticked first, the app to copy into picked from
// its menu, the copy written to the real file, no other app, and without a smart AI
// connection only the markets of a shared language to tick.
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/keywords/copy_keywords_dialog.h"
#include "app/ui/keywords/local_variants_dialog.h"
#include "app/ui/keywords/market_check_list.h"
#include "tests/app/ui/keywords/row_services_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::test::ThemedWindow;

namespace {

// Each keyword belongs to app "a", so rows written for another app id can be told from the
// sources. The proof is set afterwards because storedKeyword is not given one.
TrackedKeyword keywordIn(const char *uid, const char *market, const char *phrase,
                         EKeywordProof proof = EKeywordProof::unchecked)
{
    TrackedKeyword k = storedKeyword(uid, "a", market, phrase);
    k.proof = proof;
    return k;
}

TrackedApp appWith(const char *id, const char *name, QStringList markets, EAppKind kind = EAppKind::mine)
{
    TrackedApp app;
    app.id = id;
    app.name = name;
    // Only the first market decides the store: {"gp-us", "gp-de"} gives Google Play, and so does
    // the mixed {"gp-fr", "us"}. The isEmpty() test has to come first, as front() must not be
    // called on an empty list; no markets means the App Store.
    app.store = markets.isEmpty() || !markets.front().startsWith("gp-") ? EStore::appStore : EStore::googlePlay;
    // Moved only after the store has been worked out from it; the other way round, the prefix
    // would be read from a moved-from list.
    app.markets = std::move(markets);
    app.kind = kind;
    return app;
}

// The defaulted comparison lets whole maps of boxes be compared in one EXPECT_EQ.
struct BoxState
{
    bool enabled;
    bool checked;
    bool operator==(const BoxState &) const = default;
};

// Keyed by market code, so a comparison fails on a missing or an extra box as well as on a wrong
// state, but says nothing about the order of the boxes.
std::map<QString, BoxState> boxesOf(const MarketCheckList *list)
{
    std::map<QString, BoxState> boxes;
    for (const QString &code : list->codes())
        boxes[code] = {list->boxOf(code)->isEnabled(), list->boxOf(code)->isChecked()};
    return boxes;
}

} // namespace

TEST(CopyKeywordsDialog, PreselectsTheTargetsMarketsInTheKeywordsCountries)
{
    struct Case
    {
        const char *name;
        QStringList keywordMarkets;
        QStringList targetMarkets;
        QStringList chosen;
    };
    // A country counts as shared even when the stores differ: "us" matches "gp-us", and "gp-jp"
    // matches "jp". The result holds the target's own codes in the target's order, so keywords in
    // de, us and a target of us, fr, de give us, de. Only when no country is shared does the
    // target's first market stand in, and an empty target gives an empty choice.
    const std::vector<Case> cases = {
        {"us and gb into Google Play us and de", {"us", "gb"}, {"gp-us", "gp-de"}, {"gp-us"}},
        {"none shared: the first market", {"us", "gb"}, {"gp-fr"}, {"gp-fr"}},
        {"in the target's order", {"de", "us"}, {"us", "fr", "de"}, {"us", "de"}},
        {"Google Play into the App Store", {"gp-jp"}, {"us", "jp"}, {"jp"}},
        {"a target without markets", {"us"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TrackedKeyword> keywords;
        // The bytes from toUtf8() live until the end of the full expression, which covers the
        // whole keywordIn call. Keeping the pointer in a variable first would leave it dangling.
        for (const QString &market : c.keywordMarkets)
            keywords.push_back(keywordIn("k", market.toUtf8().constData(), "budget app"));
        EXPECT_EQ(preselectedTargetMarkets(keywords, appWith("t", "T", c.targetMarkets)), c.chosen);
    }
    // A code the tables do not know, on either side.
    for (const auto &[keywordMarket, targetMarket] :
         std::vector<std::pair<const char *, const char *>>{{"xx", "us"}, {"us", "gp-zz"}}) {
        // In the second pair the target also holds "us", which matches the keyword, and the
        // unknown "gp-zz" must still throw: a good match does not hide a bad code.
        try {
            preselectedTargetMarkets({keywordIn("k", keywordMarket, "budget app")},
                                     appWith("t", "T", {"us", targetMarket}));
            // Reached only when nothing was thrown; the pair is printed to show which side was let
            // through.
            ADD_FAILURE() << keywordMarket << " " << targetMarket;
        } catch (const std::exception &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Unsupported market: ")) << error.what();
        }
    }
}

TEST(CopyKeywordsDialog, WithoutAnotherAppSaysSoAndCannotCopy)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 760)));
    f.apps = {f.app}; // only the open app
    // The dialog's task is started but not awaited, so the test can work the dialog while it is
    // open; *done turns true once the task has ended.
    const auto done =
        started(showCopyKeywordsDialog(f.window.widget(), {keywordIn("a1", "us", "budget app")}, f.services()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    auto *body = layer->findChild<CopyKeywordsBody *>();
    ASSERT_NE(body, nullptr);
    // The state text begins with "…" at first. Checking the final sentence without this wait could
    // read the interim text.
    ASSERT_TRUE(f.spinUntil([&] { return !body->stateText().startsWith("…"); }));
    EXPECT_EQ(body->stateText(), "No other app or idea is tracked yet: add one to copy keywords into it.");
    EXPECT_EQ(body->appChoice(), nullptr);
    auto *copy = layer->findChild<PillButton *>("copyButton");
    EXPECT_FALSE(copy->isEnabled());
    // A click on the disabled button must have no effect, so it is Escape that ends the task. The
    // database was not seeded, so the count of 0 below covers the whole table.
    f.click(copy);
    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(pythonRows(f.db.path, "SELECT count(*) AS n FROM d_b_keyword_items")[0]["n"], 0);
}

TEST(CopyKeywordsDialog, CopiesIntoTheAppPickedFromItsMenu)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 760)));
    // Three keywords but two different phrases, as "budget app" is there for us and gb; the title
    // therefore says 2. Only the us one is confirmed, which shows later where a proof is carried
    // along.
    const std::vector<TrackedKeyword> keywords = {keywordIn("a1", "us", "budget app", EKeywordProof::confirmed),
                                                  keywordIn("a2", "gb", "budget app"),
                                                  keywordIn("a3", "us", "diet plan")};
    // The sources are stored too, so that the last query can show the copy left all three in
    // place.
    f.db.seed(keywords);
    f.apps = {f.app, appWith("g", "Pocket Plan", {"gp-us", "gp-de"}),
              appWith("i", "Meal idea", {"gp-fr", "us"}, EAppKind::idea)};

    const auto done = started(showCopyKeywordsDialog(f.window.widget(), keywords, f.services()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Copy 2 phrases to another app");
    auto *body = layer->findChild<CopyKeywordsBody *>();
    ASSERT_TRUE(f.spinUntil([&] { return body->appChoice() != nullptr; }));
    EXPECT_EQ(body->appChoice()->label(), "Pocket Plan"); // the first other app
    // The keywords are in us and gb, so of this app's markets gp-us is ticked and gp-de is offered
    // without a tick.
    EXPECT_EQ(boxesOf(body->marketList()),
              (std::map<QString, BoxState>{{"gp-us", {true, true}}, {"gp-de", {true, false}}}));

    // The idea from the menu: its markets in the keywords' countries are ticked anew.
    f.click(body->appChoice());
    MenuLayer *menu = nullptr;
    ASSERT_TRUE(f.spinUntil([&] { return (menu = MenuLayer::openIn(f.window.widget())) != nullptr; }));
    const auto entries = menu->body()->rows();
    // Three apps were handed in but the menu has two entries: the open app is not offered as a
    // target for its own keywords.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->entry().text, "Pocket Plan");
    EXPECT_EQ(entries[1]->entry().text, "Idea: Meal idea");
    f.click(entries[1]);
    // The pick may arrive some turns after the click, and target() can be empty, so it is tested
    // before its id is read.
    ASSERT_TRUE(f.spinUntil([&] { return body->target() && body->target()->id == "i"; }));
    EXPECT_EQ(body->appChoice()->label(), "Idea: Meal idea");
    EXPECT_EQ(boxesOf(body->marketList()),
              (std::map<QString, BoxState>{{"gp-fr", {true, false}}, {"us", {true, true}}}));
    saveShot(f.window.grab(), "copy_keywords_dialog");
    auto *copy = layer->findChild<PillButton *>("copyButton");
    // "us" was ticked beforehand, so this click clears it. The next two clicks tick gp-fr and then
    // us, leaving both markets chosen.
    f.click(body->marketList()->boxOf("us")); // none ticked: nothing to copy into
    EXPECT_FALSE(copy->isEnabled());
    f.click(body->marketList()->boxOf("gp-fr"));
    f.click(body->marketList()->boxOf("us"));
    EXPECT_TRUE(copy->isEnabled());
    f.click(copy);
    // Waits for the notice as well as the end of the task, since shown[0] is read right after.
    ASSERT_TRUE(f.spinUntil([&] { return *done && !f.shown.empty(); }));

    // 2 phrases times 2 markets make 4 rows; the gb source adds no third phrase. The notice uses
    // the bare name, without the "Idea: " of the menu.
    EXPECT_EQ(f.shown[0], (Notice{NoticeKind::success, "Added to Meal idea: 4.", NoticeLength::shortTime}));
    const auto rows = pythonRows(f.db.path,
                                 "SELECT market_code, phrase, proof FROM d_b_keyword_items "
                                 "WHERE app_id = 'i' ORDER BY rowid");
    // Rows follow the target's market order, then the phrases. The confirmed proof is kept only
    // for "budget app" in us, the very market it was confirmed in; the gp-fr copy of the same
    // phrase starts unchecked.
    EXPECT_EQ(rows, nlohmann::json::parse(R"([
        {"market_code": "gp-fr", "phrase": "budget app", "proof": "unchecked"},
        {"market_code": "gp-fr", "phrase": "diet plan", "proof": "unchecked"},
        {"market_code": "us", "phrase": "budget app", "proof": "confirmed"},
        {"market_code": "us", "phrase": "diet plan", "proof": "unchecked"}])"));
    EXPECT_EQ(pythonRows(f.db.path, "SELECT count(*) AS n FROM d_b_keyword_items WHERE app_id <> 'i'")[0]["n"], 3);

    // Again: every row is there already.
    f.shown.clear();
    const TrackedApp idea = f.apps[2];
    const QStringList us = {"us"};
    // Both phrases are already in the idea's us market from the copy above, so nothing is added
    // and the notice is a plain one instead of a success with a count of 0.
    await(copyKeywordsAndTell(f.services(), keywords, idea, us));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0], (Notice{NoticeKind::plain, "These keywords are tracked already.", NoticeLength::shortTime}));
}

TEST(CopyKeywordsDialog, ATargetWithAMarketTheTablesDoNotKnowSaysSoAndTicksNothing)
{
    ThemedWindow window(false, false);
    // The body is built without its dialog and gets its apps through setCandidates, so no services
    // or database are needed here.
    auto *body = new CopyKeywordsBody({keywordIn("a1", "us", "budget app")}, window.widget());
    body->setGeometry(0, 0, 400, 400);
    ASSERT_TRUE(window.show(QSize(420, 420)));
    // The first candidate becomes the target at once. Its gp-us would match the keyword, but the
    // unknown gp-zz beside it makes the whole preselection fail, and the error text is shown as
    // the state.
    body->setCandidates({appWith("z", "Odd", {"gp-zz", "gp-us"}), appWith("g", "Pocket Plan", {"gp-us"})});
    EXPECT_EQ(body->stateText(), "Unsupported market: gp-zz");
    EXPECT_TRUE(body->chosenMarkets().isEmpty());
    EXPECT_FALSE(body->canCopy());
    // Another app from the menu clears the message.
    body->pickApp(appWith("g", "Pocket Plan", {"gp-us"}));
    EXPECT_EQ(body->stateText(), "");
    EXPECT_EQ(body->chosenMarkets(), QStringList({"gp-us"}));
    EXPECT_TRUE(body->canCopy());
}

TEST(LocalVariants, EligibleMarketsNeedAnotherSourceAndWithoutAiASharedLanguage)
{
    struct Case
    {
        const char *name;
        QStringList sources;
        QStringList app;
        bool smart;
        QStringList listed;
        QStringList eligible;
    };
    // The list follows the app's order and leaves out a market only when it is the sole source.
    // With sources us and de, each is listed because the other could supply it, yet without an AI
    // neither is eligible: they differ in language. gb is, since it can take the phrases of us.
    const std::vector<Case> cases = {
        {"one market, no AI", {"us"}, {"us", "gb", "de", "jp"}, false, {"gb", "de", "jp"}, {"gb"}},
        {"one market, AI", {"us"}, {"us", "gb", "de", "jp"}, true, {"gb", "de", "jp"}, {"gb", "de", "jp"}},
        {"two sources: each lists the other", {"us", "de"}, {"us", "de", "gb"}, false, {"us", "de", "gb"}, {"gb"}},
        {"same language across stores",
         {"us"},
         {"us", "gp-us", "gp-gb"},
         false,
         {"gp-us", "gp-gb"},
         {"gp-us", "gp-gb"}},
        {"the only market", {"us"}, {"us"}, true, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listedVariantMarkets(c.sources, c.app), c.listed);
        EXPECT_EQ(eligibleVariantMarkets(c.sources, c.app, c.smart), c.eligible);
    }
}

TEST(LocalVariants, WithoutASmartConnectionOtherLanguagesCannotBeTicked)
{
    for (const bool smart : {false, true}) {
        SCOPED_TRACE(smart ? "smart" : "no smart");
        // A new fixture for each pass, so the recorded brings and notices start empty both times.
        RowServicesFixture f;
        ASSERT_TRUE(f.window.show(QSize(900, 760)));
        // Set before services() is called for the dialog.
        f.smart = smart;
        const std::vector<TrackedKeyword> keywords = {keywordIn("a1", "us", "budget app"),
                                                      keywordIn("a3", "us", "diet plan")};
        const auto done = started(showLocalVariantsDialog(f.window.widget(), keywords, f.services()));
        DialogLayer *layer = f.openDialog();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->dialog()->title(), "Bring 2 keywords to other countries");
        EXPECT_EQ(layer->findChild<QLabel *>("explanation")->text(),
                  smart ? "A country of the same language gets the very phrases; for another the AI finds how people "
                          "there search for the same. The keywords stay where they are."
                        : "Without an AI the phrases go only to countries of the same language, as they are. The "
                          "keywords stay where they are.");
        auto *list = layer->findChild<MarketCheckList *>();
        ASSERT_NE(list, nullptr);
        // us has no box, being the only source. The others start without a tick, unlike in the
        // copy dialog, and de and jp can be ticked only when smart is true.
        EXPECT_EQ(boxesOf(list),
                  (std::map<QString, BoxState>{{"gb", {true, false}}, {"de", {smart, false}}, {"jp", {smart, false}}}));
        bool needsAiShown = false;
        // The reason comes after other text in the same label, hence endsWith; one label with it
        // is enough.
        for (const QLabel *label : list->findChildren<QLabel *>())
            needsAiShown |= label->text().endsWith(" · Another language needs an AI: choose one in the settings");
        EXPECT_EQ(needsAiShown, !smart);
        // Every line stays inside the panel: a long reason wraps.
        QWidget *viewport = layer->dialog()->bodyScroll()->viewport();
        // The label's right edge is mapped into the viewport's coordinates, because the labels are
        // nested and their own x says nothing about the panel.
        for (const QLabel *label : list->findChildren<QLabel *>())
            EXPECT_LE(label->mapTo(viewport, QPoint(label->width(), 0)).x(), viewport->width())
                << label->text().toStdString();

        saveShot(f.window.grab(), smart ? "local_variants_dialog_smart" : "local_variants_dialog");
        auto *go = layer->findChild<PillButton *>("bringButton");
        EXPECT_FALSE(go->isEnabled());
        // With an AI this ticks de; without one the box is disabled and the click changes nothing.
        // The same clicks thus lead to {"gb", "de"} or {"gb"}.
        f.click(list->boxOf("de")); // cannot be ticked without the AI
        f.click(list->boxOf("gb"));
        EXPECT_TRUE(go->isEnabled());
        f.click(go);
        ASSERT_TRUE(f.spinUntil([&] { return *done; }));
        const QStringList markets = smart ? QStringList{"gb", "de"} : QStringList{"gb"};
        // One request carries both keywords and all chosen markets, in the list's order (gb before
        // de) and not in the order of the clicks.
        EXPECT_EQ(f.brings, (QList<std::pair<QStringList, QStringList>>{{{"a1", "a3"}, markets}}));
        EXPECT_TRUE(f.shown.empty());
    }

    // Chosen markets none of which can be filled: a notice, nothing queued.
    RowServicesFixture f;
    // Called without the dialog, whose disabled boxes would not let these two be chosen. Neither
    // de nor jp shares the language of us, so nothing is left to queue.
    queueLocalVariants(f.services(), {keywordIn("a1", "us", "budget app")}, {"de", "jp"});
    EXPECT_TRUE(f.brings.isEmpty());
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "Choose an AI in the settings to bring keywords into another language");
}
