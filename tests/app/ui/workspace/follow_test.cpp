// Following a phrase's top apps from the detail panel of an open app's page, over the real
// services and a real database file: the rival's row read back with sqlite3, the buttons
// following the stored rivals, the open app's own line without one, and a refused write.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/top_app_row.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include <QScrollArea>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr const char *ownStoreId = "1234567890";

AppCard card(const QString &id, const QString &name)
{
    AppCard made;
    made.id = id;
    made.name = name;
    made.ratings = 1200;
    return made;
}

// The phrase's reading in us: the open app second, between two other apps.
void storeReading(PageWorld &p, const QString &phrase)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = "2026-12-30";
    snapshot.ranking = {"111111", ownStoreId, "222222"};
    snapshot.leaders = {card("111111", "Chef Notes"), card(ownStoreId, "App a"), card("222222", "Meal Box")};
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    WorkspaceWorld::deliverAnnouncements();
}

// An App Store app tracking "recipe book" in us, read once.
TrackedApp appWithReading(PageWorld &p)
{
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"recipe book"});
    storeReading(p, "recipe book");
    return app;
}

KeywordDetailPanel *openPanel(PageWorld &p)
{
    KeywordsPage *page = p.keywords();
    if (!page->table() || page->table()->lines().isEmpty())
        return nullptr;
    clickCentre(page->table()->lines().first());
    spinUntil([&] { return page->detailPanel() != nullptr; });
    return qobject_cast<KeywordDetailPanel *>(page->detailPanel());
}

TopAppRow *topApp(KeywordDetailPanel *panel, int place)
{
    auto *line = qobject_cast<TopAppRow *>(panel->piece(QStringLiteral("topApp%1").arg(place)));
    if (line)
        if (auto *scroll = panel->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(line);
    return line;
}

QString hintOf(const TopAppRow *line)
{
    return line->actionButton() && line->actionButton()->hint() ? line->actionButton()->hint()->text() : QString();
}

QString storedRivals(PageWorld &p)
{
    return sqliteOf(p.w.databaseFile(),
                    "SELECT for_app_id || ':' || app_id || ':' || name FROM d_b_rival_items "
                    "ORDER BY app_id");
}

} // namespace

TEST(DetailPanelFollow, FollowsAndLeavesATopAppAndTheButtonsFollowTheStoredRivals)
{
    PageWorld p;
    const TrackedApp app = appWithReading(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    KeywordDetailPanel *panel = openPanel(p);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(topApp(panel, 3), nullptr);
    // The open app's own line has no button; the others offer to follow.
    EXPECT_TRUE(topApp(panel, 2)->isOwnApp());
    EXPECT_EQ(topApp(panel, 2)->actionButton(), nullptr);
    EXPECT_EQ(hintOf(topApp(panel, 1)), "Follow");
    EXPECT_EQ(hintOf(topApp(panel, 3)), "Follow");

    clickCentre(topApp(panel, 1)->actionButton());
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::success).isEmpty(); }));
    EXPECT_EQ(storedRivals(p), "a:111111:Chef Notes");
    EXPECT_EQ(p.noticeTexts(NoticeKind::success), QStringList{"Chef Notes is among your competitors now"});
    // The store's announcement reloads the rivals; the same panel's button turns to unfollow.
    ASSERT_TRUE(spinUntil([&] {
        WorkspaceWorld::deliverAnnouncements();
        p.w.clock->advance(std::chrono::milliseconds(1000));
        return p.controller->isRivalOfOpenApp("111111");
    }));
    ASSERT_EQ(p.keywords()->detailPanel(), panel);
    ASSERT_TRUE(spinUntil([&] { return hintOf(topApp(panel, 1)) == "Unfollow"; }));
    EXPECT_TRUE(topApp(panel, 1)->isFollowed());
    EXPECT_EQ(hintOf(topApp(panel, 3)), "Follow");

    clickCentre(topApp(panel, 1)->actionButton());
    ASSERT_TRUE(spinUntil([&] { return storedRivals(p).isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] {
        WorkspaceWorld::deliverAnnouncements();
        p.w.clock->advance(std::chrono::milliseconds(1000));
        return hintOf(topApp(panel, 1)) == "Follow";
    }));
    EXPECT_FALSE(p.controller->isRivalOfOpenApp("111111"));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).isEmpty());
}

TEST(DetailPanelFollow, ARefusedWriteIsAnErrorNoticeAndNothingIsFollowed)
{
    PageWorld p;
    const TrackedApp app = appWithReading(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    sqliteOf(p.w.databaseFile(),
             "CREATE TRIGGER refuse BEFORE INSERT ON d_b_rival_items "
             "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END;");
    KeywordDetailPanel *panel = openPanel(p);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(topApp(panel, 3), nullptr);
    clickCentre(topApp(panel, 3)->actionButton());
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).at(0).contains("the disk said no"))
        << p.noticeTexts(NoticeKind::error).at(0).toStdString();
    EXPECT_TRUE(p.noticeTexts(NoticeKind::success).isEmpty());
    EXPECT_EQ(storedRivals(p), "");
    EXPECT_EQ(hintOf(topApp(panel, 3)), "Follow");
}

TEST(DetailPanelFollow, ARefreshedPanelCountsOverTheRowsOfTheNewestLoad)
{
    PageWorld p;
    const TrackedApp app = appWithReading(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    KeywordDetailPanel *panel = openPanel(p);
    ASSERT_NE(panel, nullptr);
    // Above the open app on one keyword: not said.
    ASSERT_NE(topApp(panel, 1), nullptr);
    EXPECT_EQ(topApp(panel, 1)->subline(), "");
    const std::shared_ptr<const KeywordTable> first = p.controller->loadedKeywords.value();

    // A second phrase where the same app stands above: a new load replaces the rows the
    // panel was made over, and the same panel, refreshed, counts over the new ones.
    p.w.track("a", "us", {"recipe box"});
    storeReading(p, "recipe box");
    ASSERT_TRUE(p.settle());
    ASSERT_TRUE(spinUntil([&] {
        p.settle();
        return p.controller->loadedKeywords.value() != first && p.controller->loadedKeywords.value()->rows.size() == 2;
    }));
    ASSERT_TRUE(
        spinUntil([&] { return topApp(panel, 1) && topApp(panel, 1)->subline() == "above you on 2 keywords"; }));
    EXPECT_EQ(p.keywords()->detailPanel(), panel);
}
