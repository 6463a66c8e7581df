// The place-by-day panel of the charts tab offscreen over the real container: its place in
// the page (never for an idea), its lines and scale, the entries never in the chart and the
// message with its "Show" when no line has a place. Real QTest input.
#include "tests/app/ui/charts/charts_world.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/charts/chart_series_colours.h"
#include "app/ui/charts/charts_page.h"
#include "app/ui/charts/place_by_day_panel.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/plots/rank_history_chart.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the charts page over real services and checks the place-by-day panel through what its chart
// was given to plot and the texts around it. Each screen test stores its readings first, then
// opens workspace, controller and page through the fixture, selects a chart and polls until the
// panel has caught up. Days are counted back from the world's today, which is the last of the
// thirty plotted, so a reading `back` days old is found at index 29 − back.
const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
const ChartRef usPaid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};

ChartDayLine lineOf(std::vector<std::optional<int>> places)
{
    return {QStringLiteral("l"), 0, std::move(places), std::vector<bool>(places.size(), true)};
}

// Maps a widget's rectangle into the page's coordinates, so that widgets with different parents
// can be compared by position.
QRect inPage(const QWidget *widget, const QWidget *page)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

struct DayPanelScreen : ::testing::Test
{
    // Builds the page in the order of its dependencies: the workspace, the controller over it,
    // then the page that refers to both. The fixture keeps ownership, so the returned pointer is
    // good only until `page` is reset or replaced.
    ChartsPage *showPage(const TrackedApp &app, int width = 1200)
    {
        workspace = world.openWorkspace(app);
        charts = world.openCharts(workspace);
        page = std::make_unique<ChartsPage>(*workspace, charts);
        page->resize(width, 900);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        EXPECT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            return page->placesList() != nullptr;
        }));
        return page.get();
    }

    // Waits until the panel exists, the day series is loaded and the plot holds exactly this many
    // lines. The order of the conditions matters, as the panel is null before it is built. A
    // timeout comes back as false for the caller to assert.
    bool waitForLines(size_t lines)
    {
        return spinUntil([&] {
            world.deliverAnnouncements();
            return page->dayPanel() && !charts->daySeries.value().days.isEmpty() &&
                page->dayPanel()->chart()->plot()->inputs().series.size() == qsizetype(lines);
        });
    }

    // The order of these members is the reverse of their destruction: the page goes first, while
    // the workspace and controller it uses, and the world beneath them, are still alive.
    ChartsWorld world;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<ChartsController> charts;
    std::unique_ptr<ChartsPage> page;
};

} // namespace

TEST(DayChartScale, EndsAtTheFirstStepHoldingTheLargestPlace)
{
    struct Case
    {
        std::vector<std::optional<int>> places;
        int end;
    };
    // The scale ends at a step, not at the place itself: 10 still fits the step of 10, 11 needs 25
    // and 51 needs 100. Without any place it stays at 10, and it stops at 200, so a place of 230
    // lies beyond its end.
    for (const Case &c : {Case{{}, 10}, Case{{std::nullopt}, 10}, Case{{1, 10}, 10}, Case{{11}, 25}, Case{{3, 51}, 100},
                          Case{{200}, 200}, Case{{230}, 200}})
        EXPECT_EQ(dayChartScaleEnd({lineOf(c.places)}), c.end) << c.end;
    EXPECT_EQ(dayChartScaleEnd({lineOf({4}), lineOf({26})}), 50) << "the largest of every line";
}

TEST_F(DayPanelScreen, AnAppDrawsItsLineUnderThePlacesAndListsTheRivalNeverInTheChart)
{
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
    world.follow(QStringLiteral("a1"), QStringLiteral("r"));
    // Two readings with a gap between them: second place two days ago, first place today, nothing
    // for yesterday.
    world.storeReading(usFree, 2, {"x", "own"});
    world.storeReading(usFree, 0, {"own", "x"});
    ChartsPage *shown = showPage(app);
    charts->selectChart(usFree);
    ASSERT_TRUE(waitForLines(1));
    PlaceByDayPanel *panel = shown->dayPanel();
    EXPECT_GT(inPage(panel, shown).top(), inPage(shown->placesList(), shown).bottom());
    EXPECT_EQ(panel->chart()->height(), PlaceByDayPanel::chartHeight);

    const RankHistoryInputs &inputs = panel->chart()->plot()->inputs();
    ASSERT_EQ(inputs.dayLabels.size(), 30);
    EXPECT_EQ(inputs.dayLabels.last(), QString::number(QDate::fromString(world.today(), Qt::ISODate).day()));
    // The largest place plotted is 2, which the smallest step already holds.
    EXPECT_EQ(inputs.maxRank, 10);
    const RankHistorySeries &own = inputs.series.front();
    EXPECT_EQ(own.colour, chartSeriesColour(paletteOf(panel), 0));
    EXPECT_EQ(own.colour, paletteOf(panel).colour(PaletteRole::target));
    EXPECT_EQ(own.ranks.last(), 1);
    // Index 29 is today, so 27 is two days ago and 28 the day without a reading.
    EXPECT_EQ(own.ranks[27], 2);
    EXPECT_FALSE(own.present[28]) << "yesterday was not read";

    const auto &days = texts::currentTranslations().charts().days();
    EXPECT_EQ(panel->leadLine()->text(), days.leadRivals());
    ASSERT_TRUE(panel->picker());
    EXPECT_TRUE(panel->picker()->label().contains(texts::currentTranslations().charts().kinds().free()));
    ASSERT_TRUE(panel->marketLabel());
    EXPECT_EQ(panel->marketLabel()->code(), QStringLiteral("us"));
    // No stored ranking contains r, so it gets no line and is listed by the name `follow` gives it
    // by default.
    EXPECT_EQ(panel->neverText(), days.never() + QStringLiteral(" Rival r"));
    EXPECT_EQ(panel->noLineMessage(), nullptr);
}

TEST_F(DayPanelScreen, AnIdeaHasNoDayPanelInEitherWidth)
{
    const TrackedApp idea =
        world.addApp(QStringLiteral("i1"), {QStringLiteral("6000")}, {QStringLiteral("us")}, EAppKind::idea);
    world.storeReading(usFree, 0, {"x", "own"});
    for (int width : {1200, 900}) {
        ChartsPage *shown = showPage(idea, width);
        EXPECT_EQ(shown->dayPanel(), nullptr) << width;
        // Searching the whole widget tree shows that no panel was built at all, rather than one
        // built and kept hidden.
        EXPECT_EQ(shown->findChild<PlaceByDayPanel *>(), nullptr) << width;
        // The page refers to the workspace, so it has to go before the next round replaces that.
        page.reset();
    }
}

TEST_F(DayPanelScreen, WithNoLineItSaysWhereTheAppWasAndShowSelectsThatChart)
{
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
    // The app is missing from the free chart, so selecting it leaves no line to draw. Its only
    // place is in the paid chart, fourth in the reading of seven days ago; today's paid reading no
    // longer has it.
    world.storeReading(usFree, 0, {"x", "y"});
    world.storeReading(usPaid, 7, {"p", "q", "r", "own"});
    world.storeReading(usPaid, 0, {"p"});
    ChartsPage *shown = showPage(app);
    charts->selectChart(usFree);
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return shown->dayPanel() && shown->dayPanel()->noLineMessage() && charts->selectedChart.value() == usFree;
    }));
    NoLineMessage *message = shown->dayPanel()->noLineMessage();
    const auto &translations = texts::currentTranslations();
    EXPECT_EQ(message->title(), translations.charts().days().nobodyApp());
    const QString paidLabel = chartGroupLabel(EStore::appStore, chartGroupKeyOf(usPaid));
    EXPECT_EQ(message->detail(), translations.charts().days().elsewhereWas({paidLabel, QStringLiteral("4")}));
    EXPECT_EQ(shown->dayPanel()->neverText(), translations.charts().days().never() + QLatin1Char(' ') + app.name);
    ASSERT_TRUE(message->showButton());
    // The message can exist before its button is shown, and the click is meant for a button the
    // user sees.
    ASSERT_TRUE(spinUntil([&] { return message->showButton()->isVisible(); }));
    QTest::mouseClick(message->showButton(), Qt::LeftButton);
    EXPECT_EQ(charts->selectedChart.value(), usPaid);
    ASSERT_TRUE(waitForLines(1));
    // Seven days before today is index 29 − 7 = 22, where the old fourth place must appear.
    EXPECT_EQ(shown->dayPanel()->chart()->plot()->inputs().series.front().ranks[22], 4);
}

TEST_F(DayPanelScreen, ANameOfTenThousandCharactersIsCutAndNeverWidensThePanel)
{
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
    // Without a name of its own the rival is called "Rival " plus this id, so the long text ends
    // up in the panel's list of names.
    const QString longId = QString(10000, QLatin1Char('W')) + QStringLiteral(" & <b>x</b>");
    world.follow(QStringLiteral("a1"), longId);
    world.storeReading(usFree, 0, {"own", "x"});
    ChartsPage *shown = showPage(app, 1100);
    charts->selectChart(usFree);
    ASSERT_TRUE(waitForLines(1));
    ASSERT_TRUE(spinUntil([&] { return shown->dayPanel()->neverList() != nullptr; }));
    const QString never = shown->dayPanel()->neverText();
    EXPECT_TRUE(never.startsWith(texts::currentTranslations().charts().days().never() + QStringLiteral(" Rival WWW")));
    // The text itself is shortened, not just clipped when painted.
    EXPECT_LT(never.size(), 200) << "cut";
    // A name counted in the minimum width would force the page's layout wider than its window, so
    // the hint is checked as well as the present width.
    EXPECT_LT(shown->dayPanel()->minimumSizeHint().width(), 600);
    EXPECT_LE(shown->dayPanel()->width(), shown->width());
}
