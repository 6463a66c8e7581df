// The sources page's ways into the catalog over the app's real services: "From GitHub…"
// (the no-store panel and the "Add module" menu), "Add by link…", a trusted repository's
// row, and the origin line of a module installed from GitHub with what its repository
// says now.
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/catalog/module_catalog_dialog.h"
#include "app/ui/catalog/trust_link_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_sources/module_row.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/sources/fake_store.h"
#include "tests/app/ui/catalog/catalog_home.h"
#include "tests/app/ui/settings/settings_page_window.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Opens the settings at the sources section and puts its own function in place of the app's link
// opener, so links are recorded and no browser starts. That function holds a pointer to this
// object, so the destructor must put the previous opener back.
struct SourcesPage : SettingsPageWindow
{
    explicit SourcesPage(CatalogHome &home) : SettingsPageWindow(home)
    {
        previousOpener = urlOpener();
        urlOpener() = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        layer = openSettingsAt(page, ESettingsSection::sources);
    }
    ~SourcesPage() { urlOpener() = previousOpener; }
    // The topmost modal layer as a dialog, or null when there is none or it is of another type.
    // The waits below call it again and again until a dialog shows.
    DialogLayer *topDialog() { return qobject_cast<DialogLayer *>(AppOverlay::of(window.widget())->topModalLayer()); }

    // Becomes null by itself once the layer is destroyed.
    QPointer<SettingsPageLayer> layer;
    UrlOpener previousOpener;
    QList<QUrl> opened;
};

} // namespace

TEST(CatalogSourcesPage, TheEmptyPageOpensTheCatalogAndTheTrustByLink)
{
    // The first argument says whether an AI is connected; opening the catalog and the trust by
    // link must work without one.
    CatalogHome home(false);
    ASSERT_TRUE(home.isReady());
    SourcesPage shown(home);
    ASSERT_NE(shown.layer, nullptr);
    SettingsFrame *frame = shown.layer->frame();
    PillButton *fromCatalog = nullptr;
    // The page may not be built yet, so the button is looked up on each try. The assignment inside
    // the condition leaves the found button in the variable for the lines after it.
    ASSERT_TRUE(spinUntil([&] { return (fromCatalog = shown.shownIn<PillButton>(frame, "fromCatalog")) != nullptr; }));
    EXPECT_TRUE(fromCatalog->isEnabled());
    shown.click(fromCatalog);
    DialogLayer *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = shown.topDialog()) && dialog->findChild<ModuleCatalogBody *>(); }));
    // The dialog shows before its search has answered, so its rows need a wait of their own.
    ASSERT_TRUE(spinUntil([&] { return !dialog->findChild<ModuleCatalogBody *>()->list()->rows().empty(); }));
    saveShot(shown.window.grab(), "catalog-from-sources");
    // The guarded pointer tells when the dialog is really destroyed. Without waiting for that, the
    // next lookup of the top dialog could still find the old one.
    QPointer<DialogLayer> closing = dialog;
    dialog->finish(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return closing.isNull(); }));

    PillButton *byLink = shown.shownIn<PillButton>(frame, "trustByLink");
    ASSERT_NE(byLink, nullptr);
    EXPECT_TRUE(byLink->isEnabled());
    shown.click(byLink);
    ASSERT_TRUE(spinUntil([&] { return (dialog = shown.topDialog()) && dialog->findChild<TrustLinkBody *>(); }));
}

TEST(CatalogSourcesPage, ATrustedRowOpensItsPageAndStopsTheTrust)
{
    // The trust is in the settings before the page is built, so the row must come from what was
    // stored. 101 is the number of octo/dava-store in the fake GitHub.
    CatalogHome home(false, [](AppSettings &settings) {
        settings.trustedRepos = {TrustedRepo{.id = 101, .name = "octo/dava-store"}};
    });
    ASSERT_TRUE(home.isReady());
    SourcesPage shown(home);
    SettingsFrame *frame = shown.layer->frame();
    PillButton *page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = shown.shownIn<PillButton>(frame, "trustedPage")) != nullptr; }));
    shown.click(page);
    EXPECT_EQ(shown.opened, QList<QUrl>{QUrl("https://github.com/octo/dava-store")});
    shown.click(shown.shownIn<PillButton>(frame, "trustedRemove"));
    // The click only starts the removal. The first wait is for the stored settings, the second for
    // the page that follows them and shows its empty note.
    ASSERT_TRUE(spinUntil([&] { return home.jq(".trustedRepos | length") == "0"; }));
    ASSERT_TRUE(spinUntil([&] { return shown.shownIn<QWidget>(frame, "sources/noTrusted") != nullptr; }));
}

TEST(CatalogSourcesPage, TheOriginLineTellsOfANewerVersionOrWhyThatIsNotKnown)
{
    // The fault is what the fake GitHub answers for this repository, with an empty text for none.
    // The second line stops at its colon because the reason that follows is not part of this
    // check.
    const struct
    {
        const char *name;
        QString fault;
        QString line;
    } cases[] = {
        {"a newer version", "", "There is a new version (v1.0), not checked by the AI"},
        {"the repository gone", "gone", "Whether there is a new version is not known: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the home and the page, so it is destroyed after them and the module's
        // folder exists as long as the app uses it.
        QTemporaryDir modules;
        const QString folder = QDir(modules.path()).filePath("dava-store");
        // QFile::copy makes no folders, so lib has to exist before lib/store.ht is copied into it.
        QDir().mkpath(QDir(folder).filePath("lib"));
        for (const char *file : {"quorvel-module.json", "main.ht", "lib/store.ht"})
            QFile::copy(QDir(fixtureModule("dava-store")).filePath(file), QDir(folder).filePath(file));
        CatalogHome home(false, [&](AppSettings &settings) {
            // The module itself is a plain folder on disk. The origin added to it ties it to
            // repository 101 and gives the page a commit to compare with and an address to open.
            InstalledModule module{"dava-store", folder, {}, std::nullopt};
            module.origin = GithubModuleSource{.repoId = 101,
                                               .repo = "octo/dava-store",
                                               .page = "https://github.com/octo/dava-store",
                                               .commit = "0000000000000000000000000000000000000000",
                                               .installedAt = QDateTime::currentDateTimeUtc()};
            settings.modules = {module};
        });
        ASSERT_TRUE(home.isReady());
        // Set before the page is built, so that the page's first question to the repository
        // already meets the fault.
        if (!c.fault.isEmpty())
            home.github().setFaults(QJsonObject{{"octo/dava-store", c.fault}});
        SourcesPage shown(home);
        SettingsFrame *frame = shown.layer->frame();
        ModuleRow *row = nullptr;
        // The line appears only after the repository has answered, and the page may be rebuilt
        // meanwhile, so each try looks the row up afresh. On failure the row's present lines are
        // printed.
        ASSERT_TRUE(spinUntil([&] {
            row = shown.shownIn<ModuleRow>(frame, "module/dava-store");
            return row && row->lines().join("\n").contains(c.line);
        })) << (row ? row->lines().join("\n").toStdString() : std::string("no row"));
        // Each module's repository is read once, however often the page is built.
        const int reads = int(home.github().requestsTo("/repositories/101").size());
        shown.layer->frame()->rebuildNow();
        // Lets the events the rebuild has queued run before the requests are counted again; a
        // second read started by it would otherwise be missed more easily.
        QCoreApplication::processEvents();
        EXPECT_EQ(int(home.github().requestsTo("/repositories/101").size()), reads);
        row->chooseMenuItem("github");
        EXPECT_EQ(shown.opened, QList<QUrl>{QUrl("https://github.com/octo/dava-store")});
    }
}
