// The charts tab's screen offscreen over the real container: its two layouts by width,
// presses on the places and their headers, the board of the chart pressed and the
// button that brings the open app's line into view. Geometry and real QTest input.
#include "tests/app/ui/charts/charts_world.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/charts/chart_groups_view.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/charts/charts_header.h"
#include "app/ui/charts/charts_page.h"
#include "app/sources/markets/market_names.h"
#include "app/ui/charts/own_place_chip.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/store_widgets/category_picker.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"
#include "tests/support/qstring_printer.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Most tests here open one page over a long free chart and a short paid one, press real widgets
// and compare both the controller's values and the geometry. A press changes the controller, the
// controller loads a board, and the page follows after the event loop has turned, so tests wait
// for a line count before they measure. Two tests build their own world, because they need several
// markets or an app without a category.
const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
const ChartRef usPaid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};

// Places count from one, and own takes the id of its place: with 80 and 60 the list runs id1 to
// id59, own, id61 to id80, and has no id60. Two lists with own at different places therefore
// differ in one id each way.
QStringList longRanking(int size, int ownAt)
{
    QStringList ids;
    for (int i = 1; i <= size; ++i)
        ids.append(i == ownAt ? QStringLiteral("own") : QStringLiteral("id%1").arg(i));
    return ids;
}

struct ChartsScreen : ::testing::Test
{
    void SetUp() override
    {
        app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
        // Own climbs from #70 yesterday to #60 today. So id60 is only in yesterday's list and
        // falls out, and id70 is only in today's and enters.
        world.storeReading(usFree, 1, longRanking(80, 70));
        world.storeReading(usFree, 0, longRanking(80, 60));
        // Read once, so this chart has a place, #2, but no change to order by.
        world.storeReading(usPaid, 0, {"p1", "own"});
        QStringList ids = longRanking(80, 60);
        // Cards follow today's list, so id60, which appears only as fallen out, has none.
        world.storeCards(QStringLiteral("us"), ids);
        workspace = world.openWorkspace(app);
        charts = world.openCharts(workspace);
    }

    // Makes a new page in place of the last one and returns once places and a filled board are
    // there. The page stays owned by the fixture, so the pointer is good until the next call or a
    // reset.
    ChartsPage *showPage(int width)
    {
        page = std::make_unique<ChartsPage>(*workspace, charts);
        page->resize(width, 800);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        EXPECT_TRUE(spinUntil([&] {
            // Loads finish through announcements, so they are delivered on each turn of the wait.
            world.deliverAnnouncements();
            return page->placesList() && page->boardPanel() && page->boardPanel()->list()->rowCount() > 0;
        }));
        return page.get();
    }

    // Declared from the world down to the page, so that the page is destroyed first, while the
    // controllers and the world it works on still exist.
    ChartsWorld world;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<ChartsController> charts;
    std::unique_ptr<ChartsPage> page;
};

// Brings a widget at any depth into the page's coordinates, so that parts with different parents
// can be compared. The page must be an ancestor of the widget.
QRect inPage(const QWidget *widget, const QWidget *page)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

} // namespace

TEST_F(ChartsScreen, TwoPartsFrom1040WideAndOneColumnBelow)
{
    struct Case
    {
        int width;
        bool wide;
    };
    // 1040 and 1039 stand on either side of the switch between layouts.
    for (const Case &c : {Case{1040, true}, Case{1039, false}, Case{1300, true}}) {
        ChartsPage *shown = showPage(c.width);
        EXPECT_EQ(shown->isWideLayout(), c.wide) << c.width;
        const QRect places = inPage(shown->placesList(), shown);
        const QRect board = inPage(shown->boardPanel(), shown);
        if (c.wide) {
            EXPECT_GT(board.left(), places.right()) << c.width;
            // The parts share the width 3 : 2, 12 apart, inside the 20-pixel margins.
            const QWidget *boardPart = shown->boardPanel()->parentWidget();
            // At 1040 wide, 988 pixels are left after margins and gap, and two fifths of them,
            // about 395, go to the board. The panel's parent is measured, as that is the part the
            // layout sizes.
            const double share = double(inPage(boardPart, shown).width()) / double(c.width - 40 - 12);
            EXPECT_NEAR(share, 0.4, 0.02) << c.width;
        } else {
            EXPECT_GT(board.top(), places.bottom()) << c.width;
            // One above the other, the board's part gets a fixed height instead of a share.
            EXPECT_EQ(shown->boardPanel()->parentWidget()->height(), ChartsPage::narrowBoardHeight);
        }
        // Closed before the next one is made, so two pages never follow the same controller at
        // once.
        page.reset();
    }
}

TEST_F(ChartsScreen, PressesSelectChartsAndOrderTheLines)
{
    ChartsPage *shown = showPage(1200);
    ChartPlacesList *list = shown->placesList();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(charts->selectedChart.value(), usPaid) << "its best place comes first";
    // The free chart's line: its board follows.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
    EXPECT_EQ(charts->selectedChart.value(), usFree);
    // 80 in today's reading, then id60, which fell out since yesterday.
    EXPECT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return shown->boardPanel()->list()->rowCount() == 81;
    }));
    // Lines count from zero: 0 to 79 are today's places, and the fallen one comes after them.
    EXPECT_EQ(shown->boardPanel()->list()->storeIdAt(80), QStringLiteral("id60"));
    // Pressing "Change" orders by it, descending; the line pressed stays selected.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->headerRect(EChartOrder::change).center());
    EXPECT_EQ(charts->order.value(), EChartOrder::change);
    // A first press on a header takes that order's own direction, which for change is the largest
    // rise first.
    EXPECT_FALSE(charts->ascending.value());
    EXPECT_EQ(charts->rows.value().front().ref, usFree) << "+10 before the paid chart, read once";
    // The lines have moved, so the selection has to follow the chart and not the line number.
    EXPECT_EQ(charts->selectedChart.value(), usFree);
}

TEST_F(ChartsScreen, TheOpenAppsPlaceChipBringsItsLineIntoView)
{
    ChartsPage *shown = showPage(1200);
    charts->selectChart(usFree);
    ChartBoardPanel *board = shown->boardPanel();
    // The paid chart's board may still be showing, so the wait is for the 81 lines of the free
    // one.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return board->list()->rowCount() == 81 && board->placeChip()->isVisible();
    }));
    EXPECT_EQ(board->placeChip()->text(), QStringLiteral("#60"));
    QScrollBar *bar = board->scrollArea()->verticalScrollBar();
    // The board starts at its top, so the scrolling seen below comes from the chip.
    ASSERT_EQ(bar->value(), 0);
    const int ownLine = board->list()->rowOf(QStringLiteral("own"));
    // Only the lines in view have their rows made.
    EXPECT_EQ(board->list()->row(ownLine), nullptr);
    ASSERT_TRUE(clickInWindowOnceShown(board->placeChip()));
    const QRect own = board->list()->rowRect(ownLine);
    // The visible part is expressed in the list's own coordinates, starting at the scroll bar's
    // value, and must hold the whole line. It is waited for, as the scrolling need not be done
    // when the click returns.
    ASSERT_TRUE(spinUntil([&] {
        return QRect(QPoint(0, bar->value()), board->scrollArea()->viewport()->size()).contains(own);
    })) << bar->value();
    // Scrolled to, its row is made where its line is.
    ASSERT_NE(board->list()->rowMenu(ownLine), nullptr);
    // The row made on demand has to cover exactly the rectangle that was worked out before it
    // existed.
    EXPECT_EQ(board->list()->rowMenu(ownLine)->geometry(), own);
    EXPECT_TRUE(board->list()->rowMenu(ownLine)->isVisible());
    // A filter whose entries leave the open app out hides the chip.
    charts->boardFilter.set(EChartFilter::entered);
    // Own was in yesterday's chart at #70, so it did not enter; among the entries only id70 did. A
    // line that isn't there is given as a negative number.
    ASSERT_TRUE(spinUntil([&] { return board->list()->rowOf(QStringLiteral("own")) < 0; }));
    EXPECT_FALSE(board->placeChip()->isVisible());
}

TEST_F(ChartsScreen, TheBoardsHeaderNamesTheChartItsCountryAndTheDaysInBothLanguages)
{
    struct Case
    {
        texts::AppLocale language;
        QString title;
        QString days; // read on 10 March, compared with 9 March
    };
    // The day texts hold only for the date that the world's clock stands at.
    const Case cases[] = {
        {texts::AppLocale::en, QStringLiteral("Business · Top free"), QStringLiteral("As of 10 Mar, against 9 Mar")},
        {texts::AppLocale::ru, QStringLiteral("Бизнес · Бесплатные"), QStringLiteral("На 10 мар в сравнении с 9 мар")},
    };
    for (const Case &c : cases) {
        // Chosen before the page is made, so its header is built in that language.
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(c.language));
        ChartsPage *shown = showPage(1200);
        charts->selectChart(usFree);
        ChartBoardPanel *board = shown->boardPanel();
        ASSERT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            return board->list()->rowCount() == 81 && board->placeChip()->isVisible();
        }));
        EXPECT_EQ(board->title()->text(), c.title);
        EXPECT_EQ(board->dayLine()->text(), c.days);
        // The label has room for the flag and the code alone, so the country's full name goes in
        // the hint.
        EXPECT_EQ(board->marketLabel()->text(), marketFlag(QStringLiteral("us")) + QStringLiteral("  US"));
        EXPECT_EQ(board->marketLabel()->hintText(), countryDisplayName(QStringLiteral("us")));
        // Title, chip and market share one line, in that order, inside the panel.
        const QRect title = inPage(board->title(), board);
        const QRect chip = inPage(board->placeChip(), board);
        const QRect market = inPage(board->marketLabel(), board);
        EXPECT_LT(title.right(), chip.left());
        EXPECT_LT(chip.right(), market.left());
        // 18 pixels are the panel's side padding, which the market must not run into.
        EXPECT_LE(market.right(), board->width() - 18);
        // The chip and the title may differ in height, so they only have to overlap in a band as
        // wide as the panel and as tall as the title.
        EXPECT_TRUE(chip.intersects(QRect(0, title.top(), board->width(), title.height())));
        saveShot(board->grab().toImage(),
                 QStringLiteral("board_header_") +
                     (c.language == texts::AppLocale::ru ? QStringLiteral("ru") : QStringLiteral("en")));
        page.reset();
    }
    // The language belongs to the whole program, so later tests would otherwise run in Russian.
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

TEST_F(ChartsScreen, WithoutPlacesTheHeaderStaysOverTheReason)
{
    // The world already holds readings, but they are for 6000 and this app is in 6017, so it has
    // no places.
    const TrackedApp empty = world.addApp(QStringLiteral("a2"), {QStringLiteral("6017")}, {QStringLiteral("us")},
                                          EAppKind::mine, QStringLiteral("other"));
    auto otherWorkspace = world.openWorkspace(empty);
    auto otherCharts = world.openCharts(otherWorkspace);
    // Declared after its workspace and controller, so it is destroyed before them.
    ChartsPage shown(*otherWorkspace, otherCharts);
    shown.resize(1100, 700);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return shown.emptyState() != nullptr;
    }));
    const auto &texts = texts::currentTranslations();
    // Nothing reads the App Store's charts here.
    EXPECT_TRUE(shown.emptyState()->messageLabel()->text().contains(texts.charts().emptyNoModule()));
    EXPECT_TRUE(shown.header()->isVisible());
    ASSERT_TRUE(shown.header()->readButton());
    // The button stays in its place but can't be pressed while nothing can do the reading.
    EXPECT_FALSE(shown.header()->readButton()->isEnabled());
    // Beside it, the way to choose a module.
    int opened = 0;
    shown.header()->setOpenSources([&] { ++opened; });
    ASSERT_TRUE(shown.header()->sourcesButton());
    ASSERT_TRUE(spinUntil([&] { return shown.header()->sourcesButton()->isVisible(); }));
    // The two buttons may sit under different parents, so both are measured in the page's
    // coordinates.
    EXPECT_GT(inPage(shown.header()->sourcesButton(), &shown).left(),
              inPage(shown.header()->readButton(), &shown).right());
    QTest::mouseClick(shown.header()->sourcesButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // The line names the markets that have no reading, here the US with its flag.
    EXPECT_EQ(shown.header()->readingLine()->text(), texts.charts().notRead({marketFlagAndName(QStringLiteral("us"))}));
    EXPECT_LT(inPage(shown.header(), &shown).bottom(), inPage(shown.emptyState(), &shown).top());
}

TEST(ChartsGroups, FoldAGroupShowItsOutOfTopSortTheGridAndCountryRestoresTheOrder)
{
    ChartsWorld world;
    // These stand in for the file's constants of the same name inside this test, next to the two
    // more markets it needs.
    const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
    const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};
    const ChartRef frFree{QStringLiteral("fr"), QStringLiteral("6000"), EChartKind::free};
    const ChartRef usPaid{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::paid};
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")},
                                        {QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("fr")});
    world.storeReading(usFree, 0, {"x", "y", "own"}); // #3
    world.storeReading(deFree, 0, {"own"}); // #1
    world.storeReading(frFree, 0, {"x"}); // out of the top
    world.storeReading(usPaid, 0, {"x"}); // a group out everywhere
    auto workspace = world.openWorkspace(app);
    // Turned on before the controller and the page are made, so the page opens on groups and not
    // on the list.
    workspace->setAllMarkets(true);
    auto charts = world.openCharts(workspace);
    ChartsPage page(*workspace, charts);
    page.resize(1200, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return page.groupsView() != nullptr;
    }));
    ChartGroupsView *view = page.groupsView();
    using Kind = ChartGroupsView::LineKind;
    // Reads the current lines as a list of kinds, so one comparison checks both their number and
    // their order.
    const auto kinds = [&] {
        QList<Kind> found;
        for (const auto &line : view->lines())
            found.append(line.kind);
        return found;
    };
    // Free: de (#1), us (#3), then the footer for France; paid: folded, out everywhere.
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::groupHeader, Kind::row, Kind::row, Kind::footer, Kind::groupHeader}));
    // Inside a group the best place comes first: Germany's #1 before the US at #3.
    EXPECT_EQ(view->lines()[1].row->ref, deFree);
    // Worked out at each call, because folding and unfolding move the lines; an index is good only
    // for the lines shown at that moment.
    const auto centreOf = [&](int index) {
        const auto &line = view->lines()[size_t(index)];
        return QPoint(view->width() / 2, line.top + line.height / 2);
    };
    QTest::mouseClick(view, Qt::LeftButton, {}, centreOf(3)); // "show"
    EXPECT_EQ(kinds(),
              (QList<Kind>{Kind::groupHeader, Kind::row, Kind::row, Kind::row, Kind::footer, Kind::groupHeader}));
    // France joins the placed rows above the footer, drawn muted as it is out of the top.
    EXPECT_TRUE(view->lines()[3].muted);
    QTest::mouseClick(view, Qt::LeftButton, {}, centreOf(0)); // fold the free group
    // With the free group folded, the paid group's header moves up to index 1, which the next
    // press uses.
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::groupHeader, Kind::groupHeader}));
    QTest::mouseClick(view, Qt::LeftButton, {}, centreOf(1)); // open the paid group
    // Opened, a group without any place shows its row straight away, with no footer to press
    // first.
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::groupHeader, Kind::groupHeader, Kind::row}));

    // The grid: markets down in the app's order, ordered by a chart's places, and back.
    charts->setStandingsView(EStandingsView::grid);
    EXPECT_EQ(view->gridMarkets(), (QStringList{"us", "de", "fr"}));
    // Column 0 is the free chart. The first press puts the best place on top: #1, #3, then France
    // without a place.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->gridHeader(0).center());
    EXPECT_EQ(view->gridMarkets(), (QStringList{"de", "us", "fr"}));
    QTest::mouseClick(view, Qt::LeftButton, {}, view->gridHeader(0).center());
    EXPECT_EQ(view->gridMarkets(), (QStringList{"us", "de", "fr"})) << "descending: #3 before #1, out last";
    // Header -1 is the country column, which drops the ordering by chart.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->gridHeader(-1).center());
    EXPECT_EQ(view->gridMarkets(), (QStringList{"us", "de", "fr"}));
    // The app's own order happens to equal the descending one, so the list of markets can't tell
    // the two apart; the empty column shows that the ordering is really gone.
    EXPECT_EQ(charts->gridColumn.value(), std::nullopt);
    // A cell selects its chart.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->gridCell(1, 0).center());
    EXPECT_EQ(charts->selectedChart.value(), deFree);
}

TEST(ChartsIdea, WithoutACategoryTheEmptyPageChoosesOneAndSavesIt)
{
    ChartsWorld world;
    // The category list is empty, so the page has no chart it could ask a reading for.
    const TrackedApp idea =
        world.addApp(QStringLiteral("i1"), {}, {QStringLiteral("us")}, EAppKind::idea, QStringLiteral("none"));
    auto workspace = world.openWorkspace(idea);
    auto charts = world.openCharts(workspace);
    // The picker reads its texts from the provider above the page, as in the app's window.
    QWidget window;
    auto *provider = new texts::TranslationProvider(&window);
    ChartsPage *page = nullptr;
    // The builder stores the page it makes in the outer pointer, so the test follows the new page
    // if the content is built again. The provider has the window as parent, and the window goes
    // before the controllers.
    provider->setContentBuilder([&](const texts::Translations &) {
        page = new ChartsPage(*workspace, charts);
        return page;
    });
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    ASSERT_TRUE(page);
    AppsRepository &apps = world.container->resolve<AppsRepository>();
    // Gives the page its way to save: the chosen category goes through the repository to the
    // database file checked below.
    page->setAppUpdates([&apps](TrackedApp app) { return apps.updateApp(std::move(app)); }, nullptr);
    window.resize(1100, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return page->chooseCategoryButton() && page->chooseCategoryButton()->isVisible();
    }));
    // Only the start of the note is compared, so the rest of the message is left open.
    EXPECT_TRUE(page->emptyState()->messageLabel()->text().contains(
        texts::currentTranslations().ideas().chooseCategoryNote().left(20)));
    QTest::mouseClick(page->chooseCategoryButton(), Qt::LeftButton);
    CategoryPickerBody *picker = nullptr;
    // The picker opens in a dialog layer over the window, so it is looked for there and not in the
    // page, and both may take a few turns to appear.
    ASSERT_TRUE(spinUntil([&] {
        DialogLayer *layer = DialogLayer::openIn(&window);
        picker = layer ? layer->dialog()->findChild<CategoryPickerBody *>() : nullptr;
        return picker != nullptr;
    }));
    QWidget *row = picker->rowOf(QStringLiteral("6000"));
    ASSERT_NE(row, nullptr);
    // The row can lie below the visible part of the dialog, so it is scrolled to before the press.
    DialogLayer::openIn(&window)->dialog()->bodyScroll()->ensureWidgetVisible(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    const QString file = world.container->resolve<LocalDatabase>().filePath();
    // Asks the database file itself, so the category has to be stored and not just shown. The
    // output is trimmed before it is compared.
    ASSERT_TRUE(spinUntil([&] {
        return sqliteShell(file, QStringLiteral("SELECT categories FROM d_b_app_items WHERE id = 'i1'")).trimmed() ==
            QStringLiteral("[\"6000\"]");
    }));
    // The open idea follows: with a category the note asks for a reading instead.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return workspace->openApp.value()->categories == QStringList{QStringLiteral("6000")} &&
            page->chooseCategoryButton() == nullptr;
    }));
}
