// The history view of an open app's page over the real services and a real database file:
// the day columns with a rise from 5 to 3, the month label and the compared day's hint,
// the period column, the chart's picks kept in the workspace across a switch of view, and
// the chart's days holding the file's places when the last scan is days old.
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/views/history_view.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "tests/app/ui/controls/window_input.h"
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
    p.window.grab().save(QDir(qEnvironmentVariable("QUORVEL_SHOT_DIR")).filePath(name + QStringLiteral(".png")));
}

constexpr const char *ownStoreId = "1234567890";

void storeReading(PageWorld &p, const QString &phrase, const QString &day, std::optional<int> place)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = day;
    for (int i = 1; i <= 20; ++i)
        snapshot.ranking << (place == i ? QString(ownStoreId) : QStringLiteral("other%1").arg(i));
    snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    WorkspaceWorld::deliverAnnouncements();
}

// Nine phrases in us; "chess" 5th on 30 Nov (the day before's is missing), 3rd on 2 Dec.
TrackedApp seeded(PageWorld &p)
{
    // The history reads the 30 days up to the clock's day.
    static_cast<ManualClock &>(appClock()).set(QDateTime(QDate(2026, 12, 2), QTime(12, 0), Qt::UTC));
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    QStringList phrases{"chess"};
    for (int i = 1; i < 9; ++i)
        phrases << QStringLiteral("phrase %1").arg(i);
    p.w.track("a", "us", phrases);
    storeReading(p, "chess", "2026-11-30", 5);
    storeReading(p, "chess", "2026-12-02", 3);
    for (int i = 1; i < 9; ++i)
        storeReading(p, QStringLiteral("phrase %1").arg(i), "2026-12-02", 10 + i);
    return app;
}

KeywordHistoryView *showHistory(PageWorld &p)
{
    spinUntil([&] { return p.controller->keywords().historyDays().size() == 2; });
    clickCentre(p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/history")));
    KeywordHistoryView *view = nullptr;
    spinUntil([&] {
        p.settle();
        view = p.keywords()->views()
            ? qobject_cast<KeywordHistoryView *>(p.keywords()->views()->kept(EKeywordView::history))
            : nullptr;
        return view && view->isVisible() && (view->table() || view->chart());
    });
    return view;
}

QList<QWidget *> dayRankCellsOf(KeywordHistoryView *view, const QString &phrase)
{
    for (KeywordTableLine *line : view->table()->lines())
        if (line->isVisible() && line->phrase() == phrase) {
            QList<QWidget *> cells;
            for (QWidget *child : line->findChildren<QWidget *>(QStringLiteral("dayRank")))
                cells << child;
            std::sort(cells.begin(), cells.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
            return cells;
        }
    return {};
}

} // namespace

TEST(HistoryViewPage, DayColumnsShowTheRiseAndNameTheComparedDay)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    KeywordHistoryView *view = showHistory(p);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->table(), nullptr);
    // The columns end at the latest day and fill the room, 44 px each.
    ASSERT_FALSE(view->dayColumns().isEmpty());
    EXPECT_EQ(view->dayColumns().last(), "2026-12-02");
    const int room = view->width() - 374 + 74 - view->periodColumnWidth();
    EXPECT_EQ(view->dayColumns().size(), std::clamp(room / 44, 1, 30)) << view->width();
    // The month is labelled on the first column and where December starts.
    auto *firstDecember = view->table()->findChild<QWidget *>(QStringLiteral("day/2026-12-01"));
    ASSERT_NE(firstDecember, nullptr);

    QList<QWidget *> cells;
    ASSERT_TRUE(spinUntil([&] { return (cells = dayRankCellsOf(view, "chess")).size() == view->dayColumns().size(); }));
    QWidget *last = cells.last();
    // Through the paint: the last cell is tinted in the high-score colour and shows ↑2 over 3.
    const QImage shot = last->grab().toImage();
    const QColor high = paletteScoreHigh(last);
    int tinted = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - high.red()) < 40 && std::abs(c.green() - high.green()) < 40 &&
                std::abs(c.blue() - high.blue()) < 40)
                ++tinted;
        }
    EXPECT_GT(tinted, 10);
    auto texts = [](QWidget *cell) {
        return cell->property("changeText").toString() + "|" + cell->property("rankText").toString();
    };
    EXPECT_EQ(texts(last), "↑2|3");
    // Compared with 30 Nov, not the column before (1 Dec): the hint names it.
    EXPECT_EQ(last->property("hintText").toString(), "Scan before: 30 Nov, #5");
    // 1 Dec has no entry.
    EXPECT_EQ(texts(cells[cells.size() - 2]), "|·");
    keepShot(p, QStringLiteral("history_table"));
}

TEST(HistoryViewPage, ChartPicksStayInTheWorkspaceAcrossViews)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 940))); // room for the rows under the store strip
    ASSERT_TRUE(p.settle());
    KeywordHistoryView *view = showHistory(p);
    ASSERT_NE(view, nullptr);
    auto *mode = view->findChild<SegmentedChoice *>(QStringLiteral("historyMode"));
    ASSERT_NE(mode, nullptr);
    clickCentre(mode->tabs().at(1));
    ASSERT_TRUE(spinUntil([&] { return view->chart() != nullptr; }));
    EXPECT_TRUE(p.controller->historyView.chartOn.value());
    EXPECT_EQ(view->charted().size(), 5u);
    EXPECT_EQ(view->chart()->plot()->inputs().series.size(), 5);
    // A dot of an uncharted row adds it: six picks stored for us.
    ChartPickDot *hollow = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (ChartPickDot *dot : view->findChildren<ChartPickDot *>())
            if (dot->isVisible() && !dot->colour())
                hollow = dot;
        return hollow != nullptr;
    }));
    clickCentre(hollow);
    ASSERT_TRUE(spinUntil([&] { return view->charted().size() == 6; }));
    EXPECT_EQ(p.controller->historyView.chartedKeywords.value().at("us").size(), 6u);

    // To the list and back: the chart mode and its six lines stay.
    clickCentre(p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/list")));
    ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() && p.keywords()->table()->isVisible(); }));
    EXPECT_EQ(showHistory(p), view);
    ASSERT_NE(view->chart(), nullptr);
    EXPECT_EQ(view->chart()->plot()->inputs().series.size(), 6);
    keepShot(p, QStringLiteral("history_chart"));
}

// The chart spans the days the history was read over: with the last scan three days before
// today each of its days with a reading in the file shows that place, the first three too.
TEST(HistoryViewPage, TheChartsDaysCarryTheFilesPlacesWhenTheLastScanIsDaysOld)
{
    PageWorld p;
    const QDate today(2026, 12, 5);
    const QDate lastScan = today.addDays(-3);
    static_cast<ManualClock &>(appClock()).set(QDateTime(today, QTime(12, 0), Qt::UTC));
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"chess"});
    // A reading on each of the 30 days up to the last scan, the place from the day.
    const auto placeOn = [](QDate day) { return 1 + day.day() % 17; };
    for (QDate day = lastScan.addDays(-29); day <= lastScan; day = day.addDays(1))
        storeReading(p, "chess", day.toString(Qt::ISODate), placeOn(day));
    ASSERT_TRUE(p.open(app, QSize(1300, 940)));
    ASSERT_TRUE(p.settle());
    ASSERT_TRUE(spinUntil([&] { return !p.controller->keywords().historyDays().isEmpty(); }));
    auto *tab = p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/history"));
    ASSERT_NE(tab, nullptr);
    clickInWindow(tab);
    KeywordHistoryView *view = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        view = p.keywords()->views()
            ? qobject_cast<KeywordHistoryView *>(p.keywords()->views()->kept(EKeywordView::history))
            : nullptr;
        return view && view->isVisible() && view->table();
    }));
    auto *mode = view->findChild<SegmentedChoice *>(QStringLiteral("historyMode"));
    ASSERT_NE(mode, nullptr);
    clickInWindow(mode->tabs().at(1));
    ASSERT_TRUE(spinUntil([&] { return view->chart() && view->chart()->plot()->inputs().series.size() == 1; }));

    const RankHistoryInputs &plot = view->chart()->plot()->inputs();
    const RankHistorySeries &series = plot.series.front();
    ASSERT_EQ(series.ranks.size(), 30);
    ASSERT_EQ(plot.dayLabels.size(), 30);
    // The 30 days up to today, as read: the file's place on each day it has one.
    for (qsizetype i = 0; i < 30; ++i) {
        const QDate day = today.addDays(i - 29);
        const bool scanned = day >= lastScan.addDays(-29) && day <= lastScan;
        EXPECT_EQ(plot.dayLabels[i], QString::number(day.day())) << i;
        EXPECT_EQ(series.ranks[i], scanned ? std::optional<int>(placeOn(day)) : std::nullopt)
            << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(series.present[i], scanned) << day.toString(Qt::ISODate).toStdString();
    }
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_TRUE(series.ranks[i].has_value()) << "the chart's day " << i << " is blank";
}

TEST(HistoryViewPage, EnlargingAPaneMovesTheSplitOver220MsAndComesBack)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    KeywordHistoryView *view = showHistory(p);
    ASSERT_NE(view, nullptr);
    p.controller->historyView.chartOn.set(true);
    ASSERT_TRUE(spinUntil([&] { return view->chart() && view->chartPane() && view->chartPane()->height() > 0; }));
    auto &clock = static_cast<ManualClock &>(appClock());
    auto step = [&](qint64 ms) {
        clock.advance(ms);
        FrameTicker::instance().tick();
    };
    QWidget *body = view->chartPane()->parentWidget();
    const int h = body->height();
    // At rest: the chart 0.55 of the height within 150…320 plus its axis, a 10 px gap, the table the rest.
    const int rest = std::min(std::clamp(int(std::lround(0.55 * h)), 150, 320) + 32, h - 110);
    // The widget a pointer at the button's centre lands on.
    auto press = [](QWidget *button) {
        QWidget *hit = button->childAt(button->rect().center());
        clickCentre(hit ? hit : button);
    };
    auto split = [&] { return std::pair(view->chartPane()->height(), view->tablePane()->height()); };
    EXPECT_EQ(split(), std::pair(rest, h - rest - 10));
    EXPECT_EQ(view->tablePane()->y(), rest + 10);

    struct Case
    {
        const char *button;
        std::optional<HistoryPane> expanded;
        std::pair<int, int> end; // chart and table heights once the move is over
    };
    const Case cases[] = {
        {"expandChart", HistoryPane::chart, {h, 0}},
        {"expandChart", std::nullopt, {rest, h - rest - 10}},
        {"expandTable", HistoryPane::table, {0, h}},
        {"expandTable", std::nullopt, {rest, h - rest - 10}},
    };
    for (const Case &c : cases) {
        const std::pair<int, int> before = split();
        QWidget *button = view->findChild<QWidget *>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        ASSERT_TRUE(spinUntil([&] { return button->isVisible(); })) << c.button;
        press(button);
        ASSERT_TRUE(spinUntil([&] { return p.controller->historyView.expandedPane.value() == c.expanded; }))
            << c.button;
        // Nothing moves until the clock does; half-way the panes stand strictly between.
        EXPECT_EQ(split(), before) << c.button;
        step(110);
        const std::pair<int, int> middle = split();
        EXPECT_GT(std::abs(middle.first - before.first), 0) << c.button;
        EXPECT_LT(std::abs(middle.first - before.first), std::abs(c.end.first - before.first)) << c.button;
        step(110);
        EXPECT_EQ(split(), c.end) << c.button;
        EXPECT_EQ(button->property("expanded").toBool(), c.expanded.has_value()) << c.button;
    }

    // Enlarged, away to the list and back: the chart comes back enlarged, without a move.
    press(view->findChild<QWidget *>(QStringLiteral("expandChart")));
    step(220);
    ASSERT_EQ(split(), std::pair(h, 0));
    clickCentre(p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/list")));
    ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() && p.keywords()->table()->isVisible(); }));
    ASSERT_EQ(showHistory(p), view);
    ASSERT_TRUE(spinUntil([&] { return view->chartPane() && view->chartPane()->height() == h; }));
    EXPECT_EQ(view->tablePane()->height(), 0);
    // Through the table mode and back to the chart: built again, still enlarged, at once.
    p.controller->historyView.chartOn.set(false);
    ASSERT_TRUE(spinUntil([&] { return view->table() && !view->chartPane(); }));
    p.controller->historyView.chartOn.set(true);
    ASSERT_TRUE(spinUntil([&] { return view->chartPane() && view->chartPane()->height() == h; }));
    EXPECT_EQ(view->tablePane()->height(), 0);
    EXPECT_EQ(view->paneProgress(), 1.0);
}
