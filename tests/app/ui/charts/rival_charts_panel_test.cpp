// "Against competitors" offscreen over the real container and a real database file: the
// table's lines and cells, a chart line's press, the competitor columns paged in a narrow
// table, the groups of all markets opened by a press, competitors of other categories set
// apart, and the notes without competitors or without standings. Real QTest input.
#include "tests/app/ui/charts/charts_world.h"

#include "app/core/db/rivals_store.h"
#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/rivals/rival_charts_state.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/rivals/no_rivals_note.h"
#include "tests/support/await_task.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Table = RivalChartsTable;

// Drives the competitors table through its public geometry and reads the result back from its
// lines and cells. A test stores readings, opens the panel through the fixture, which waits until
// loading is over, and then clicks at the rectangles the table reports. In each line cell 0
// belongs to the app itself and the competitors follow from cell 1, in the order of the table's
// columns. A press can change the table's lines, so tests poll and look lines up again instead of
// keeping indexes or references across it.
const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
const ChartRef usPaid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};
const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};
const ChartRef frFree{QStringLiteral("fr"), QStringLiteral("6000"), EChartKind::free};

struct AgainstCompetitors : ::testing::Test
{
    // Puts the app into one category and three markets, with rivals r1 to rN, which `follow` names
    // "Rival r1" and so on. Zero rivals is a valid case and leads to the note in place of the
    // table.
    TrackedApp addApp(int rivals)
    {
        const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")},
                                            {QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("fr")});
        for (int i = 1; i <= rivals; ++i)
            world.follow(app.id, QStringLiteral("r%1").arg(i));
        return app;
    }

    // Opens workspace, state and panel in that order, each needing the one before. The state's
    // waits run on the world's manual clock, and chart presses are recorded in `pressed`. An
    // earlier panel must be reset before a second call, because the call replaces the workspace
    // and state that panel refers to. The options are consumed, so a caller builds them afresh
    // each time.
    RivalChartsPanel *open(const TrackedApp &app, int width, RivalChartsPanel::Options options = {})
    {
        workspace = world.openWorkspace(app);
        RivalChartsServices services = rivalChartsServicesOf(*world.container);
        services.clock = world.waits.get();
        state = std::make_shared<RivalChartsState>(workspace, std::move(services));
        options.onSelectChart = [this](const ChartRef &chart) { pressed.push_back(chart); };
        panel = std::make_unique<RivalChartsPanel>(*workspace, *state, std::move(options));
        panel->resize(width, 900);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // Ready means the standings have arrived, loading has ended, the strip is gone and one of
        // the three possible bodies exists: table, note or empty note. These are EXPECTs because a
        // gtest ASSERT cannot be used in a function that returns a value, so callers assert the
        // body they need themselves.
        EXPECT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            return state->rivalChartStandings.value() && !state->isLoading() && !panel->loadingStrip() &&
                (panel->table() || panel->noRivalsNote() || panel->emptyNote());
        }));
        return panel.get();
    }

    // The first line of the kind whose label is the text.
    int lineOf(Table::LineKind kind, const QString &label) const
    {
        const auto &lines = panel->table()->lines();
        // The label is matched by containment, so a group reading "category · kind" is found by
        // either part, and an empty label finds the first line of the kind. The result is -1 when
        // there is none, which callers must rule out before using it as an index.
        for (int i = 0; i < int(lines.size()); ++i)
            if (lines[size_t(i)].kind == kind && lines[size_t(i)].label.contains(label))
                return i;
        return -1;
    }

    // Members are destroyed from the last to the first, so the panel goes before the state and
    // workspace it holds by reference.
    ChartsWorld world;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<RivalChartsState> state;
    std::unique_ptr<RivalChartsPanel> panel;
    std::vector<ChartRef> pressed;
};

} // namespace

TEST_F(AgainstCompetitors, AChartLineShowsEachPlaceMarksTheCompetitorInFrontAndSelectsOnAPress)
{
    const TrackedApp app = addApp(2);
    // The app moves from third place yesterday to second today, hence "#2" with "▲1". r1 is first
    // today and therefore in front, while r2 is in neither reading.
    world.storeReading(usFree, 1, {"x", "r1", "own"});
    world.storeReading(usFree, 0, {"r1", "own", "x"});
    world.storeReading(usPaid, 0, {"own"});
    world.storeCards(QStringLiteral("us"), {"own", "r1", "r2"});
    RivalChartsPanel *shown = open(app, 900);
    ASSERT_TRUE(shown->table());
    const auto &kinds = texts::currentTranslations().charts().kinds();
    const int free = lineOf(Table::LineKind::chart, kinds.free());
    // Guards the cast below: -1 turned into a size_t would index far outside the lines.
    ASSERT_GE(free, 0);
    const Table::Line &line = shown->table()->lines()[size_t(free)];
    ASSERT_EQ(line.cells.size(), 3u);
    EXPECT_EQ(line.cells[0].text, QStringLiteral("#2"));
    EXPECT_TRUE(line.cells[0].own);
    EXPECT_EQ(line.cells[0].second, QStringLiteral("▲1"));
    EXPECT_EQ(line.cells[1].text, QStringLiteral("#1"));
    EXPECT_TRUE(line.cells[1].inFront);
    // r2 stands in the chart's readings without a place.
    EXPECT_EQ(line.cells[2].text, QStringLiteral("–"));
    EXPECT_TRUE(line.cells[2].mutedValue);
    // In the paid chart r1 stands without a place: "–", not in front.
    const Table::Line &paid = shown->table()->lines()[size_t(lineOf(Table::LineKind::chart, kinds.paid()))];
    EXPECT_EQ(paid.cells[1].text, QStringLiteral("–"));
    EXPECT_FALSE(paid.cells[1].inFront);
    // The card rows: every app named in the market, ten ratings each.
    const int ratings = lineOf(Table::LineKind::summary, texts::currentTranslations().charts().rivals().ratings());
    ASSERT_GE(ratings, 0);
    EXPECT_EQ(shown->table()->lines()[size_t(ratings)].cells[1].text, QStringLiteral("10"));

    QTest::mouseClick(shown->table(), Qt::LeftButton, {}, shown->table()->lineRect(free).center());
    EXPECT_EQ(pressed, std::vector<ChartRef>{usFree});
    // The own column's head orders the lines by its places: paid (#1) before free (#2).
    QTest::mouseClick(shown->table(), Qt::LeftButton, {}, shown->table()->cellRect(0, 0).center());
    // The sort column is kept as the store id, and "own" is the one `addApp` gives the app by
    // default.
    EXPECT_EQ(state->sortColumn.value(), QStringLiteral("own"));
    ASSERT_TRUE(spinUntil([&] {
        return shown->table() &&
            lineOf(Table::LineKind::chart, kinds.paid()) < lineOf(Table::LineKind::chart, kinds.free());
    }));
}

TEST_F(AgainstCompetitors, FiveCompetitorsArePagedInANarrowTable)
{
    const TrackedApp app = addApp(5);
    // All five competitors have a place in the chart and are of the app's category, so each one
    // claims a column.
    world.storeReading(usFree, 0, {"r1", "r2", "r3", "r4", "r5", "own"});
    RivalChartsPanel *shown = open(app, 500);
    ASSERT_TRUE(shown->table());
    // 500 − 36 − 128 − 62 = 274: four columns would fit alone, three beside the pager.
    ASSERT_TRUE(spinUntil([&] { return shown->table()->width() == 500; })) << shown->table()->width();
    RivalColumnWindow window = shown->table()->window();
    // Three of the five columns are shown, beginning with the first, and the pager is on.
    EXPECT_EQ(window, (RivalColumnWindow{3, 0, true}));
    QTest::mouseClick(shown->table(), Qt::LeftButton, {}, shown->table()->nextRect().center());
    window = shown->table()->window();
    // With five competitors and three columns the last page can begin at 5 − 3 = 2 at the latest,
    // so it shows the third to fifth and no empty column. Cell 0 is the app's own, hence the + 1
    // below: cell 3 of the head belongs to column 2.
    EXPECT_EQ(window.first, 2) << "kept within range";
    // The first head of the page names the third competitor.
    EXPECT_TRUE(shown->table()->lines().front().cells[size_t(window.first + 1)].text.startsWith(
        shown->table()->columns()[2].card.name));
    QTest::mouseClick(shown->table(), Qt::LeftButton, {}, shown->table()->backRect().center());
    EXPECT_EQ(shown->table()->window().first, 0);
}

TEST_F(AgainstCompetitors, AllMarketsGroupTheChartsAndAPressOpensAGroupWithItsQuietMarkets)
{
    const TrackedApp app = addApp(1);
    // The app is second in the US, behind r1, first in Germany, where r1 has no place, and without
    // a place in France. The group therefore shows its best place, #1, and counts two placed
    // markets of three.
    world.storeReading(usFree, 0, {"r1", "own"});
    world.storeReading(deFree, 0, {"own"});
    world.storeReading(frFree, 0, {"x"}); // the app stands there unplaced: quiet
    RivalChartsPanel *shown = open(app, 900);
    shown->setAllMarkets(true);
    const auto &translations = texts::currentTranslations();
    ASSERT_TRUE(spinUntil(
        [&] { return shown->table() && lineOf(Table::LineKind::group, translations.charts().kinds().free()) >= 0; }));
    const int group = lineOf(Table::LineKind::group, translations.charts().kinds().free());
    const Table::Line &line = shown->table()->lines()[size_t(group)];
    EXPECT_FALSE(line.open);
    EXPECT_EQ(line.cells[0].text, QStringLiteral("#1"));
    EXPECT_EQ(line.cells[0].second, translations.charts().standings().ofTotal({2, 3}));
    EXPECT_FALSE(line.cells[1].inFront) << "in front in one country, behind in one";
    // A closed group hides its quiet markets entirely; the table has no line for them yet.
    EXPECT_EQ(lineOf(Table::LineKind::quiet, QString()), -1);
    QTest::mouseClick(shown->table(), Qt::LeftButton, {}, shown->table()->lineRect(group).center());
    // Opening the group changes the lines, so the quiet line is searched for afresh and the
    // reference taken above is not used again.
    ASSERT_TRUE(spinUntil([&] { return shown->table() && lineOf(Table::LineKind::quiet, QString()) >= 0; }));
    const int quiet = lineOf(Table::LineKind::quiet, QString());
    EXPECT_TRUE(shown->table()->lines()[size_t(quiet)].label.contains(QStringLiteral("FR")));
    // The US line comes directly under the group although the app stands higher in Germany, #1
    // against #2.
    EXPECT_EQ(shown->table()->lines()[size_t(group + 1)].chart, usFree);
    EXPECT_EQ(shown->table()->lines()[size_t(group + 1)].indent, Table::groupIndent);
}

TEST_F(AgainstCompetitors, ACompetitorOfAnotherCategoryIsSetApartAndKeepsABlankColumnOnlyWithAWidth)
{
    const TrackedApp app = addApp(2);
    // r2 is moved to 6017 while the app stays in 6000, so the two share no category.
    awaitTask(world.container->resolve<RivalsStore>().setRivalCategories(app.id, QStringLiteral("r2"),
                                                                         {QStringLiteral("6017")}));
    world.storeReading(usFree, 0, {"r1", "own"});
    struct Case
    {
        std::optional<int> labelWidth;
        size_t columns;
    };
    // With no label width given r2 gets no column, leaving r1 alone. With a width of 236 its
    // column stays, so there are two. In both cases r2 is also named in the text set apart.
    for (const Case &c : {Case{std::nullopt, 1}, Case{236, 2}}) {
        RivalChartsPanel::Options options;
        options.labelColumnWidth = c.labelWidth;
        RivalChartsPanel *shown = open(app, 900, std::move(options));
        ASSERT_TRUE(shown->table());
        EXPECT_EQ(shown->table()->columns().size(), c.columns);
        ASSERT_EQ(shown->table()->apart().size(), 1u);
        EXPECT_TRUE(shown->table()->apartText().startsWith(texts::currentTranslations().charts().rivals().apart()));
        EXPECT_TRUE(shown->table()->apartText().contains(QStringLiteral("Rival r2 · ")));
        if (c.columns == 2)
            EXPECT_TRUE(shown->table()->lines()[1].cells[2].blank);
        // The next round's `open` replaces the state, which this panel still refers to.
        panel.reset();
    }
}

TEST_F(AgainstCompetitors, WithoutCompetitorsTheNoteAndWithoutStandingsTheWayToTheSources)
{
    const TrackedApp lonely = addApp(0);
    world.storeReading(usFree, 0, {"own"});
    EXPECT_TRUE(open(lonely, 900)->noRivalsNote());
    panel.reset();

    // A second app under another store id and in category 6017. The only stored reading is of a
    // 6000 chart, so there is a competitor but nothing to compare.
    const TrackedApp other = world.addApp(QStringLiteral("a2"), {QStringLiteral("6017")}, {QStringLiteral("us")},
                                          EAppKind::mine, QStringLiteral("other"));
    world.follow(other.id, QStringLiteral("r1"));
    int opened = 0;
    RivalChartsPanel::Options options;
    // The counter is captured by reference, so the action may be pressed only while this test body
    // runs.
    options.openSources = [&] { ++opened; };
    RivalChartsPanel *shown = open(other, 900, std::move(options));
    ASSERT_TRUE(shown->emptyNote());
    // Nothing reads the App Store's charts here.
    EXPECT_EQ(shown->emptyNote()->text(), texts::currentTranslations().charts().emptyNoModule());
    ASSERT_TRUE(shown->emptyAction());
    QTest::mouseClick(shown->emptyAction(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST_F(AgainstCompetitors, TheLabelCellTakesTheWidthTheAppCellsLeave)
{
    // Two categories in every market: each group row reads "category · kind".
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000"), QStringLiteral("6007")},
                                        {QStringLiteral("us"), QStringLiteral("de")});
    world.follow(app.id, QStringLiteral("r1"));
    const ChartRef productivity{QStringLiteral("us"), QStringLiteral("6007"), EChartKind::grossing};
    world.storeReading(usFree, 0, {"r1", "own"});
    // The app and r1 swap places between the two categories, so both charts have standings and the
    // groups need the category in their labels to be told apart.
    world.storeReading(productivity, 0, {"own", "r1"});
    RivalChartsPanel *shown = open(app, 900);
    shown->setAllMarkets(true);
    // The category alone is enough to find the group, since the search matches part of a label and
    // only one reading is of 6007.
    const QString label = chartCategoryLabel(EStore::appStore, QStringLiteral("6007"), texts::currentTranslations());
    ASSERT_TRUE(spinUntil([&] { return shown->table() && lineOf(Table::LineKind::group, label) >= 0; }));
    // The table may exist before the layout has given it the panel's full width, and all the sums
    // below start from 900.
    ASSERT_TRUE(spinUntil([&] { return shown->table()->width() == 900; }));
    Table *table = shown->table();
    const int group = lineOf(Table::LineKind::group, label);
    // The app cells stand at the right edge; the label has all the room before them.
    EXPECT_EQ(table->cellRect(group, 1).right() + 1, 900 - Table::sidePadding);
    // Two app cells, the app's and r1's, and the padding on both sides are taken off; the rest
    // belongs to the label.
    EXPECT_EQ(table->labelWidth(), 900 - 2 * Table::sidePadding - 2 * rivalColumnWidth);
    // The label is drawn past the narrowest label column, up to the app cells.
    const QImage image = table->grab().toImage();
    const QRect row = table->lineRect(group);
    // The ground colour is sampled from the same row, near the left edge and before the label
    // begins, so any other colour further right counts as ink.
    const QRgb ground = image.pixel(2, row.center().y());
    const int from = Table::sidePadding + Table::defaultLabelWidth;
    bool inked = false;
    // Scans from where a label of the default width would end up to the first app cell, staying 4
    // pixels clear of the row's top and bottom so that its edges are not taken for text. Both
    // loops stop at the first inked pixel, which keeps a later blank one from overwriting the
    // result.
    for (int x = from; x < table->cellRect(group, 0).left() && !inked; ++x)
        for (int y = row.top() + 4; y < row.bottom() - 4 && !inked; ++y)
            inked = image.pixel(x, y) != ground;
    EXPECT_TRUE(inked) << "nothing drawn from x " << from << ": the label was cut at the narrow column";
    // Ink past the narrow column does not prove the text complete, so every label drawn is also
    // compared with its full text.
    for (const DrawnLabel &drawn : table->drawnLabels())
        EXPECT_TRUE(showsWholeText(drawn.lines, drawn.text)) << drawn.text.toStdString();
}
