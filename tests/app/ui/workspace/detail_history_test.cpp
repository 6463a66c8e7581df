// The detail panel's history of a keyword over a real database file: the app's place on
// every scanned day, drawn as the rank chart with a gap where it was not listed.
#include "app/core/db/keyword_stores.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_history_block.h"
#include "app/ui/keywords/phrase_history_dialog.h"
#include "app/ui/keywords/phrase_history_panel.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/plots/line_chart.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The tests register the tracked app under this id and storeThirtyDays puts the same id into the
// rankings, so both must use this constant for a place to be found. It must also differ from the
// filler ids 100001 to 100010.
constexpr const char *ownStoreId = "1234567890";

// Counts from zero: dayOf(0) is 2026-12-01 and dayOf(29) is 2026-12-30. The ISO text is parsed
// back for takenAt and compared with the sparkline's caption, so a change of format affects both.
QString dayOf(int n)
{
    return QDate(2026, 12, 1).addDays(n).toString(Qt::ISODate);
}

// 30 days of readings of the phrase in us: the app #7 on each but the 12th day.
void storeThirtyDays(PageWorld &p, const QString &phrase)
{
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    for (int n = 0; n < 30; ++n) {
        SearchSnapshot snapshot;
        snapshot.phrase = phrase;
        snapshot.marketCode = "us";
        snapshot.source = "apple";
        snapshot.day = dayOf(n);
        for (int i = 1; i <= 10; ++i)
            snapshot.ranking << QString::number(100000 + i);
        // Index 11 is the 12th day, 2026-12-12. Its snapshot is still stored, with the ten other
        // apps only, so the day counts as scanned but the app as not listed. On the other days,
        // inserting at index 6 puts the app after 100001 to 100006, which makes it seventh of
        // eleven.
        if (n != 11)
            snapshot.ranking.insert(6, ownStoreId);
        snapshot.takenAt = QDateTime(QDate::fromString(snapshot.day, Qt::ISODate), QTime(6, 0), Qt::UTC);
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    }
    WorkspaceWorld::deliverAnnouncements();
}

TEST(DetailHistory, TheRankChartDrawsThePlaceOfEveryScannedDay)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"recipe book"});
    storeThirtyDays(p, "recipe book");
    ASSERT_TRUE(p.open(app, QSize(1400, 900)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return page->table() && !page->table()->lines().isEmpty(); }));
    clickCentre(page->table()->lines().first());
    ASSERT_TRUE(spinUntil([&] { return page->detailPanel() != nullptr; }));
    auto *panel = qobject_cast<KeywordDetailPanel *>(page->detailPanel());
    ASSERT_NE(panel, nullptr);
    HistorySparkline *sparkline = nullptr;
    // The sparkline is looked up afresh on each pass, so the pointer used below is the one that
    // has a chart. If the wait fails, its message tells a missing sparkline from one without a
    // chart.
    ASSERT_TRUE(spinUntil([&] {
        sparkline = panel->findChild<HistorySparkline *>();
        return sparkline && sparkline->chart();
    })) << (sparkline ? sparkline->message().toStdString() : std::string("no sparkline"));

    const SeriesValues &values = sparkline->chart()->inputs().values;
    ASSERT_EQ(values.size(), 30);
    int placed = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // The unlisted day keeps its slot as an empty value, so the list still has 30 entries and
        // later days don't shift.
        if (i == 11) {
            EXPECT_FALSE(values[i].has_value());
            continue;
        }
        ASSERT_TRUE(values[i].has_value());
        EXPECT_EQ(*values[i], 7.0);
        ++placed;
    }
    EXPECT_EQ(placed, 29);
    EXPECT_EQ(sparkline->caption(), dayOf(0) + QStringLiteral(" — ") + dayOf(29));
}

TEST(DetailHistory, TheFullHistoryOpensInTheMetricChosenInThePanel)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"recipe book"});
    storeThirtyDays(p, "recipe book");
    ASSERT_TRUE(p.open(app, QSize(1400, 900)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return page->table() && !page->table()->lines().isEmpty(); }));
    clickCentre(page->table()->lines().first());
    ASSERT_TRUE(spinUntil([&] { return page->detailPanel() != nullptr; }));
    auto *panel = qobject_cast<KeywordDetailPanel *>(page->detailPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return panel->historyBlock() && panel->historyBlock()->chart(); }));
    KeywordHistoryBlock *block = panel->historyBlock();
    ASSERT_EQ(block->metricChoice()->tabs().size(), 3);
    clickCentre(block->metricChoice()->tabs().at(2)); // the difficulty
    // Checked before the full history opens, so that a tab click that missed fails here and not as
    // a metric lost on the way to the dialog.
    ASSERT_EQ(block->metric(), HistoryMetric::difficulty);
    clickCentre(block->expandButton());
    PhraseHistoryBody *full = nullptr;
    // The search starts at the window, not the panel, and the assignment inside the condition
    // keeps the found body for the last check.
    ASSERT_TRUE(spinUntil([&] { return (full = p.window.widget()->findChild<PhraseHistoryBody *>()) != nullptr; }))
        << "the button opened nothing";
    EXPECT_EQ(full->panel()->metric(), HistoryMetric::difficulty);
}

} // namespace
