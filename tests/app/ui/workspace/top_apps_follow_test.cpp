// Following an app from the top-apps view of an open app's page, over the real services
// and a real database file: a real click on the icon opens its menu, "Follow" stores the
// rival's row (read back with sqlite3) and the icon's ring turns to the rival's; a refused
// write is an error notice, nothing stored, the ring as it was.
#include "app/core/db/keyword_stores.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/views/top_app_icon.h"
#include "app/ui/keywords/views/top_apps_view.h"
#include "app/ui/store_widgets/app_card_menu.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// With QUORVEL_SHOT_DIR set, the window as drawn goes there, to be looked at.
inline void keepShot(quorvel::test::PageWorld &p, const QString &name)
{
    if (!qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR"))
        return;
    // Saving does not create folders, so the directory named by the variable has to exist already.
    p.window.grab().save(QDir(qEnvironmentVariable("QUORVEL_SHOT_DIR")).filePath(name + QStringLiteral(".png")));
}

// Used both as the open app's store id and as an entry of the ranking; this match is what makes
// the second icon stand for the open app.
constexpr const char *ownStoreId = "1234567890";

// Ratings and stars are the same on each card, so the apps differ only by id and name, the two
// values the rival's row is checked for.
AppCard cardOf(const QString &id, const QString &name)
{
    AppCard made;
    made.id = id;
    made.name = name;
    made.ratings = 1200;
    made.stars = 4.6;
    return made;
}

// "recipe book" in us read once: another app first, the open app second.
TrackedApp appWithReading(PageWorld &p)
{
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"recipe book"});
    SearchSnapshot snapshot;
    snapshot.phrase = "recipe book";
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = "2026-12-30";
    // The place in this list is the position shown: 111111 is #1, the open app #2 and 222222 #3.
    // The cards in leaders follow the same order.
    snapshot.ranking = {"111111", ownStoreId, "222222"};
    snapshot.leaders = {cardOf("111111", "Chef Notes"), cardOf(ownStoreId, "App a"), cardOf("222222", "Meal Box")};
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    // The spy is connected before the write, so the signal cannot be missed however early it
    // comes.
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    // An EXPECT and not an ASSERT, since GoogleTest's ASSERT macros return without a value and
    // this function has to return the app.
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    WorkspaceWorld::deliverAnnouncements();
    return app;
}

// Null means that the tab or the view was not found. The result of the wait is not passed on, so a
// view that never got its three icons is returned as well and fails at the caller's next check.
TopAppsView *showTopApps(PageWorld &p)
{
    auto *tab = p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/topApps"));
    if (!tab)
        return nullptr;
    clickCentre(tab);
    TopAppsView *view = nullptr;
    spinUntil([&] {
        // The views may not exist before the first switch, hence the guard. A view kept from an
        // earlier visit can exist while hidden, so visibility is part of the condition too.
        view = p.keywords()->views() ? qobject_cast<TopAppsView *>(p.keywords()->views()->kept(EKeywordView::topApps))
                                     : nullptr;
        return view && view->isVisible() && view->findChildren<TopAppIcon *>().size() == 3;
    });
    return view;
}

// Positions count from 1, and the space after the number keeps "#1 " from matching "#10 ". Callers
// look the icon up again for each check instead of holding on to a pointer.
TopAppIcon *iconAt(TopAppsView *view, int position)
{
    for (TopAppIcon *icon : view->findChildren<TopAppIcon *>())
        if (icon->isVisible() && icon->hintText().startsWith(QStringLiteral("#%1 ").arg(position)))
            return icon;
    return nullptr;
}

void followByMenu(PageWorld &p, TopAppIcon *icon)
{
    auto *menu = qobject_cast<AppCardMenu *>(icon->parentWidget());
    ASSERT_NE(menu, nullptr);
    clickCentre(menu);
    MenuEntryRow *follow = nullptr;
    // The condition stores the row it finds, so the click below uses the very row that ended the
    // wait.
    ASSERT_TRUE(spinUntil([&] { return (follow = openMenuRow(p.window.widget(), "Follow")) != nullptr; }));
    clickCentre(follow);
}

// One line per rival, as in a:111111:Chef Notes, which is the open app's id, the rival's store id
// and its name. With no rivals the text is empty.
QString storedRivals(PageWorld &p)
{
    return sqliteOf(p.w.databaseFile(),
                    "SELECT for_app_id || ':' || app_id || ':' || name FROM d_b_rival_items ORDER BY app_id");
}

} // namespace

TEST(TopAppsFollow, FollowStoresTheRivalAndTheRingTurns)
{
    PageWorld p;
    const TrackedApp app = appWithReading(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    TopAppsView *view = showTopApps(p);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(iconAt(view, 1), nullptr);
    EXPECT_EQ(iconAt(view, 1)->standing(), TopAppStanding::other);
    EXPECT_EQ(iconAt(view, 2)->standing(), TopAppStanding::openApp);

    followByMenu(p, iconAt(view, 1));
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::success).isEmpty(); }));
    EXPECT_EQ(storedRivals(p), "a:111111:Chef Notes");
    // Each turn delivers the pending announcements and moves the test clock on by a second, since
    // the ring changes only after the stored row is announced. The icon may be absent for a turn,
    // so it is checked before its standing is read.
    ASSERT_TRUE(spinUntil([&] {
        WorkspaceWorld::deliverAnnouncements();
        p.w.clock->advance(std::chrono::milliseconds(1000));
        return iconAt(view, 1) && iconAt(view, 1)->standing() == TopAppStanding::rival;
    }));
    // The expected colour is taken from the palette for this same icon, so the check does not
    // depend on a fixed colour value.
    EXPECT_EQ(iconAt(view, 1)->ringColour(), paletteScoreMid(iconAt(view, 1)));
    keepShot(p, QStringLiteral("top_apps"));
    // The view stays the one kept: back from the list it is the same.
    clickCentre(p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/list")));
    ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() && p.keywords()->table()->isVisible(); }));
    EXPECT_FALSE(view->isVisible());
    // The same pointer comes back, which shows that switching to the list hid the view and did not
    // rebuild it.
    EXPECT_EQ(showTopApps(p), view);
}

TEST(TopAppsFollow, ARefusedWriteIsAnErrorNoticeAndTheRingStays)
{
    PageWorld p;
    const TrackedApp app = appWithReading(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    // Created once the page has settled and before the follow, so the only insert of a rival it is
    // there to meet is the one from the menu.
    sqliteOf(p.w.databaseFile(),
             "CREATE TRIGGER refuse BEFORE INSERT ON d_b_rival_items "
             "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END;");
    TopAppsView *view = showTopApps(p);
    ASSERT_NE(view, nullptr);
    followByMenu(p, iconAt(view, 3));
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).at(0).contains("the disk said no"));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::success).isEmpty());
    EXPECT_EQ(storedRivals(p), "");
    // The clock moves on as in the successful case, so a ring that was only slow to turn would be
    // caught here.
    p.w.clock->advance(std::chrono::milliseconds(1000));
    ASSERT_NE(iconAt(view, 3), nullptr);
    EXPECT_EQ(iconAt(view, 3)->standing(), TopAppStanding::other);
}
