// The map's difficulty bar per market: in the all-markets map each point is judged by its
// own market's bar and the markets' bars are drawn as a band; a one-market map draws that
// market's bar alone.
#include "app/keywords/table/keyword_workspace.h"
#include "app/keywords/views/map_difficulty_bars.h"
#include "app/ui/keywords/views/map_panel.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::TableHostDouble;
using quorvel::test::ThemedWindow;

namespace {

VerdictRules barRules()
{
    VerdictRules r;
    r.lowDemand = 20;
    r.solidDemand = 40;
    r.hardDifficulty = 50;
    r.topRank = 10;
    r.calibration.reachNear = 0.5;
    r.calibration.difficultyLogTop = 6.5;
    return r;
}

KeywordRow rowAt(const QString &market, int volume, int difficulty)
{
    KeywordRow row = keywordRow(QStringLiteral("a:chess:") + market, QStringLiteral("chess"), market);
    row.keyword.appId = QStringLiteral("a");
    row.editSearch().day = QStringLiteral("2026-12-30");
    row.builtIn.volume = volume;
    row.builtIn.difficulty = difficulty;
    row.verdict = EStance::target;
    return row;
}

} // namespace

TEST(KeywordMapPanel, EachPointIsJudgedByItsOwnMarketsBar)
{
    // The app is large in the us (its bar rises above the hard 50) and unknown in gb.
    KeywordTable table;
    table.app.id = QStringLiteral("a");
    table.app.markets = {QStringLiteral("us"), QStringLiteral("gb")};
    table.ownSizes = {{QStringLiteral("us"), 100'000}};
    table.rows = {rowAt("us", 70, 70), rowAt("gb", 70, 70)};
    const int usBar = marketDifficultyBar(table, QStringLiteral("us"), barRules());
    ASSERT_GT(usBar, 70); // the us row lies inside its market's zone
    const int mergedBar = int(std::round((usBar + 50) / 2.0));
    ASSERT_LT(mergedBar, 70);

    struct Case
    {
        const char *what;
        bool allMarkets;
        bool merge;
        QString market; // the market shown, or the page's market in the all-markets view
        double reach;
        QList<double> others;
        std::map<QString, bool> inZone; // by label
    };
    const Case cases[] = {
        {"every market apart", true, false, "us", double(usBar), {50}, {{"chess · US", true}, {"chess · GB", false}}},
        {"every market apart, gb chosen",
         true,
         false,
         "gb",
         50,
         {double(usBar)},
         {{"chess · US", true}, {"chess · GB", false}}},
        {"merged: the mean of the markets' bars", true, true, "us", double(usBar), {50}, {{"chess", false}}},
        {"the us alone", false, false, "us", double(usBar), {}, {{"chess", true}}},
        {"gb alone: the hard bar", false, false, "gb", 50, {}, {{"chess", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableHostDouble host;
        host.allMarkets = c.allMarkets;
        KeywordWorkspace workspace;
        workspace.applyLoadedKeywords(table);
        workspace.setMarket(c.allMarkets ? std::nullopt : std::optional<QString>(c.market));
        workspace.setMapMergeMarkets(c.merge);
        workspace.recomputeNow();
        ThemedWindow window(false, false);
        KeywordMapPanelInputs inputs;
        inputs.host = &host;
        inputs.workspace = &workspace;
        inputs.rules = [] { return barRules(); };
        inputs.currentMarket = [market = c.market] { return market; };
        auto *panel = new KeywordMapPanel(inputs, window.widget());
        panel->setGeometry(0, 0, 900, 600);
        ASSERT_NE(panel->map(), nullptr);
        const KeywordMapPlot &plot = panel->map()->plot();
        EXPECT_EQ(plot.reach, c.reach);
        EXPECT_EQ(plot.otherReaches, c.others);
        std::map<QString, bool> inZone;
        for (const MapPoint &point : plot.points)
            inZone[point.label] = point.inTargetZone;
        EXPECT_EQ(inZone, c.inZone);
        // A band of bars names its two ends; the pointer shows a point's own bar.
        for (const MapPoint &point : plot.points)
            EXPECT_EQ(point.ownReach.has_value(), !c.others.isEmpty()) << point.label.toStdString();
        EXPECT_EQ(plot.reachLabelText.contains(QString::number(usBar)), c.reach == usBar || !c.others.isEmpty());
    }
}
