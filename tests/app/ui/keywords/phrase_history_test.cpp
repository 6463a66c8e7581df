// The phrase history panel: the numbers offered (no rank for an idea), the metric it opens
// on, and loads whose older or failed results do not undo newer ones.
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/pending_result.h"
#include "app/ui/keywords/phrase_history_panel.h"
#include "app/ui/plots/line_chart.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

using Points = std::vector<HistoryPoint>;

// Every load waits until the test answers it.
struct Loads
{
    QList<PendingResult<Points>> pending;

    PhraseHistoryPanel::Load load()
    {
        return [this] {
            pending.append(PendingResult<Points>());
            return waitFor(pending.back());
        };
    }
    static QCoro::Task<std::optional<Points>> waitFor(PendingResult<Points> answer) { co_return co_await answer; }
};

void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(PhraseHistory, MetricsOfferedAndTheOneItOpensOn)
{
    EXPECT_EQ(offeredMetrics(true),
              QList<HistoryMetric>({HistoryMetric::rank, HistoryMetric::volume, HistoryMetric::difficulty}));
    EXPECT_EQ(offeredMetrics(false), QList<HistoryMetric>({HistoryMetric::volume, HistoryMetric::difficulty}));
    EXPECT_EQ(initialHistoryMetric(std::nullopt, false), HistoryMetric::rank);
    EXPECT_EQ(initialHistoryMetric(std::nullopt, true), HistoryMetric::volume);
    EXPECT_EQ(initialHistoryMetric(HistoryMetric::difficulty, false), HistoryMetric::difficulty);
    EXPECT_EQ(initialHistoryMetric(HistoryMetric::rank, true), HistoryMetric::volume);
    EXPECT_EQ(metricLabel(HistoryMetric::rank), "Rank");
}

TEST(PhraseHistory, AnIdeasHistoryHasNoRankAndLateLoadsAreDropped)
{
    ThemedWindow window(true, false);
    Loads loads;
    auto *panel = new PhraseHistoryPanel(true, std::nullopt, loads.load(), window.widget());
    panel->setGeometry(0, 0, 800, 480);
    ASSERT_TRUE(window.show(QSize(820, 500)));
    EXPECT_EQ(panel->metric(), HistoryMetric::volume);
    EXPECT_EQ(panel->choice()->tabs().size(), 2);
    panel->setMetric(HistoryMetric::rank);
    EXPECT_EQ(panel->metric(), HistoryMetric::volume);
    ASSERT_EQ(loads.pending.size(), 1);
    EXPECT_EQ(panel->sparkline(), nullptr);

    panel->reload(); // the row changed before the first load came back
    ASSERT_EQ(loads.pending.size(), 2);
    loads.pending[1].finish(Points{{"2026-03-05", std::nullopt, 40, 20}, {"2026-03-06", std::nullopt, 42, 21}});
    spin();
    ASSERT_NE(panel->sparkline(), nullptr);
    ASSERT_NE(panel->sparkline()->chart(), nullptr);
    EXPECT_EQ(panel->sparkline()->chart()->inputs().values, SeriesValues({40.0, 42.0}));
    loads.pending[0].finish(Points{{"2026-01-01", std::nullopt, 1, 1}});
    spin();
    EXPECT_EQ(panel->points()->size(), 2u); // the older load was dropped

    panel->setMetric(HistoryMetric::difficulty);
    EXPECT_EQ(panel->sparkline()->chart()->inputs().values, SeriesValues({20.0, 21.0}));

    // A failed load after points keeps them; a first load that fails says so.
    panel->reload();
    loads.pending[2].finish(std::nullopt);
    spin();
    EXPECT_FALSE(panel->hasFailed());
    ASSERT_NE(panel->sparkline(), nullptr);

    Loads other;
    auto *failing = new PhraseHistoryPanel(false, std::nullopt, other.load(), window.widget());
    EXPECT_EQ(failing->metric(), HistoryMetric::rank);
    EXPECT_EQ(failing->choice()->tabs().size(), 3);
    other.pending[0].finish(std::nullopt);
    spin();
    EXPECT_TRUE(failing->hasFailed());
    EXPECT_EQ(failing->sparkline(), nullptr);
}
