// The board's filters and lines' subtitles, cases worked out by hand; and
// the strip on screen over the real container, a press filtering the list and each filter
// keeping its own scroll position. Real QTest input.
#include "tests/app/ui/charts/charts_world.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_board_filters.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/count_texts.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Checks the chart board from its pure functions up to the widget. The helpers build one small
// fixed chart view and a few app cards, and the first tests pass these straight to
// chartFilterEntries and offeredChartFilters. The strip test instead stores two readings in a
// ChartsWorld, opens a ChartBoardPanel over them and clicks its tabs, waiting after each click for
// the list and scroll bar to follow. The last test checks how chartBoardSubtitle joins its parts.
ChartEntry entry(const char *id, std::optional<int> place, std::optional<int> before, bool entered = false,
                 std::optional<int> grossing = std::nullopt)
{
    return {QString::fromLatin1(id), place, before, entered, 1, grossing};
}

StoredAppCard rated(double stars, qint64 ratings, std::optional<qint64> installs = std::nullopt)
{
    StoredAppCard card;
    card.card.name = QStringLiteral("n");
    card.card.stars = stars;
    card.card.ratings = ratings;
    card.card.installs = installs;
    return card;
}

// The entries carry their earlier places even when compared is false; only dayBefore is then left
// unset. A test can thus tell whether moves are offered because of the comparison day or because
// of the entries.
ChartView viewIn(const char *market, bool compared)
{
    ChartView view;
    view.ref = {QString::fromLatin1(market), QStringLiteral("6000"), EChartKind::free};
    view.day = QStringLiteral("2026-03-02");
    if (compared)
        view.dayBefore = QStringLiteral("2026-03-01");
    view.entries = {entry("a", 1, 4), entry("b", 2, 9, false, 3), entry("c", 3, std::nullopt, true), entry("d", 4, 3),
                    entry("e", 5, 6)};
    // An app that left has no place now, so it is held apart from the ranked entries, with just
    // its earlier place.
    view.fellOut = {entry("f", std::nullopt, 2)};
    return view;
}

QStringList idsOf(const std::vector<ChartEntry> &entries)
{
    QStringList ids;
    for (const ChartEntry &e : entries)
        ids.append(e.storeId);
    return ids;
}

} // namespace

TEST(ChartBoardFilters, EachFilterKeepsItsEntriesInItsOrder)
{
    const ChartView view = viewIn("us", true);
    const std::map<QString, StoredAppCard> cards = {{"a", rated(3.5, 6000)}, {"b", rated(4.0, 9000)}};
    // The "left" case draws on fellOut rather than entries. "Earning" finds b through its grossing
    // place, the only one set, and "unhappy" finds a at 3.5 stars, while b at exactly 4.0 is not
    // low.
    struct Case
    {
        EChartFilter filter;
        QStringList ids;
    };
    // Climbed: b by 7, a by 3, e by 1; c was not ranked before, d fell.
    for (const Case &c :
         {Case{EChartFilter::all, {"a", "b", "c", "d", "e"}}, Case{EChartFilter::climbed, {"b", "a", "e"}},
          Case{EChartFilter::entered, {"c"}}, Case{EChartFilter::left, {"f"}}, Case{EChartFilter::earning, {"b"}},
          Case{EChartFilter::unhappy, {"a"}}})
        EXPECT_EQ(idsOf(chartFilterEntries(view, c.filter, cards)), c.ids) << enumName(c.filter).toStdString();
}

TEST(ChartBoardFilters, ALowRatingCountsByTheStoreOfTheChartsMarket)
{
    struct Case
    {
        const char *market;
        StoredAppCard card;
        bool unhappy;
    };
    // The first two cases differ only in market: 3.9 stars from 10 ratings with 150,000 installs
    // counts as low in gp-us but not in us, so installs carry weight in the first and not in the
    // second. Zero stars is not a low rating, even with 9,000 ratings.
    for (const Case &c : {Case{"gp-us", rated(3.9, 10, 150'000), true}, Case{"us", rated(3.9, 10, 150'000), false},
                          Case{"us", rated(4.0, 9000), false}, Case{"us", rated(0.0, 9000), false},
                          Case{"rs-ru", rated(3.0, 1000), true}}) {
        // Only a has a card here, so the result holds one entry at most; entries without a card
        // must not count as unhappy.
        const ChartView view = viewIn(c.market, false);
        EXPECT_EQ(chartFilterEntries(view, EChartFilter::unhappy, {{"a", c.card}}).size(), c.unhappy ? 1u : 0u)
            << c.market << " " << *c.card.card.stars;
    }
}

TEST(ChartBoardFilters, AFirstReadingOffersNoMovesAndNothingOffersNoneButAll)
{
    const std::map<QString, StoredAppCard> cards = {{"a", rated(3.5, 6000)}};
    // Without a comparison day the climbed, entered and left filters are missing, though the
    // entries would match. The second check passes no cards, which removes "unhappy"; the third
    // has no view at all, and "all" still remains.
    EXPECT_EQ(offeredChartFilters(viewIn("us", false), cards),
              (std::vector<EChartFilter>{EChartFilter::all, EChartFilter::earning, EChartFilter::unhappy}));
    EXPECT_EQ(offeredChartFilters(viewIn("us", true), {}),
              (std::vector<EChartFilter>{EChartFilter::all, EChartFilter::climbed, EChartFilter::entered,
                                         EChartFilter::left, EChartFilter::earning}));
    EXPECT_EQ(offeredChartFilters(std::nullopt, cards), std::vector<EChartFilter>{EChartFilter::all});
}

TEST(ChartBoardStrip, APressFiltersTheListAndEachFilterKeepsItsScrollPosition)
{
    ChartsWorld world;
    const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
    QStringList yesterday;
    QStringList today;
    // Prepending reverses the order, so app i moves from place i to place 61 - i. For example,
    // id31 climbs from 31 to 30 and id30 falls from 30 to 31, which leaves id31 to id60 as the 30
    // climbers.
    for (int i = 1; i <= 60; ++i) {
        yesterday.append(QStringLiteral("id%1").arg(i));
        today.prepend(QStringLiteral("id%1").arg(i)); // everyone below 30 climbed
    }
    // The open app comes last and was not in yesterday's list, so it makes the 61st row without
    // adding to the climbers.
    today.append(QStringLiteral("own"));
    world.storeReading(usFree, 1, yesterday);
    world.storeReading(usFree, 0, today);
    auto workspace = world.openWorkspace(app);
    auto charts = world.openCharts(workspace);
    charts->selectChart(usFree);
    ChartBoardPanel panel(*charts);
    panel.resize(480, 500);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Announcements are delivered on each turn of the wait, and the strip is tested for null first
    // because it may not exist yet.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return panel.filterStrip() && panel.list()->rowCount() == 61 && panel.filterStrip()->tabs().size() == 4;
    }));
    QScrollBar *bar = panel.scrollArea()->verticalScrollBar();
    bar->setValue(600);
    // "Climbed 30": the apps that stood below 30 yesterday.
    QTest::mouseClick(panel.filterStrip()->tabs()[1], Qt::LeftButton);
    EXPECT_EQ(charts->boardFilter.value(), EChartFilter::climbed);
    ASSERT_TRUE(spinUntil([&] { return panel.list()->rowCount() == 30; }));
    // A filter opened for the first time starts at the top instead of taking over the 600 of the
    // one before.
    ASSERT_TRUE(spinUntil([&] { return bar->value() == 0; }));
    QTest::mouseClick(panel.filterStrip()->tabs()[0], Qt::LeftButton);
    // Both conditions are waited for together: a scroll bar clamps its value to its range, so 600
    // can hold only once the list is tall enough again.
    ASSERT_TRUE(spinUntil([&] { return panel.list()->rowCount() == 61 && bar->value() == 600; })) << bar->value();
}

TEST(ChartBoardSubtitle, StandingDeveloperRatingAndSizeInThatOrder)
{
    AppCard rated;
    rated.developer = QStringLiteral("Maker & <b>Co</b>");
    rated.stars = 4.5;
    rated.ratings = 1200;
    AppCard bare;
    AppCard installed;
    installed.installs = 50'000;
    const auto &translations = texts::currentTranslations();
    // The size wording comes from the same function the subtitle is expected to agree with, so
    // this test fixes the order and the separators, not the wording.
    const QString sizeOfRated = appSizeText(rated, translations);
    struct Case
    {
        const AppCard *card;
        bool own;
        bool followed;
        QString subtitle;
    };
    // Missing parts leave no stray separator: the bare card shows its standing alone and the
    // installed one its size alone. In the second case the app is both own and followed, and only
    // the own-app words appear.
    for (const Case &c : {
             Case{&rated, false, false, QStringLiteral("Maker & <b>Co</b> · ★ 4.5 · ") + sizeOfRated},
             Case{&rated, true, true,
                  translations.keywords().tops().thisApp() + QStringLiteral(" · Maker & <b>Co</b> · ★ 4.5 · ") +
                      sizeOfRated},
             Case{&bare, false, true, translations.keywords().tops().yourCompetitor()},
             Case{nullptr, false, false, QString()},
             Case{&installed, false, false, appSizeText(installed, translations)},
         })
        EXPECT_EQ(chartBoardSubtitle(c.card, c.own, c.followed, translations), c.subtitle) << c.subtitle.toStdString();
}
