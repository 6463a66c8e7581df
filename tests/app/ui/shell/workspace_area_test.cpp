// The workspace area keeps one page per recently opened app and shows only the open one.
#include "app/core/startup/first_frame_gate.h"
#include "app/texts/translations.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/workspace_area.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Builds a WorkspaceArea in a themed window over values the test owns. The area gets pointers to
// the reactive values and two callbacks, one to look up an app and one to make a page, so a test
// steers it by setting values and then reads its pages and the count of pages made.
class AreaHarness
{
public:
    AreaHarness() : window(false, false)
    {
        // More apps than the five the recent list holds, so that opening a sixth pushes the oldest
        // out.
        for (int i = 1; i <= 7; ++i) {
            TrackedApp app;
            app.id = QStringLiteral("app%1").arg(i);
            app.name = QStringLiteral("App number %1").arg(i);
            apps.insert(app.id, app);
        }
        auto *provider = new texts::TranslationProvider(window.widget());
        // The area exists once the provider has run this builder, and the pointer is replaced
        // whenever the builder runs again; until then it is null.
        provider->setContentBuilder([this](const texts::Translations &) {
            area = new WorkspaceArea(WorkspaceSources{&loading, &openAppId, &recent,
                                                      [this](const QString &id) -> std::optional<TrackedApp> {
                                                          // The lookup reads the hash at the time of the call,
                                                          // so a test can rename or remove an app after the
                                                          // area was built. An unknown id gives no value
                                                          // instead of a default app.
                                                          if (!apps.contains(id))
                                                              return std::nullopt;
                                                          return apps.value(id);
                                                      },
                                                      &appsChanged},
                                     [this](const TrackedApp &app) {
                                         // Counted on every call, so a test can tell a page that
                                         // was kept from one that was made again.
                                         ++made;
                                         // Calling an empty std::function throws, and most tests
                                         // here leave it unset.
                                         if (onMake)
                                             onMake();
                                         return new WorkspacePagePlaceholder(app);
                                     },
                                     {});
            return area;
        });
        auto *layout = new QVBoxLayout(window.widget());
        // Without margins the area fills the window, which the geometry check of 900 by 600 at 0,
        // 0 relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }

    void open(const QString &id)
    {
        // As the shell does: the open app first in the recent list, at most five.
        QStringList list = recent.value();
        // Taking the id out first moves it instead of listing it twice: app1 opened over [app2,
        // app1] gives [app1, app2].
        list.removeAll(id);
        list.prepend(id);
        // Opening app6 over [app5, app4, app3, app2, app1] makes six entries, and app1 is dropped
        // from the end.
        while (list.size() > 5)
            list.removeLast();
        // The list is set before the open id, so when the area hears of the newly opened app, the
        // recent list already names it.
        recent.set(list);
        openAppId.set(id);
    }

    test::ThemedWindow window;
    QHash<QString, TrackedApp> apps;
    // Starts as true, so a harness begins in the state before the first load has ended.
    ReactiveValue<bool> loading{true};
    ReactiveValue<std::optional<QString>> openAppId{std::nullopt};
    ReactiveValue<QStringList> recent{};
    // The hash does not announce its own changes; a test that edits it while pages exist sets a
    // new number here to make the area look the apps up again.
    ReactiveValue<int> appsChanged{0};
    WorkspaceArea *area = nullptr;
    int made = 0;
    std::function<void()> onMake; // beside each page made
};

TEST(WorkspaceArea, SixAppsOpenedKeepFivePagesOnlyTheOpenOneShown)
{
    AreaHarness harness;
    ASSERT_TRUE(harness.window.show(QSize(900, 600)));
    // While the first load runs: blank, not the empty workspace.
    EXPECT_NE(harness.area->loadingPlaceholder(), nullptr);
    EXPECT_EQ(harness.area->emptyWorkspace(), nullptr);
    // The load ends with no app open, so the blank placeholder gives way to the empty workspace.
    harness.loading.set(false);
    EXPECT_EQ(harness.area->loadingPlaceholder(), nullptr);
    ASSERT_NE(harness.area->emptyWorkspace(), nullptr);
    EXPECT_EQ(harness.area->emptyWorkspace()->objectName(), QStringLiteral("shell/empty"));
    test::saveShot(harness.window.grab(), QStringLiteral("workspace_empty"));

    for (int i = 1; i <= 6; ++i)
        harness.open(QStringLiteral("app%1").arg(i));
    EXPECT_EQ(harness.area->emptyWorkspace(), nullptr);
    // Pages are listed in the order of the recent list, newest first.
    EXPECT_EQ(harness.area->pageIds(), (QStringList{"app6", "app5", "app4", "app3", "app2"}));
    // Six opens make six pages: the ones already kept are not made again when another app opens.
    EXPECT_EQ(harness.made, 6);
    EXPECT_EQ(harness.area->pageOf(QStringLiteral("app1")), nullptr);
    int shown = 0;
    // A widget counts as visible only when its window is shown too, which is why the window was
    // shown before any page is counted.
    for (const QString &id : harness.area->pageIds())
        shown += harness.area->pageOf(id)->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(harness.area->pageOf(QStringLiteral("app6"))->isVisible());
    EXPECT_EQ(harness.area->activePage()->geometry(), QRect(0, 0, 900, 600));

    // Switching back to a kept page makes no new page and keeps the same widget.
    QWidget *third = harness.area->pageOf(QStringLiteral("app3"));
    // The recent list becomes [app3, app6, app5, app4, app2]: the same five apps in another order,
    // so no page has to go or be made.
    harness.open(QStringLiteral("app3"));
    EXPECT_EQ(harness.made, 6);
    EXPECT_EQ(harness.area->activePage(), third);
    EXPECT_FALSE(harness.area->pageOf(QStringLiteral("app6"))->isVisible());
    test::saveShot(harness.window.grab(), QStringLiteral("workspace_page"));

    // An id naming no loaded app has no page; removing the app drops its page.
    harness.recent.set({"app3", "gone", "app6"});
    EXPECT_EQ(harness.area->pageIds(), (QStringList{"app3", "app6"}));
    harness.apps.remove(QStringLiteral("app6"));
    // Removing the app from the hash alone tells the area nothing; this change makes it ask again
    // and find no app6.
    harness.appsChanged.set(1);
    EXPECT_EQ(harness.area->pageIds(), (QStringList{"app3"}));
}

// The window's first paint waits while the apps are read, and on while a page they open
// holds it for itself: one paint, with the apps, not an empty window first.
TEST(WorkspaceArea, TheFirstPaintWaitsForTheAppsAndForThePageTheyOpen)
{
    int holds = 0;
    int releases = 0;
    // Set before the harness is built, so that a hold taken while the area is being made is
    // counted as well.
    setFirstFrameGate([&holds] { ++holds; }, [&releases] { ++releases; });
    // The gate's callbacks refer to the two counters on this stack. Declared after the counters
    // and before the harness, this guard clears the gate once the harness is gone but while the
    // counters still exist.
    const auto dropGate = qScopeGuard([] { setFirstFrameGate({}, {}); });
    AreaHarness harness;
    std::unique_ptr<HeldFirstFrame> pageHold;
    // The page takes its hold inside the page maker, before the area has let go of its own, so the
    // two holds overlap and the gate stays closed between them.
    harness.onMake = [&pageHold] { pageHold = std::make_unique<HeldFirstFrame>(); };
    ASSERT_TRUE(harness.window.show(QSize(900, 600)));
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(releases, 0);
    harness.open(QStringLiteral("app1"));
    // The open id is already set here, yet no page is made until loading turns false.
    EXPECT_EQ(harness.made, 0) << "a page made while the apps are read";
    harness.loading.set(false);
    EXPECT_EQ(harness.made, 1);
    EXPECT_EQ(releases, 0) << "let go before the page it opened";
    pageHold.reset();
    // Two overlapping holds count as one: the gate hears of the first hold and of the last
    // release, not of those between.
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(releases, 1);
}

TEST(WorkspaceArea, PlaceholderShowsLongAndMarkedUpNamesAsTyped)
{
    AreaHarness harness;
    // The tag and the ampersand are characters a Qt text widget may read as formatting or as a
    // shortcut mark; the 10000 letters after them are far wider than the window. The name is
    // changed before any page exists, so no change signal is needed.
    harness.apps[QStringLiteral("app1")].name = QStringLiteral("<b>&Bold</b> ") + QString(10000, QLatin1Char('x'));
    harness.loading.set(false);
    harness.open(QStringLiteral("app1"));
    ASSERT_TRUE(harness.window.show(QSize(600, 300)));
    // The cast gives null both for no active page and for a page of another class, so the
    // assertion below covers both.
    auto *page = qobject_cast<WorkspacePagePlaceholder *>(harness.area->activePage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->appName().startsWith(QStringLiteral("<b>&Bold</b>")));
    test::saveShot(harness.window.grab(), QStringLiteral("workspace_long_name"));
}

} // namespace
} // namespace quorvel
