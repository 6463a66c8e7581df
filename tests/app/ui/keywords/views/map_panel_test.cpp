// The map view around the keyword map: the zoom buttons' steps and limits, the merge
// toggle only in the all-markets view, a point's tap selecting and clearing its row, and
// the legend chips filtering by verdict, driven with real clicks in a shown window.
#include "app/keywords/map/keyword_map_model.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/keywords/views/map_panel.h"
#include "app/ui/plots/keyword_map_plot.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::TableHostDouble;
using quorvel::test::ThemedWindow;

namespace {

// Fields not set here, such as the calibration, keep the defaults of VerdictRules.
VerdictRules rules()
{
    VerdictRules r;
    r.lowDemand = 20;
    r.solidDemand = 40;
    r.hardDifficulty = 50;
    r.topRank = 10;
    return r;
}

// The verdict is given by the caller, not worked out here from volume and difficulty, so the two
// can be set independently.
KeywordRow placed(const QString &uid, const QString &phrase, const QString &market, int volume, int difficulty,
                  EStance verdict)
{
    KeywordRow row = keywordRow(uid, phrase, market);
    row.keyword.appId = QStringLiteral("a");
    row.editSearch().day = QStringLiteral("2026-12-30");
    row.builtIn.volume = volume;
    row.builtIn.difficulty = difficulty;
    row.verdict = verdict;
    return row;
}

// The order of the members matters. They are destroyed in reverse, so the window, whose widget is
// the panel's parent, goes before the workspace and the host that the panel points to.
struct Fixture
{
    TableHostDouble host;
    KeywordWorkspace workspace;
    ThemedWindow window{false, false};
    KeywordMapPanel *panel = nullptr;

    // The view is set in two places that must agree: the host's allMarkets flag and the
    // workspace's market, where nullopt means all markets.
    explicit Fixture(bool allMarkets)
    {
        host.allMarkets = allMarkets;
        KeywordTable table;
        table.app.id = QStringLiteral("a");
        table.app.markets = {QStringLiteral("us"), QStringLiteral("gb")};
        // "chess" is the only phrase with rows in two markets, so it is the one that can merge;
        // "clock" and "timer" exist in the us alone.
        table.rows = {placed("a:chess:us", "chess", "us", 70, 20, EStance::target),
                      placed("a:chess:gb", "chess", "gb", 60, 30, EStance::target),
                      placed("a:clock:us", "clock", "us", 30, 80, EStance::hard),
                      placed("a:timer:us", "timer", "us", 50, 60, EStance::push)};
        workspace.applyLoadedKeywords(table);
        workspace.setMarket(allMarkets ? std::nullopt : std::optional<QString>(QStringLiteral("us")));
        // Tests read the panel's model straight after construction, so the table, the market and
        // this recompute have to be in place before the panel is built.
        workspace.recomputeNow();
        KeywordMapPanelInputs inputs;
        inputs.host = &host;
        inputs.workspace = &workspace;
        inputs.rules = [] { return rules(); };
        panel = new KeywordMapPanel(inputs, window.widget());
        panel->setGeometry(0, 0, 900, 600);
    }
};

} // namespace

TEST(KeywordMapPanel, ZoomButtonsStepToTheLimitAndBack)
{
    Fixture f(false);
    ASSERT_TRUE(f.window.show(QSize(900, 600)));
    ASSERT_NE(f.panel->zoomInButton(), nullptr);
    EXPECT_EQ(f.panel->zoomOutButton()->icon(), AppIcon::minus);
    EXPECT_EQ(f.panel->zoomInButton()->icon(), AppIcon::plus);
    // At the whole map there is nothing to zoom out of, so both the minus button and the
    // percentage start disabled.
    EXPECT_FALSE(f.panel->zoomOutButton()->isEnabled());
    EXPECT_FALSE(f.panel->zoomPercentButton()->isEnabled());
    struct Step
    {
        QWidget *button;
        double zoom;
        QString percent;
        bool inEnabled;
    };
    QWidget *in = f.panel->zoomInButton();
    QWidget *out = f.panel->zoomOutButton();
    // A click on plus multiplies the zoom by 1.5 up to the limit of 8: 7.59375 times 1.5 would be
    // about 11.39, so it stops at 8 and plus is disabled. Minus divides by 1.5, and 8 / 1.5 is
    // 16/3, so the way back does not pass through the same values. The percentage is rounded:
    // 3.375 is 337.5 and shows as 338%.
    const Step steps[] = {
        {in, 1.5, "150%", true},       {in, 2.25, "225%", true},    {in, 3.375, "338%", true},
        {in, 5.0625, "506%", true},    {in, 7.59375, "759%", true}, {in, 8, "800%", false},
        {out, 16.0 / 3, "533%", true},
    };
    // All steps run on one panel, each starting from the zoom the one before it left, so their
    // order cannot be changed.
    for (const Step &s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton, {}, s.button->rect().center());
        EXPECT_NEAR(f.panel->viewport().value().zoom, s.zoom, 1e-9) << s.percent.toStdString();
        EXPECT_EQ(f.panel->zoomPercentButton()->text(), s.percent);
        EXPECT_EQ(f.panel->zoomInButton()->isEnabled(), s.inEnabled) << s.percent.toStdString();
        EXPECT_TRUE(f.panel->zoomOutButton()->isEnabled());
    }
    // The percentage goes back to the whole map.
    QTest::mouseClick(f.panel->zoomPercentButton(), Qt::LeftButton, {}, f.panel->zoomPercentButton()->rect().center());
    // A default MapViewportState is the whole map, so the position must be reset along with the
    // zoom.
    EXPECT_EQ(f.panel->viewport().value(), MapViewportState{});
    EXPECT_FALSE(f.panel->zoomOutButton()->isEnabled());
}

TEST(KeywordMapPanel, MergeToggleOnlyInTheAllMarketsViewAndMergedPointsOpen)
{
    {
        // In a one-market view the toggle is not created at all, so callers have to expect a null
        // pointer, not a hidden button.
        Fixture single(false);
        EXPECT_EQ(single.panel->mergeToggle(), nullptr);
    }
    Fixture f(true);
    ASSERT_TRUE(f.window.show(QSize(900, 600)));
    ASSERT_NE(f.panel->mergeToggle(), nullptr);
    // Merged: "chess" is one point over us and gb.
    const std::size_t merged = f.panel->model().points.size();
    int chess = -1;
    // points and sources run in parallel, so one index serves both. A source without a row marks a
    // merged point, which stands for several rows.
    for (std::size_t i = 0; i < f.panel->model().points.size(); ++i)
        if (f.panel->model().points[i].phrase == "chess" && !f.panel->model().sources[i].row)
            chess = int(i);
    // chess stays -1 when no merged point was found, and the assertion stops the test before that
    // is used as an index.
    ASSERT_GE(chess, 0);
    // Picking a merged point opens its phrase into its markets, since there is no single row to
    // select.
    f.panel->pickPoint(chess);
    EXPECT_TRUE(f.panel->expandedPhrases().contains("chess"));
    // The pick has changed the model, so it is read afresh here; the index found above may no
    // longer name the same point.
    EXPECT_GT(f.panel->model().points.size(), merged);
    // The toggle splits every phrase into its markets.
    QTest::mouseClick(f.panel->mergeToggle(), Qt::LeftButton, {}, f.panel->mergeToggle()->rect().center());
    // The fixture never sets merging, so it starts from the workspace's default, which is on. The
    // toggle must write its state to the workspace, not only to the panel.
    EXPECT_FALSE(f.workspace.mapMergeMarkets());
}

TEST(KeywordMapPanel, APointSelectsItsRowAndAgainClears)
{
    Fixture f(false);
    ASSERT_TRUE(f.window.show(QSize(900, 600)));
    int timer = -1;
    for (std::size_t i = 0; i < f.panel->model().points.size(); ++i)
        if (f.panel->model().points[i].phrase == "timer")
            timer = int(i);
    ASSERT_GE(timer, 0);
    f.panel->pickPoint(timer);
    // In the host double only selectRow writes selected, so this value shows what the panel asked
    // for: the row's uid on the first pick, nullopt on the second.
    EXPECT_EQ(f.host.selected, std::optional<QString>("a:timer:us"));
    f.panel->pickPoint(timer);
    EXPECT_EQ(f.host.selected, std::nullopt);
}

TEST(KeywordMapPanel, LegendChipsFilterByVerdictAndTurnTheHiddenViewOff)
{
    Fixture f(false);
    ASSERT_TRUE(f.window.show(QSize(900, 600)));
    ASSERT_FALSE(f.panel->legendChips().isEmpty());
    // Each chip's dot is drawn in its verdicts' colour.
    for (PillButton *chip : f.panel->legendChips()) {
        QWidget *dot = chip->findChild<QWidget *>(QStringLiteral("legendDot"));
        ASSERT_NE(dot, nullptr);
        // The pixel is read from a picture of the whole window, so the dot's centre is first
        // mapped into the window's coordinates.
        const QColor drawn = f.window.grab().pixelColor(dot->mapTo(f.window.widget(), dot->rect().center()));
        // The colour is taken from the chip's object name: the part after the first slash, its
        // last six digits. A name ending in "/ff336699" would give "#336699", with the leading
        // alpha digits dropped.
        const QColor wanted = QColor::fromString(QStringLiteral("#") + chip->objectName().section('/', 1).right(6));
        // The differences of the three channels are added up, which leaves room for slight
        // blending: 10 in each makes 30 and passes, 20 in two of them makes 40 and fails.
        EXPECT_LT(std::abs(drawn.red() - wanted.red()) + std::abs(drawn.green() - wanted.green()) +
                      std::abs(drawn.blue() - wanted.blue()),
                  40)
            << chip->text().toStdString() << " " << drawn.name().toStdString() << " vs " << wanted.name().toStdString();
    }
    // With QUORVEL_SHOT_DIR set, the map as drawn goes there, to be looked at.
    if (qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR"))
        f.window.grab().save(QDir(qEnvironmentVariable("QUORVEL_SHOT_DIR")).filePath(QStringLiteral("map.png")));
    // The hidden view is switched on first, so the check after the click can show that choosing a
    // verdict switches it off.
    KeywordFilters hidden = f.workspace.filters();
    hidden.showHidden = true;
    f.workspace.setFilters(hidden);
    PillButton *chip = f.panel->legendChips().first();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    ASSERT_FALSE(f.workspace.filters().verdicts.empty());
    EXPECT_FALSE(f.workspace.filters().showHidden);
    // A copy, because the second click empties the workspace's own list.
    const std::vector<EStance> filtered = f.workspace.filters().verdicts;
    // The chip of the filter shows as active after the rebuild; its tap clears the filter.
    f.workspace.recomputeNow();
    f.panel->refresh();
    // The chip is looked up again by its selected state, because the pointer taken before the
    // refresh may belong to a chip that was replaced.
    PillButton *active = nullptr;
    for (PillButton *c : f.panel->legendChips())
        if (c->isSelected())
            active = c;
    ASSERT_NE(active, nullptr);
    QTest::mouseClick(active, Qt::LeftButton, {}, active->rect().center());
    EXPECT_TRUE(f.workspace.filters().verdicts.empty());
    EXPECT_FALSE(filtered.empty());
}

TEST(KeywordMapPanel, TheModelAndThePlotShareOneLayerType)
{
    // Both headers in one place: the model's layers go to the plot as they are.
    KeywordMapModel model;
    // A layer is set explicitly so that the last check shows it was carried over from the model's
    // point.
    KeywordMapPoint point;
    point.layer = MapLayer::aside;
    model.points.push_back(point);
    // Every point needs a source at the same index, so an empty one is added to keep the two lists
    // equally long.
    model.sources.push_back({});
    // The conversion takes a widget; one that is never shown is enough here.
    QWidget look;
    const KeywordMapPlot plot = keywordMapPlotOf(model, &look);
    ASSERT_EQ(plot.points.size(), 1);
    EXPECT_EQ(plot.points.first().layer, MapLayer::aside);
}
