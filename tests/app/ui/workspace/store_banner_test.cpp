// The strip over an open app's page while no module reads the app's store, over the real
// services: routes come and go through the settings store as adding a module and
// unrouting a store make them.
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/workspace/unconnected_store_banner.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Only the id and the store are filled in; the other fields keep their defaults, so the cases
// below differ by store and routes alone.
TrackedApp appOf(EStore store)
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.store = store;
    return app;
}

// Builds a route table from a number of routed kinds per store. The kinds are taken in the order
// results, cards, chart, so a count of 2 routes results and cards and leaves chart unrouted. A
// count must stay between 0 and 3, the length of the array it indexes.
SourceRouteTable routesOf(const std::map<EStore, int> &kindsPerStore)
{
    SourceRouteTable routes;
    const DataKind kinds[] = {DataKind::results, DataKind::cards, DataKind::chart};
    for (const auto &[store, count] : kindsPerStore) {
        routes[store]; // an entry, empty when no kind is routed
        for (int i = 0; i < count; ++i)
            routes[store][kinds[i]] = SourceRoute{QStringLiteral("python-store"), QStringLiteral("2026-12-01")};
    }
    return routes;
}

// The store is named when an app is given and that store has no route of its own. One routed kind
// is enough to silence it, an entry that holds no kinds is not, and routes of other stores don't
// count: with App Store and Google Play fully routed, a RuStore app still gets RuStore.
TEST(UnconnectedStoreOf, NamesTheAppsStoreOnlyWhileNoRouteReadsIt)
{
    struct Case
    {
        const char *name;
        std::optional<EStore> app;
        std::map<EStore, int> routedKinds;
        std::optional<EStore> named;
    };
    const Case cases[] = {
        {"no app", std::nullopt, {}, std::nullopt},
        {"no route at all", EStore::appStore, {}, EStore::appStore},
        {"an entry without routes", EStore::googlePlay, {{EStore::googlePlay, 0}}, EStore::googlePlay},
        {"one kind routed", EStore::googlePlay, {{EStore::googlePlay, 1}}, std::nullopt},
        {"another store routed", EStore::ruStore, {{EStore::appStore, 3}, {EStore::googlePlay, 3}}, EStore::ruStore},
        {"every store routed",
         EStore::ruStore,
         {{EStore::appStore, 3}, {EStore::googlePlay, 2}, {EStore::ruStore, 1}},
         std::nullopt},
    };
    for (const Case &c : cases) {
        AppSettings settings;
        settings.sourceRoles = routesOf(c.routedKinds);
        // The app is wrapped in an optional here so that both branches of the conditional have a
        // common type with nullopt.
        const std::optional<TrackedApp> app = c.app ? std::optional(appOf(*c.app)) : std::nullopt;
        EXPECT_EQ(unconnectedStoreOf(app, settings), c.named) << c.name;
    }
}

// A page world whose routes can change before or after the page opens. The banner is reached
// through the page, so banner() and shown() are for use once open() has succeeded.
struct BannerWorld : test::PageWorld
{
    BannerWorld() { ServiceScope::install(window.widget(), w.container); } // the settings page opens there

    SettingsStore &settings() { return w.container->resolve<SettingsStore>(); }
    UnconnectedStoreBanner *banner() const { return page->storeBanner(); }
    void addStoreModule()
    {
        test::awaitTask(addModuleFromFolder(
            settings(), QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/python-store")));
        // Delivers what saving the settings has posted, queued signals included, so listeners have
        // heard of the new routes before the test goes on.
        QCoreApplication::sendPostedEvents();
    }
    // What the strip shows: its text, or nothing while it takes no room.
    std::optional<QString> shown()
    {
        // Pending show, hide and layout events run first, so the visibility read next is current.
        // isVisible() is also false while a parent is hidden, so the window has to be on screen.
        QCoreApplication::processEvents();
        if (!banner()->isVisible())
            return std::nullopt;
        return banner()->text();
    }
};

// The expected sentence is spelled out here, not fetched from the app's texts, so a change of
// wording fails these tests.
QString notConnectedText(const char *store)
{
    return QString::fromLatin1(store) +
        QStringLiteral(" is not connected: the scans and the charts of this app are not read. "
                       "Everything read before stays.");
}

TEST(UnconnectedStoreBanner, ShowsOverAnAppWhoseStoreNoModuleReads)
{
    // The store module reads App Store and Google Play only.
    struct Case
    {
        EStore store;
        bool moduleAdded;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {EStore::appStore, false, notConnectedText("App Store")},
        {EStore::ruStore, false, notConnectedText("RuStore")},
        {EStore::appStore, true, std::nullopt},
        {EStore::googlePlay, true, std::nullopt},
        {EStore::ruStore, true, notConnectedText("RuStore")},
    };
    // Each case gets a fresh world, so no route carries over from the one before. The module is
    // added before the page opens, which checks the strip's first state; the next test covers
    // changes under an open page.
    for (const Case &c : cases) {
        const std::string name = enumName(c.store).toStdString() + (c.moduleAdded ? " with the module" : "");
        BannerWorld p;
        if (c.moduleAdded)
            p.addStoreModule();
        const TrackedApp app = p.w.addApp("a", {"us"}, EAppKind::mine, c.store);
        ASSERT_TRUE(p.open(app, QSize(1200, 700))) << name;
        EXPECT_EQ(p.shown(), c.shown) << name;
        EXPECT_EQ(p.banner()->store(), c.shown ? std::optional(c.store) : std::nullopt) << name;
        if (c.shown) {
            // Between the header and the tab's page, across the page.
            EXPECT_GE(p.banner()->geometry().top(), p.page->header()->geometry().bottom()) << name;
            // QRect::bottom() is top + height - 1, so a strip at top 50 with height 40 ends at 89
            // and a tab page starting at 90 passes: touching is allowed, overlapping is not.
            EXPECT_LE(p.banner()->geometry().bottom(), p.page->tabStack()->geometry().top()) << name;
            EXPECT_EQ(p.banner()->width(), p.page->width()) << name;
            // A strip of one line of text beside its button.
            EXPECT_LE(p.banner()->height(), p.banner()->sourcesButton()->height() + 16) << name;
            ASSERT_NE(p.banner()->sourcesButton(), nullptr) << name;
            EXPECT_EQ(p.banner()->sourcesButton()->text(), QStringLiteral("Data sources")) << name;
        }
    }
}

TEST(UnconnectedStoreBanner, GoesWhenTheStoreIsConnectedAndComesBackWhenItsRoutesGo)
{
    BannerWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    // Taken while the strip is up: the tab page must rise above this value when the strip goes and
    // return to exactly it when the strip comes back.
    const int pageTop = p.page->tabStack()->geometry().top();
    EXPECT_EQ(p.shown(), notConnectedText("App Store"));

    p.addStoreModule();
    ASSERT_TRUE(test::spinUntil([&] { return !p.shown(); }));
    // Waited for separately, since the layout may move the tab page only after the strip has been
    // hidden.
    ASSERT_TRUE(test::spinUntil([&] { return p.page->tabStack()->geometry().top() < pageTop; }))
        << "the strip takes no room once the store is connected";

    // The user unroutes App Store: its routes go, Google Play's stay.
    AppSettings next = p.settings().current();
    // The copy was read after the module was added, so it holds the routes of both stores; erasing
    // one entry and saving the whole copy leaves the other in place.
    next.sourceRoles.erase(EStore::appStore);
    test::awaitTask(p.settings().saveSettings(next));
    ASSERT_TRUE(test::spinUntil([&] { return p.shown().has_value(); }));
    EXPECT_EQ(p.shown(), notConnectedText("App Store"));
    EXPECT_EQ(p.page->tabStack()->geometry().top(), pageTop);
}

TEST(UnconnectedStoreBanner, DataSourcesOpensTheSettingsThere)
{
    BannerWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"}, EAppKind::mine, EStore::googlePlay);
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    ASSERT_TRUE(p.shown().has_value());
    PillButton *button = p.banner()->sourcesButton();
    ASSERT_NE(button, nullptr);
    test::clickCentre(button);
    SettingsPageLayer *settings = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        // The cast gives null while there is no modal layer or the top one is of another type, so
        // the wait goes on until the settings page itself is on top, and the pointer is then set
        // for the checks below.
        return (settings = qobject_cast<SettingsPageLayer *>(AppOverlay::of(p.window.widget())->topModalLayer()));
    }));
    EXPECT_EQ(settings->section(), ESettingsSection::sources);
    // The strip only leads there: the routes are as they were.
    EXPECT_TRUE(p.settings().current().sourceRoles.empty());
    EXPECT_EQ(p.banner()->store(), EStore::googlePlay);
}

} // namespace
