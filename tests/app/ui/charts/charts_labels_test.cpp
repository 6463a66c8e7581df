// Every label of the charts tab read at 1280 and 940 wide, in English and in Russian:
// the list of places of one market, the groups and the grid of all markets, the place by
// day, "Against competitors" and the board. Each is drawn whole, or cut with its whole
// text in its hint; the day chart's level of days out fits left of the chart.
#include "tests/app/ui/charts/charts_window.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_groups_view.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/ui/plots/plot_label.h"
#include "app/ui/plots/rank_history_painter.h"
#include "tests/app/ui/charts/label_probes.h"
#include "tests/support/await_task.h"

#include <QScrollArea>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The charts span two markets and two category numbers, so groups and grid have several lines and
// columns to label. One test walks language, width and view, opens a window for each mix and
// gathers the labels that fail into one list. The other measures a single axis label without a
// window. Both switch the language for the whole program and put English back at the end.
const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6007"), EChartKind::free};
const ChartRef usGrossing{QStringLiteral("us"), QStringLiteral("6007"), EChartKind::grossing};
const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6007"), EChartKind::free};
const ChartRef usBusiness{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};

// The list shows one market; groups and grid are used with all markets on.
enum class View { list, groups, grid };

// The data is stocked by the test once, before its loop, while the window is opened anew for each
// case.
struct ChartsLabels : ChartsTabWindow
{
    // Two categories, two markets; the app and two competitors in each chart, read twice.
    void stock()
    {
        app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6007"), QStringLiteral("6000")},
                           {QStringLiteral("us"), QStringLiteral("de")});
        // Followed by the same ids that the readings use, so both have places to show against the
        // app's own.
        world.follow(app.id, QStringLiteral("r1"));
        world.follow(app.id, QStringLiteral("r2"));
        // From yesterday to today own climbs from #3 to #1, r1 slips from #1 to #2, r2 drops out
        // and y enters at #4, so the labels cover a rise, a fall, an entry and an exit.
        for (const ChartRef &chart : {usFree, usGrossing, deFree, usBusiness}) {
            world.storeReading(chart, 1, {"r1", "x", "own", "r2"});
            world.storeReading(chart, 0, {"own", "r1", "x", "y"});
        }
        for (const QString &market : {QStringLiteral("us"), QStringLiteral("de")})
            world.storeNamedCards(market,
                                  {namedCard("own", QStringLiteral("Budget Buddy: money and bills")),
                                   namedCard("r1", QStringLiteral("Spendee – budget planner")),
                                   namedCard("r2", QStringLiteral("Money Manager Expense & Budget")),
                                   namedCard("x", QStringLiteral("Notes")), namedCard("y", QStringLiteral("Planner"))});
    }

    // Returns the labels that are cut without their whole text in a hint, each marked with the
    // case and part; an empty list means success. Ordinary labels are found through the window,
    // while parts that paint their own text report what they drew, which is why each needs a grab
    // before it is read.
    QStringList cutOnScreen(const QString &where)
    {
        window->grab(); // every part painted
        QStringList cut = cutLabels(window->widget(), where);
        const auto painted = [&](const std::vector<DrawnLabel> &drawn, const QString &part) {
            // A part that drew nothing would be read as whole.
            EXPECT_FALSE(drawn.empty()) << (where + part).toStdString();
            cut << cutLabels(drawn, where + part);
        };
        // Further down the scrolled column: brought into view as a user scrolls to it.
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("chartsPlacesScroll"));
        // The scroll area and the competitors' table must exist by now: the caller waits for the
        // table to be visible.
        scroll->ensureWidgetVisible(page->rivalsPanel()->table(), 0, 0);
        window->grab();
        painted(page->rivalsPanel()->table()->drawnLabels(), QStringLiteral(" against competitors"));
        cut << cutLabels(window->widget(), where);
        // In the narrow layout the board sits under the places in the same column, so it has to be
        // scrolled to and painted before it can be read.
        if (!page->isWideLayout()) {
            scroll->ensureWidgetVisible(page->boardPanel(), 0, 0);
            window->grab();
            cut << cutLabels(window->widget(), where);
        }
        // Which of the two views exists depends on the case, so each is read only if it is there.
        if (const ChartPlacesList *list = page->placesList())
            painted(list->drawnLabels(), QStringLiteral(" places"));
        if (const ChartGroupsView *groups = page->groupsView())
            painted(groups->drawnLabels(), QStringLiteral(" groups"));
        int rows = 0;
        // Rows scrolled out of sight are skipped, since they have painted nothing to read. The
        // count afterwards makes sure that the board was not skipped altogether.
        for (const ChartBoardRow *row : window->widget()->findChildren<ChartBoardRow *>())
            if (row->isVisibleTo(window->widget()) && !row->visibleRegion().isEmpty()) {
                ++rows;
                painted(row->drawnLabels(), QStringLiteral(" board"));
            }
        EXPECT_GT(rows, 0) << where.toStdString();
        return cut;
    }
};

} // namespace

TEST_F(ChartsLabels, EveryLabelOfEachViewIsWholeOrWholeInItsHint)
{
    stock();
    struct Case
    {
        texts::AppLocale language;
        int width;
        View view;
    };
    std::vector<Case> cases;
    // Two languages, two widths and three views give twelve cases.
    for (const texts::AppLocale language : {texts::AppLocale::en, texts::AppLocale::ru})
        for (const int width : {1280, 940})
            for (const View view : {View::list, View::groups, View::grid})
                cases.push_back({language, width, view});
    // Failures are collected over the whole run, so one run names the cut labels of every case.
    QStringList cut;
    for (const Case &c : cases) {
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(c.language));
        // Set before show opens the window, as the language is, so the page starts out in the
        // right state.
        allMarkets = c.view != View::list;
        const QString where = QStringLiteral("%1 %2 %3")
                                  .arg(c.language == texts::AppLocale::ru ? QStringLiteral("ru") : QStringLiteral("en"))
                                  .arg(c.width)
                                  .arg(c.view == View::list         ? QStringLiteral("list")
                                           : c.view == View::groups ? QStringLiteral("groups")
                                                                    : QStringLiteral("grid"));
        // The board is expected to have five lines: four read today and r2, which fell out since
        // yesterday.
        ASSERT_NE(show(usFree, 5, false, QSize(c.width, 900)), nullptr) << where.toStdString();
        if (c.view != View::list) {
            // The view is chosen through the page's controller, so the page has to be shown first.
            page->controller().setStandingsView(c.view == View::grid ? EStandingsView::grid : EStandingsView::groups);
            ASSERT_TRUE(spinUntil([&] { return page->groupsView() && page->groupsView()->isVisible(); }))
                << where.toStdString();
        }
        ASSERT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            return page->rivalsPanel() && page->rivalsPanel()->table() && page->rivalsPanel()->table()->isVisible();
        })) << where.toStdString();
        cut << cutOnScreen(where);
        // Works on a copy, because replace changes the string it is called on: "ru 940 grid" gives
        // charts_labels_ru_940_grid.
        saveShot(window->grab(), QStringLiteral("charts_labels_") + QString(where).replace(' ', '_'));
    }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The English word fits on one line and the Russian one needs two. Wrapping is fine as long as the
// lines together hold the whole text and each is at most 32 pixels wide when laid out.
TEST(DayChartOutLabel, FitsLeftOfTheChartInBothLanguages)
{
    struct Case
    {
        texts::AppLocale language;
        int lines;
    };
    for (const Case &c : {Case{texts::AppLocale::en, 1}, Case{texts::AppLocale::ru, 2}}) {
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(c.language));
        // The place-by-day chart's level of the days out of the chart.
        const QString out = texts::currentTranslations().charts().out();
        const QStringList lines = rankAxisLines(out, 32);
        EXPECT_EQ(lines.size(), c.lines) << out.toStdString();
        EXPECT_TRUE(showsWholeText(lines, out)) << out.toStdString();
        for (const QString &line : lines)
            EXPECT_LE(layoutPlotLabel(line, Qt::black).width(), 32) << line.toStdString();
    }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}
