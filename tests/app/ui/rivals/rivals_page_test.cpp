// The competitors tab and the keywords page's view beside competitors, offscreen over the
// real container and a real database file: the folded comparison, following the app
// itself, ignoring a suggestion, the pager of competitor columns, the two layouts, and the
// note with apps to follow. Geometry and real QTest input.
#include "tests/app/ui/charts/charts_world.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/rivals_store.h"
#include "app/keywords/rivals/rival_charts_state.h"
#include "app/keywords/rivals/rivals_page_controller.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/rivals/competitors_view.h"
#include "app/ui/rivals/no_rivals_note.h"
#include "app/ui/rivals/rival_card.h"
#include "app/ui/rivals/rival_rank_table.h"
#include "app/ui/rivals/rival_head.h"
#include "app/ui/rivals/rivals_page.h"
#include "tests/app/ui/charts/label_probes.h"
#include "tests/app/ui/controls/menu_probes.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"

#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/support/await_task.h"
#include "tests/support/qstring_printer.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Call open first, then let the tests follow apps or store readings, and showPage last. The page
// refers to the workspace, so the members' order matters: they are destroyed from the bottom up,
// page first and world last.
struct RivalsTab : ::testing::Test
{
    // The app ("own") tracks `phrases` searched keywords in the US; r1 stands first in
    // each, s1 and s2 second and third, and the app fourth.
    void open(int phrases)
    {
        app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
        // The number is padded to two digits, "phrase 00" to "phrase 12", so each phrase is
        // distinct and their text order is their number order.
        for (int i = 0; i < phrases; ++i)
            world.trackSearched(app.id, QStringLiteral("us"),
                                QStringLiteral("phrase %1").arg(i, 2, 10, QLatin1Char('0')), {"r1", "s1", "s2", "own"});
        // Opened only once the keywords are stored, so the workspace starts with them.
        openWorkspace();
    }

    // The app's workspace opened anew in the US, with the tab's controller over it.
    void openWorkspace()
    {
        // Replaces the workspace and the controller together, since the controller shares the
        // workspace it was made with. Call it while no page is shown: a page keeps a reference to
        // the workspace it was built on.
        workspace = world.openWorkspace(app);
        workspace->selectMarket(QStringLiteral("us"));
        controller = std::make_shared<RivalsPageController>(
            workspace,
            RivalsPageServices{&world.container->resolve<NoticeService>(), &world.container->resolve<RivalsStore>()});
    }

    // The fixture owns the page. The returned pointer ends with the next showPage or page.reset().
    RivalsPage *showPage(int width)
    {
        page = std::make_unique<RivalsPage>(*workspace, controller);
        page->resize(width, 900);
        page->show();
        // Geometry and mouse clicks need a window that is really shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        world.deliverAnnouncements();
        return page.get();
    }

    // Announcements are delivered on every round before the condition is asked, so it can see what
    // they change. Returns false if the condition never came true in the time spinUntil allows.
    bool settles(const std::function<bool()> &done)
    {
        return spinUntil([&] {
            world.deliverAnnouncements();
            return done();
        });
    }

    // Lets pythonRows look at the stored tables directly, not through the controller's state.
    QString file() const { return world.container->resolve<LocalDatabase>().filePath(); }

    ChartsWorld world;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<RivalsPageController> controller;
    std::unique_ptr<RivalsPage> page;
};

} // namespace

TEST_F(RivalsTab, ThirteenRowsShowTwelveOfThirteenAndOfferAll)
{
    // One more than the twelve rows the folded table shows.
    open(13);
    world.follow(app.id, QStringLiteral("r1"));
    // The standings are worked out after the follow, so they are awaited. r1 is first and the app
    // fourth on each phrase: ranked on 13, above on 13.
    ASSERT_TRUE(settles([&] { return controller->followedStandings.value().size() == 1; }));
    EXPECT_EQ(controller->followedStandings.value().front().ranked, 13);
    EXPECT_EQ(controller->followedStandings.value().front().above, 13);
    RivalsPage *shown = showPage(1300);
    ASSERT_TRUE(settles([&] { return shown->keywordTable() != nullptr; }));
    EXPECT_EQ(shown->keywordTable()->rowCount(), 12);
    ASSERT_TRUE(shown->shownCount());
    // Expected texts come from the current translations, so a change of wording does not break the
    // test.
    EXPECT_EQ(shown->shownCount()->text(), texts::currentTranslations().rivals().shownOf({12, 13}));
    ASSERT_TRUE(shown->showAllButton());
    EXPECT_EQ(shown->showAllButton()->text(), texts::currentTranslations().rivals().showAllKeywords({13}));
    QTest::mouseClick(shown->showAllButton(), Qt::LeftButton);
    // The table is asked for again on every round instead of being kept from before the click. The
    // same button then offers to fold the rows.
    ASSERT_TRUE(settles([&] { return shown->keywordTable() && shown->keywordTable()->rowCount() == 13; }));
    EXPECT_EQ(shown->showAllButton()->text(), texts::currentTranslations().rivals().foldKeywords());
}

TEST_F(RivalsTab, TwelveRowsNeedNeitherCountNorButton)
{
    // Twelve is still within the limit, so nothing is folded and both the count and the button are
    // null.
    open(12);
    world.follow(app.id, QStringLiteral("r1"));
    ASSERT_TRUE(settles([&] { return controller->followedStandings.value().size() == 1; }));
    RivalsPage *shown = showPage(1300);
    ASSERT_TRUE(settles([&] { return shown->keywordTable() != nullptr; }));
    EXPECT_EQ(shown->keywordTable()->rowCount(), 12);
    EXPECT_EQ(shown->shownCount(), nullptr);
    EXPECT_EQ(shown->showAllButton(), nullptr);
}

TEST_F(RivalsTab, FollowingTheAppItselfSaysSoAndStoresNothing)
{
    open(2);
    AppCard itself;
    // "own" is the id under which the app stands in the rankings; "a1" is its id among the tracked
    // apps. Following has to recognise the former.
    itself.id = QStringLiteral("own");
    itself.name = app.name;
    awaitTask(controller->followRival(itself));
    ASSERT_EQ(world.noticesOf(NoticeKind::error).size(), 1u);
    EXPECT_EQ(world.noticesOf(NoticeKind::error).front().text,
              texts::currentTranslations().rivals().messages().itself());
    // The refusal happens before anything is written: the table has no row at all.
    EXPECT_EQ(pythonRows(file(), QStringLiteral("SELECT count(*) AS n FROM d_b_rival_items")),
              nlohmann::json::parse(R"([{"n": 0}])"));
}

TEST_F(RivalsTab, IgnoringASuggestionKeepsItOutOfTheStandingsAndTheSuggestions)
{
    open(3);
    RivalsPage *shown = showPage(1400);
    // r1, s1 and s2 stand ahead of the app on each phrase, so all three are suggested.
    ASSERT_TRUE(settles([&] { return shown->suggestedCards().size() == 3; }));
    // Picked by id, so the test does not depend on the order of the suggestions.
    RivalCard *s1 = nullptr;
    for (RivalCard *card : shown->suggestedCards())
        if (card->card().id == QStringLiteral("s1"))
            s1 = card;
    ASSERT_TRUE(s1);
    ASSERT_TRUE(s1->ignoreButton());
    QTest::mouseClick(s1->ignoreButton(), Qt::LeftButton);
    // The cards are fetched afresh after the click; s1 is not used again, as its card may be gone.
    ASSERT_TRUE(settles([&] { return shown->suggestedCards().size() == 2; }));
    for (RivalCard *card : shown->suggestedCards())
        EXPECT_NE(card->card().id, QStringLiteral("s1"));
    EXPECT_TRUE(controller->followedStandings.value().empty());
    // Ignoring is stored as a row of its own with ignored set to 1. That row is what keeps the app
    // from being suggested again.
    EXPECT_EQ(pythonRows(file(), QStringLiteral("SELECT app_id, ignored FROM d_b_rival_items")),
              nlohmann::json::parse(R"([{"app_id": "s1", "ignored": 1}])"));
    // Following from a card stores it followed; unfollowing deletes it.
    RivalCard *s2 = shown->suggestedCards().front();
    // The front card is whichever suggestion now comes first; the checks below do not rely on its
    // id.
    QTest::mouseClick(s2->followButton(), Qt::LeftButton);
    ASSERT_TRUE(settles([&] { return shown->followedCards().size() == 1; }));
    QTest::mouseClick(shown->followedCards().front()->unfollowButton(), Qt::LeftButton);
    ASSERT_TRUE(settles([&] { return shown->followedCards().isEmpty(); }));
    // Unfollowing deletes its own row only; the ignored s1 stays.
    EXPECT_EQ(pythonRows(file(), QStringLiteral("SELECT app_id FROM d_b_rival_items")),
              nlohmann::json::parse(R"([{"app_id": "s1"}])"));
}

TEST_F(RivalsTab, TheColumnsSideBySideFrom1344AndStackedBelow)
{
    open(2);
    struct Case
    {
        int width;
        bool side;
    };
    // The page is 1384 wide in the first case and 1340 in the second; 40 is added to the width of
    // the content.
    for (const Case &c : {Case{1344 + 40, true}, Case{1300 + 40, false}}) {
        RivalsPage *shown = showPage(c.width);
        ASSERT_TRUE(settles([&] { return shown->comparisonColumn() != nullptr; }));
        // Both columns are mapped to the page's coordinates, as their own positions are relative
        // to their parents and could not be compared.
        const QRect list(shown->listColumn()->mapTo(shown, QPoint()), shown->listColumn()->size());
        const QRect comparison(shown->comparisonColumn()->mapTo(shown, QPoint()), shown->comparisonColumn()->size());
        if (c.side)
            EXPECT_GT(comparison.left(), list.right()) << c.width;
        else
            EXPECT_GT(comparison.top(), list.bottom()) << c.width;
        // Drops this page before the next width gets its own, so two pages never share the
        // workspace.
        page.reset();
    }
}

TEST_F(RivalsTab, ThePagerPagesFiveCompetitors)
{
    open(2);
    for (const char *id : {"r1", "s1", "s2", "x1", "x2"})
        world.follow(app.id, QString::fromLatin1(id));
    ASSERT_TRUE(settles([&] { return workspace->rivals.value().size() == 5; }));
    // The same 236 is part of the width worked out below; change both together.
    RivalRankTable table(*workspace, 236);
    table.setRivals(workspace->rivalsByStanding());
    table.setRows(workspace->visibleKeywordRows());
    // Room for two columns beside the pager: 36 + 236 + 62 + 64 + 2 × 62.
    table.resize(36 + 236 + 62 + 64 + 124, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Two columns fit, the first shown is number 0, and the pager is needed for the other three.
    EXPECT_EQ(table.window(), (RivalColumnWindow{2, 0, true}));
    // The window keeps the first within five minus two; at the end the arrow does nothing.
    for (int expected : {2, 3, 3}) {
        // Each click moves on by the two columns shown: 0 to 2, then 4 is held at 5 − 2 = 3, where
        // it stays.
        QTest::mouseClick(&table, Qt::LeftButton, {}, table.nextRect().center());
        EXPECT_EQ(table.window().first, expected);
    }
    QTest::mouseClick(&table, Qt::LeftButton, {}, table.backRect().center());
    // One page back from 3 is 3 − 2 = 1. The offset is kept in the workspace, not in the table.
    EXPECT_EQ(workspace->rivalColumnOffset.value(), 1);
}

TEST_F(RivalsTab, VsCompetitorsShowsAColumnPerRivalOrTheNoteWithApps)
{
    open(3);
    // A phrase never searched: its cells wait.
    TrackedKeyword fresh;
    fresh.uid = QStringLiteral("a1:fresh:us");
    fresh.appId = app.id;
    fresh.marketCode = QStringLiteral("us");
    fresh.phrase = QStringLiteral("fresh");
    // Written straight to the store without a search, so the row has no reading and day() is
    // empty.
    awaitTask(world.container->resolve<KeywordsStore>().addKeywordRows({fresh}));
    // Three searched phrases and the fresh one.
    ASSERT_TRUE(settles([&] { return workspace->keywords().shownRows().size() == 4; }));
    std::vector<AppCard> followed;
    // The view only reports the app that was picked; storing the follow is left to its owner. Here
    // the callback just collects the cards.
    CompetitorsView view(
        *workspace, [&](const AppCard &card) { followed.push_back(card); }, [] {});
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.note());
    // r1, s1 and s2 stand before the app on three phrases; none of its own developer.
    ASSERT_EQ(view.note()->chips().size(), 3);
    // r1 comes first, as it leads on each searched phrase.
    QTest::mouseClick(view.note()->chips().front(), Qt::LeftButton);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed.front().id, QStringLiteral("r1"));

    world.follow(app.id, QStringLiteral("r1"));
    // "zz" stands in none of the rankings, so its column shows what a followed app without a place
    // looks like.
    world.follow(app.id, QStringLiteral("zz"));
    ASSERT_TRUE(settles([&] { return view.table() != nullptr && workspace->rivals.value().size() == 2; }));
    const auto &rows = workspace->keywords().shownRows();
    for (const KeywordRow &row : rows) {
        const QString expected =
            row.keyword.phrase == QStringLiteral("fresh") ? QStringLiteral("···") : QStringLiteral("#1");
        EXPECT_EQ(rivalCellText(row, QStringLiteral("r1")), expected) << row.keyword.phrase.toStdString();
        // A dash means searched but not found in the ranking; three dots mean that no search has
        // been read yet.
        EXPECT_EQ(rivalCellText(row, QStringLiteral("zz")), row.day() ? QStringLiteral("–") : QStringLiteral("···"));
        // Without a reading nobody outranks the app, so the fresh phrase gives false even for r1.
        EXPECT_EQ(rivalOutranks(row, QStringLiteral("r1")), row.day().has_value());
    }
    // Both followed apps have a column at a width of 900.
    EXPECT_EQ(view.table()->window().shown, 2);
}

// Seven apps stand ahead of "own". Taking away m1, which has a record, and m3, which shares the
// app's developer, leaves m2, m4, m5, m6 and m7: five.
TEST(RivalSuggestions, AtMostFiveNeverTheOwnDeveloperNorARecord)
{
    TrackedApp app;
    app.storeId = QStringLiteral("own");
    app.developer = QStringLiteral("Maker m3");
    std::vector<KeywordRow> rows;
    for (int i = 0; i < 3; ++i) {
        KeywordRow row;
        row.keyword.phrase = QStringLiteral("p%1").arg(i);
        row.editSearch().day = QStringLiteral("2026-03-10");
        row.editSearch().ranking = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "own"};
        // Reads back the ranking set just above, so that has to come first. Each app gets its own
        // developer, "Maker m1" and so on; only m3's equals the app's.
        for (const QString &id : row.ranking()) {
            AppCard card;
            card.id = id;
            card.name = id;
            card.developer = QStringLiteral("Maker ") + id;
            row.editSearch().leaders.push_back(card);
        }
        // The place counted from 1: "own" is the eighth entry.
        row.editSearch().rank = 8;
        rows.push_back(row);
    }
    const auto suggestions = rivalSuggestions(app, rows, {QStringLiteral("m1")});
    ASSERT_EQ(suggestions.size(), 5u);
    for (const TopRival &rival : suggestions) {
        EXPECT_NE(rival.card.id, QStringLiteral("m1")) << "a record, followed or ignored";
        EXPECT_NE(rival.card.id, QStringLiteral("m3")) << "the app's own developer";
        EXPECT_NE(rival.card.id, QStringLiteral("own"));
    }
}

TEST_F(RivalsTab, ChartsComparedLineUpWithTheKeywordsAndAPressOpensTheChart)
{
    open(2);
    world.follow(app.id, QStringLiteral("r1"));
    const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
    // r1 is first and the app second, so r1 is in front on this chart.
    world.storeReading(usFree, 0, {"r1", "own"});
    // Opened again: the kept reading offers the charts tab.
    openWorkspace();
    ASSERT_TRUE(settles([&] { return workspace->rivals.value().size() == 1; }));
    RivalChartsServices services = rivalChartsServicesOf(*world.container);
    // The charts state runs on the test world's clock instead of the one the container supplies.
    services.clock = world.waits.get();
    auto state = std::make_shared<RivalChartsState>(workspace, std::move(services));
    ASSERT_TRUE(settles([&] { return workspace->hasChartsTab(); }));
    RivalsPage *shown = showPage(1200);
    shown->setRivalCharts(state, nullptr);
    // Equal widths show that the layout has come to rest; before that the columns could not be
    // compared.
    ASSERT_TRUE(settles([&] {
        return shown->chartsPanel() && shown->chartsPanel()->table() && shown->keywordTable() &&
            shown->chartsPanel()->table()->width() == shown->keywordTable()->width();
    }));
    RivalChartsTable *table = shown->chartsPanel()->table();
    // The app columns stand where the keyword table's stand.
    const QPoint ownCell = table->mapTo(shown, table->cellRect(0, 0).topLeft());
    // Both cells are mapped to the page, because each table counts from its own corner.
    const QPoint ownKeywordCell = shown->keywordTable()->mapTo(shown, shown->keywordTable()->cellRect(0, 0).topLeft());
    EXPECT_EQ(ownCell.x(), ownKeywordCell.x());
    // Asserted, not just expected, because the lines below index the second entry.
    ASSERT_GE(table->lines().size(), 2u);
    ASSERT_EQ(table->lines()[1].chart, usFree);
    // Cell 0 belongs to the app itself, so cell 1 is r1, the first competitor.
    EXPECT_TRUE(table->lines()[1].cells[1].inFront);
    QTest::mouseClick(table, Qt::LeftButton, {}, table->lineRect(1).center());
    // The press is handed over through the workspace: it selects the charts tab and names the
    // chart to show there.
    EXPECT_EQ(workspace->tab.value(), EWorkspaceTab::charts);
    EXPECT_EQ(workspace->chartToShow.value(), chartKeyOf(usFree));
}

TEST_F(RivalsTab, ACompetitorsHeadOpensItsCardMenuAndItsUnfollowLeavesIt)
{
    open(2);
    world.follow(app.id, QStringLiteral("r1"));
    openWorkspace();
    // The market's keywords and their history read first: a page rebuilt after them makes
    // its heads again, and a pick in the menu of a head gone is dropped.
    ASSERT_TRUE(settles([&] {
        return workspace->rivals.value().size() == 1 && !workspace->keywordsLoading.value() &&
            !workspace->keywordsLoadRunning() && !workspace->historyLoadRunning();
    }));
    RivalsPage *shown = showPage(1200);
    ASSERT_TRUE(settles([&] {
        return shown->keywordTable() && shown->keywordTable()->headMenus().size() == 1 &&
            shown->keywordTable()->headMenus().front()->isVisible();
    }));
    // The single followed app gives a single head, so the front one is r1's.
    AppCardMenu *head = shown->keywordTable()->headMenus().front();
    // The head stands in the competitor's column, the first after the app's.
    const QRect column = shown->keywordTable()->cellRect(0, 1);
    EXPECT_EQ(head->geometry().center().x(), column.center().x());
    // The cast gives null if the menu wraps anything but a RivalHead.
    auto *face = qobject_cast<RivalHead *>(head->child());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->card().id, QStringLiteral("r1"));
    // In front of the app on both keywords, of the two it shows up for.
    EXPECT_EQ(head->inputs().tooltip,
              texts::currentTranslations().keywords().rivals().columnHint({QStringLiteral("Rival r1"), 2, 2}));
    ASSERT_TRUE(clickInWindowOnceShown(head));
    ASSERT_TRUE(spinUntil([&] { return !openMenuLines(shown).isEmpty(); }));
    // The menu opens with the competitor's name as its first line.
    EXPECT_EQ(openMenuLines(shown).value(0), QStringLiteral("Rival r1"));
    MenuEntryRow *unfollow = openMenuLine(shown, texts::currentTranslations().common().unfollow());
    ASSERT_NE(unfollow, nullptr);
    ASSERT_TRUE(clickInWindowOnceShown(unfollow));
    // The unfollow has to reach the workspace's list of competitors, not just close the menu.
    ASSERT_TRUE(settles([&] { return workspace->rivals.value().empty(); }));
}

TEST_F(RivalsTab, EveryLabelIsWholeOrWholeInItsHintAt1280And940InBothLanguages)
{
    open(3);
    world.follow(app.id, QStringLiteral("r1"));
    world.follow(app.id, QStringLiteral("s1"));
    const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
    // The two readings differ in order: s1 goes from first to third, r1 and the app each move up
    // one. The table therefore has changes of place to label as well.
    world.storeReading(usFree, 1, {"s1", "r1", "own"});
    world.storeReading(usFree, 0, {"r1", "own", "s1"});
    openWorkspace();
    ASSERT_TRUE(settles([&] { return workspace->rivals.value().size() == 2 && workspace->hasChartsTab(); }));
    RivalChartsServices services = rivalChartsServicesOf(*world.container);
    services.clock = world.waits.get();
    auto state = std::make_shared<RivalChartsState>(workspace, std::move(services));
    // Collects the cut labels of all four rounds, two languages by two widths, so that one run
    // names each of them.
    QStringList cut;
    for (const texts::AppLocale language : {texts::AppLocale::en, texts::AppLocale::ru})
        for (const int width : {1280, 940}) {
            // The language is set before the page is built, so its labels are made and measured in
            // that language.
            awaitTask(texts::TranslationSettings::instance().setAppLanguage(language));
            const QString where =
                QStringLiteral("%1 %2").arg(language == texts::AppLocale::ru ? "ru" : "en").arg(width);
            RivalsPage *shown = showPage(width);
            shown->setRivalCharts(state, nullptr);
            ASSERT_TRUE(settles([&] {
                return shown->keywordTable() && shown->chartsPanel() && shown->chartsPanel()->table() &&
                    shown->chartsPanel()->table()->isVisible();
            })) << where.toStdString();
            shown->resize(width, 2400); // the whole tab at once
            // The resize may rebuild the panel, so the table is awaited once more before it is
            // used.
            ASSERT_TRUE(settles([&] { return shown->chartsPanel() && shown->chartsPanel()->table(); }));
            shown->grab();
            cut << cutLabels(shown, where);
            // Without this an empty list of drawn labels would pass as having none cut. Text
            // painted by the tables is checked on its own, apart from the page's labels.
            EXPECT_FALSE(shown->keywordTable()->drawnLabels().empty()) << where.toStdString();
            EXPECT_FALSE(shown->chartsPanel()->table()->drawnLabels().empty()) << where.toStdString();
            cut << cutLabels(shown->keywordTable()->drawnLabels(), where + QStringLiteral(" keywords"));
            cut << cutLabels(shown->chartsPanel()->table()->drawnLabels(), where + QStringLiteral(" charts"));
            saveShot(shown->grab().toImage(), QStringLiteral("competitors_labels_") + QString(where).replace(' ', '_'));
            // The old page goes before the next round changes the language or the width.
            page.reset();
        }
    // The setting is shared by the whole process, so English is put back for the tests that run
    // later.
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}
