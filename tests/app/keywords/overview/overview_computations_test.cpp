// The overview's own figures: the move of a keyword's place, the over-limit lines of a
// stored listing, what needs attention and the order of the countries table.

#include "app/keywords/overview/attention_items.h"
#include "app/keywords/overview/keyword_moves.h"
#include "app/keywords/overview/market_order.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

std::string describe(const std::optional<int> &rank)
{
    return rank ? std::to_string(*rank) : std::string("none");
}

TEST(KeywordMove, FollowsTheTopTenBeforeShowingUpOrGoing)
{
    struct Case
    {
        std::optional<int> before;
        std::optional<int> now;
        // Empty when there is no move to report.
        std::optional<EChartMove> move;
    };
    // Crossing the tenth place wins over showing up or going: from none to 7 is enteredTop, not
    // appeared, and from 7 to none is leftTop. Place 10 is inside and 11 outside. With no crossing
    // a missing rank decides, then the comparison, where the smaller number is better: 5 to 3 is
    // up. Equal ranks and two missing ones give no move.
    const Case cases[] = {
        {12, 9, EChartMove::enteredTop},
        {9, 12, EChartMove::leftTop},
        {std::nullopt, 30, EChartMove::appeared},
        {30, std::nullopt, EChartMove::vanished},
        {std::nullopt, 7, EChartMove::enteredTop},
        {7, std::nullopt, EChartMove::leftTop},
        {5, 3, EChartMove::up},
        {3, 5, EChartMove::down},
        {40, 20, EChartMove::up},
        {20, 40, EChartMove::down},
        {10, 11, EChartMove::leftTop},
        {11, 10, EChartMove::enteredTop},
        {4, 4, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keywordMoveOf(c.before, c.now), c.move) << describe(c.before) << " -> " << describe(c.now);
}

// The defaults keep within the length limits, so a case spells out just the field it is about. The
// default keywords are 10 characters, though, and would raise a fieldRoom item for an App Store
// market in the attention cases, which is why those in scope pass their own.
StoreListing listingOf(const QString &market, const QString &name, const QString &subtitle = QStringLiteral("Sub"),
                       const QString &keywords = QStringLiteral("alpha,beta"), const QString &description = {})
{
    StoreListing listing;
    listing.appId = QStringLiteral("app");
    listing.marketCode = market;
    listing.name = name;
    listing.subtitle = subtitle;
    listing.keywords = keywords;
    listing.description = description;
    return listing;
}

TEST(ListingLimitLines, NamesEachLongFieldByItsStoresLabel)
{
    struct Case
    {
        const char *what;
        StoreListing listing;
        QStringList lines;
    };
    // One code point, but two UTF-16 units in a QString: 30 of them have a size() of 60 and must
    // still fit a limit of 30.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The same field has another label and limit by store: 31 characters of name are a "Title" on
    // Google Play and a "Name" on the App Store, and RuStore takes 50. The subtitle is Google
    // Play's short description with a limit of 80 instead of 30. A field exactly at its limit
    // gives no line.
    const Case cases[] = {
        {"Google Play title of 31", listingOf("gp-us", QString(31, 'a')), {"Title is 31 characters, the limit is 30"}},
        {"App Store name of 31", listingOf("us", QString(31, 'a')), {"Name is 31 characters, the limit is 30"}},
        {"RuStore name of 50 fits", listingOf("rs-ru", QString(50, 'a')), {}},
        {"App Store subtitle of 31",
         listingOf("us", "Name", QString(31, 'b')),
         {"Subtitle is 31 characters, the limit is 30"}},
        {"Google Play short description of 81",
         listingOf("gp-de", "Name", QString(81, 'b')),
         {"Short description is 81 characters, the limit is 80"}},
        {"App Store keywords of 101",
         listingOf("us", "Name", "Sub", QString(101, 'k')),
         {"Keywords is 101 characters, the limit is 100"}},
        {"App Store description is not checked here", listingOf("us", "Name", "Sub", "k", QString(4500, 'd')), {}},
        {"Google Play full description of 4001",
         listingOf("gp-us", "Name", "Sub", "", QString(4001, 'd')),
         {"Full description is 4001 characters, the limit is 4000"}},
        {"30 emoji are 30 code points", listingOf("us", emoji.repeated(30)), {}},
        {"two long fields in field order",
         listingOf("us", QString(31, 'a'), QString(32, 'b')),
         {"Name is 31 characters, the limit is 30", "Subtitle is 32 characters, the limit is 30"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listingLimitLines(c.listing), c.lines) << c.what;
}

TEST(DaysBetweenDayKeys, CountsWholeDaysEitherWay)
{
    // Counts from the first day to the second, here across the end of a year; swapping the two
    // flips the sign.
    EXPECT_EQ(daysBetweenDayKeys("2026-12-28", "2027-01-01"), 4);
    EXPECT_EQ(daysBetweenDayKeys("2027-01-01", "2026-12-28"), -4);
    EXPECT_EQ(daysBetweenDayKeys("2027-01-01", "2027-01-01"), 0);
    // A key that is no real date, here month 13, gives 0, the same as two equal days, so the
    // result alone can't tell the two apart.
    EXPECT_EQ(daysBetweenDayKeys("2026-13-05", "2027-01-01"), 0);
}

// An empty day stands for a keyword never scanned. The default verdict raises no item, so a case
// names a verdict just where it counts. The uid joins phrase and market, which keeps the same
// phrase in two markets apart.
KeywordRow rowOf(const QString &market, const QString &phrase, std::optional<QString> day,
                 EStance verdict = EStance::keep)
{
    KeywordRow row;
    row.keyword.uid = phrase + QLatin1Char(':') + market;
    row.keyword.marketCode = market;
    row.keyword.phrase = phrase;
    row.editSearch().day = std::move(day);
    row.verdict = verdict;
    return row;
}

// The fixed day that ages are counted to: a scan of 2026-12-28 is 4 days old.
const QString today = QStringLiteral("2027-01-01");

struct AttentionCase
{
    const char *what;
    QHash<QString, StoreListing> listings;
    std::vector<KeywordRow> rows;
    // The markets in scope. Rows and listings of other markets are left out, and an item lists its
    // markets in this order.
    QStringList markets;
    // What the number of an item means goes with its kind: days for staleScan, free characters for
    // fieldRoom, a count of rows for neverScanned, toSwap and dead, and 0 for the other kinds.
    std::vector<AttentionItem> items;
};

// Keyed by market code, so a second listing of the same market would replace the first.
QHash<QString, StoreListing> listingsOf(std::initializer_list<StoreListing> listings)
{
    QHash<QString, StoreListing> byMarket;
    for (const StoreListing &listing : listings)
        byMarket.insert(listing.marketCode, listing);
    return byMarket;
}

// A market's age comes from its newest scan, and the item carries the largest age among the stale
// markets. With "us" scanned on the 20th and the 27th it is 5 days old, "de" from the 25th is 7,
// so the item says 7 and not 12. A row without a day counts as never scanned and for nothing else,
// even if its verdict is swap: of three swap rows with one unscanned, toSwap counts 2.
TEST(AttentionItems, ListEachKindOnceInItsOrder)
{
    using K = EAttentionKind;
    // Leaves 5 of 100 characters free, too few for a fieldRoom item, so the case that uses it
    // shows the missing subtitle alone.
    const QString filled = QString(95, 'k');
    // Room in the keyword field counts from 12 free characters: 88 used give an item, 89 don't.
    // Over several markets the largest room is the number: 80 used leave 20, "short" leaves 95. A
    // blank field is fieldUnknown instead of 100 free. Repeated words are matched beyond exact
    // spelling, since "photos" meets "Photo" in the name; that field is 97 characters long, so it
    // raises no room item as well. A listing with a blank name counts as unread and gives no
    // listing items, whatever its other fields hold.
    const AttentionCase cases[] = {
        {"3 days is not stale, 4 days is",
         {},
         {rowOf("us", "a", "2026-12-29"), rowOf("de", "b", "2026-12-28")},
         {"us", "de"},
         {{K::staleScan, {"de"}, 4}}},
        {"the oldest age is the number",
         {},
         {rowOf("us", "a", "2026-12-20"), rowOf("us", "c", "2026-12-27"), rowOf("de", "b", "2026-12-25")},
         {"us", "de"},
         {{K::staleScan, {"us", "de"}, 7}}},
        {"88 characters leave 12 free",
         listingsOf({listingOf("us", "Name", "Sub", QString(88, 'k'))}),
         {},
         {"us"},
         {{K::fieldRoom, {"us"}, 12}}},
        {"89 characters leave 11: no item",
         listingsOf({listingOf("us", "Name", "Sub", QString(89, 'k'))}),
         {},
         {"us"},
         {}},
        {"100 characters leave none", listingsOf({listingOf("us", "Name", "Sub", QString(100, 'k'))}), {}, {"us"}, {}},
        {"the largest room of two markets",
         listingsOf({listingOf("us", "Name", "Sub", QString(80, 'k')), listingOf("de", "Name", "Sub", "short")}),
         {},
         {"us", "de"},
         {{K::fieldRoom, {"us", "de"}, 95}}},
        {"Google Play and RuStore have no keyword field",
         listingsOf({listingOf("gp-us", "Name", "Sub", ""), listingOf("rs-ru", "Name", "Sub", "name")}),
         {},
         {"gp-us", "rs-ru"},
         {}},
        {"a blank keyword field is not typed in",
         listingsOf({listingOf("us", "Name", "Sub", "   ")}),
         {},
         {"us"},
         {{K::fieldUnknown, {"us"}, 0}}},
        {"keyword words the name carries",
         listingsOf({listingOf("us", "Photo Editor", "Sub", QString(90, QLatin1Char('k')) + ",photos")}),
         {},
         {"us"},
         {{K::repeatedWords, {"us"}, 0}}},
        {"an empty subtitle, Google Play too",
         listingsOf({listingOf("gp-us", "Name", "  "), listingOf("us", "Name", "", filled)}),
         {},
         {"us", "gp-us"},
         {{K::noSubtitle, {"us", "gp-us"}, 0}}},
        {"an over-long field",
         listingsOf({listingOf("gp-us", QString(31, 'a'))}),
         {},
         {"gp-us"},
         {{K::overLimit, {"gp-us"}, 0}}},
        {"an unread listing gives no listing item, its rows still count",
         listingsOf({listingOf("us", "  ", "", "", QString(5000, 'd'))}),
         {rowOf("us", "a", std::nullopt), rowOf("us", "b", "2026-12-31", EStance::dead)},
         {"us"},
         {{K::neverScanned, {"us"}, 1}, {K::dead, {"us"}, 1}}},
        {"2 and 3 never scanned give one item of 5",
         {},
         {rowOf("us", "a", std::nullopt), rowOf("us", "b", std::nullopt), rowOf("de", "c", std::nullopt),
          rowOf("de", "d", std::nullopt), rowOf("de", "e", std::nullopt)},
         {"us", "de"},
         {{K::neverScanned, {"us", "de"}, 5}}},
        {"swap and dead count scanned rows only",
         {},
         {rowOf("us", "a", "2026-12-31", EStance::swap), rowOf("us", "b", std::nullopt, EStance::swap),
          rowOf("de", "c", "2026-12-31", EStance::swap), rowOf("de", "d", "2026-12-31", EStance::dead)},
         {"us", "de"},
         {{K::neverScanned, {"us"}, 1}, {K::toSwap, {"us", "de"}, 2}, {K::dead, {"de"}, 1}}},
        {"markets out of scope are not listed",
         listingsOf({listingOf("de", "Name", "")}),
         {rowOf("de", "a", std::nullopt)},
         {"us"},
         {}},
        {"every kind in the declared order",
         listingsOf({listingOf("us", QString(31, 'a'), "", "alpha"), listingOf("fr", "Name", "Sub", "")}),
         {rowOf("us", "a", "2026-12-20", EStance::swap), rowOf("us", "b", std::nullopt),
          rowOf("fr", "c", "2026-12-31", EStance::dead)},
         {"us", "fr"},
         {{K::overLimit, {"us"}, 0},
          {K::staleScan, {"us"}, 12},
          {K::neverScanned, {"us"}, 1},
          {K::noSubtitle, {"us"}, 0},
          {K::fieldRoom, {"us"}, 95},
          {K::fieldUnknown, {"fr"}, 0},
          {K::toSwap, {"us"}, 1},
          {K::dead, {"fr"}, 1}}},
    };
    for (const AttentionCase &c : cases) {
        const std::vector<AttentionItem> items = buildAttentionItems(c.listings, c.rows, c.markets, today);
        // Stops the test before the loop indexes both lists by the same i; a mismatch within an
        // item lets the remaining items and cases run on.
        ASSERT_EQ(items.size(), c.items.size()) << c.what;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].kind, c.items[i].kind) << c.what << " item " << i;
            EXPECT_EQ(items[i].markets, c.items[i].markets) << c.what << " item " << i;
            EXPECT_EQ(items[i].number, c.items[i].number) << c.what << " item " << i;
        }
    }
}

// topThree and topTen are given as running totals and split here into bands that don't overlap: 3
// and 6 become 1 first, 2 in topThree and 3 in topTen. So topThree must be at least 1 and topTen
// no smaller than topThree, or a band turns negative.
HistorySummary summaryOf(int keywords, int scanned, int topThree, int topTen, double visibility, int climbed,
                         int slipped, std::optional<QString> lastScan)
{
    HistorySummary summary;
    summary.keywords = keywords;
    summary.scanned = scanned;
    summary.bands[ERankBand::first] = 1;
    summary.bands[ERankBand::topThree] = topThree - 1;
    summary.bands[ERankBand::topTen] = topTen - topThree;
    summary.bands[ERankBand::beyond] = 3;
    summary.visibility = visibility;
    summary.climbed = climbed;
    summary.slipped = slipped;
    summary.lastScan = std::move(lastScan);
    return summary;
}

TEST(SortMarkets, OrdersByEachColumnWithTheUnscannedLast)
{
    // The app's own order, which also decides between markets with equal figures.
    const QStringList markets{"us", "de", "fr", "jp", "ru"};
    const std::map<QString, HistorySummary> summaries{
        {"us", summaryOf(10, 10, 3, 6, 12.5, 4, 1, "2026-12-30")},
        {"de", summaryOf(30, 0, 1, 1, 0, 0, 0, std::nullopt)},
        {"fr", summaryOf(20, 20, 2, 6, 40.0, 0, 5, "2026-12-31")},
        {"jp", summaryOf(5, 5, 4, 8, 3.0, 2, 0, "2026-11-02")},
        // "ru" has no summary: all zero and never scanned.
    };
    struct Case
    {
        EMarketColumn column;
        bool ascending;
        QStringList order;
    };
    // The country column follows the given list or its reverse. For visibility, moved and scanned
    // the markets never scanned, "de" and "ru", stay last in both directions, but for keywords and
    // topTen they take part with their numbers, so "ru" comes first when ascending. Moved is
    // climbed minus slipped: "us" 4 - 1 = 3, "jp" 2, "fr" -5. "us" and "fr" tie at 6 in the top
    // ten and keep their order either way, so one direction is not simply the other reversed.
    const Case cases[] = {
        {EMarketColumn::country, true, {"us", "de", "fr", "jp", "ru"}},
        {EMarketColumn::country, false, {"ru", "jp", "fr", "de", "us"}},
        {EMarketColumn::keywords, false, {"de", "fr", "us", "jp", "ru"}},
        {EMarketColumn::keywords, true, {"ru", "jp", "us", "fr", "de"}},
        {EMarketColumn::visibility, false, {"fr", "us", "jp", "de", "ru"}},
        {EMarketColumn::visibility, true, {"jp", "us", "fr", "de", "ru"}},
        // Equal top-ten counts keep the app's order in both directions.
        {EMarketColumn::topTen, false, {"jp", "us", "fr", "de", "ru"}},
        {EMarketColumn::topTen, true, {"ru", "de", "us", "fr", "jp"}},
        {EMarketColumn::topThree, false, {"jp", "us", "fr", "de", "ru"}},
        {EMarketColumn::moved, false, {"us", "jp", "fr", "de", "ru"}},
        {EMarketColumn::moved, true, {"fr", "jp", "us", "de", "ru"}},
        {EMarketColumn::scanned, false, {"fr", "us", "jp", "de", "ru"}},
        {EMarketColumn::scanned, true, {"jp", "us", "fr", "de", "ru"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sortMarkets(markets, summaries, c.column, c.ascending), c.order)
            << enumName(c.column).toStdString() << (c.ascending ? " ascending" : " descending");
}

TEST(SortMarkets, NumbersStartWithTheLargest)
{
    // Walks the enum itself, so a column added later is held to the same rule without a change
    // here.
    for (EMarketColumn column : enumMembers<EMarketColumn>())
        EXPECT_EQ(startsAscending(column), column == EMarketColumn::country) << enumName(column).toStdString();
}

} // namespace
