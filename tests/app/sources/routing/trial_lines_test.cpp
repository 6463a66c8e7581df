/*
 * Fixes the wording and the choices behind the lines of a module trial: the market and phrase it
 * tries, the label of a listing field in each store, and the sentence shown for each step. The
 * tests build plain values, pass them to the functions and compare whole strings, so a change of
 * punctuation, plural or rounding fails here. No module runs and no clock is read; durations are
 * passed in.
 */
#include "app/sources/routing/listing_field_labels.h"
#include "app/sources/routing/trial_lines.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Markets of nullopt mean the manifest sets no limit, while a list allows only what it names.
ModuleManifest readsOf(std::set<EStore> stores, std::optional<QStringList> markets)
{
    ModuleManifest manifest;
    manifest.readsStores = std::move(stores);
    manifest.readsMarkets = std::move(markets);
    return manifest;
}

TEST(TrialLines, MarketsAndSamplePhrases)
{
    struct Case
    {
        const char *what;
        ModuleManifest manifest;
        EStore store;
        std::optional<QString> market;
    };
    // " GP-DE " matches gp-de, so blanks and letter case do not count, and "us" is passed over as
    // a market of another store. With only "us" and "de" listed nothing is left for Google Play,
    // so the result is nullopt even though the store is read.
    const Case reads[] = {
        {"default market", readsOf({EStore::appStore, EStore::googlePlay}, std::nullopt), EStore::googlePlay, "gp-us"},
        {"only gp-de listed", readsOf({EStore::googlePlay}, QStringList{"us", " GP-DE "}), EStore::googlePlay, "gp-de"},
        {"App Store markets only", readsOf({EStore::appStore, EStore::googlePlay}, QStringList{"us", "de"}),
         EStore::googlePlay, std::nullopt},
        {"store not read", readsOf({EStore::appStore}, std::nullopt), EStore::ruStore, std::nullopt},
    };
    for (const Case &c : reads)
        EXPECT_EQ(trialMarketForReads(c.manifest, c.store), c.market) << c.what;

    EXPECT_EQ(trialMarketForScope({{EStore::appStore}, std::nullopt}, EStore::appStore), "us");
    EXPECT_EQ(trialMarketForScope({{EStore::googlePlay}, QStringList{"gp-fr", "gp-de"}}, EStore::googlePlay), "gp-de")
        << "the first of the store's table, not of the list";
    EXPECT_EQ(trialMarketForScope({{EStore::appStore}, std::nullopt}, EStore::googlePlay), std::nullopt);

    EXPECT_EQ(trialSamplePhrase("rs-ru"), QString::fromUtf8("шагомер"));
    EXPECT_EQ(trialSamplePhrase("us"), "step counter");
    // An unknown market falls back to the English phrase, so there is always something to search
    // for.
    EXPECT_EQ(trialSamplePhrase("nowhere"), "step counter");
}

TEST(TrialLines, ListingLabelsByStore)
{
    struct Case
    {
        EListingField field;
        EStore store;
        const char *label;
    };
    // The same field has different names by store: name is "Title" only on Google Play here, and
    // subtitle is "Short description" on both Google Play and RuStore.
    const Case cases[] = {
        {EListingField::name, EStore::appStore, "Name"},
        {EListingField::name, EStore::googlePlay, "Title"},
        {EListingField::name, EStore::ruStore, "Name"},
        {EListingField::subtitle, EStore::appStore, "Subtitle"},
        {EListingField::subtitle, EStore::ruStore, "Short description"},
        {EListingField::keywords, EStore::googlePlay, "Keywords"},
        {EListingField::description, EStore::appStore, "Description"},
        {EListingField::description, EStore::googlePlay, "Full description"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listingFieldLabel(c.field, c.store), c.label) << enumName(c.field).toStdString();
    EXPECT_EQ(subtitleFieldLabel(EStore::googlePlay), "Short description");
}

TEST(TrialLines, EnglishLinesOfEachStep)
{
    ResultsAnswer results;
    // The ranking gives the number of apps and the map the number detailed: two ranked ids and one
    // entry read as "2 apps, 1 detailed".
    results.ranking = {"1", "2"};
    results.apps = {{"1", AppCard{}}};
    CardsAnswer cards;
    CardDetails withCategory;
    withCategory.categories = QStringList{"games"};
    // Two cards, one with categories, against three asked ids give "2 of 3, 1 with categories".
    cards.cards = {{"1", withCategory}, {"2", CardDetails{}}};
    ChartAnswer chart;
    // The kinds differ in length so that a line counting the wrong one shows: free has 3 places,
    // and newFree, which is absent, counts as 0.
    chart.rankings = {{EChartKind::paid, {"1"}}, {EChartKind::free, {"1", "2", "3"}}};
    ListingAnswer listing;
    listing.name = "N";
    listing.keywords = "k";
    // Subtitle is set after keywords, yet the line names it first: the order is the line's own.
    // The unset description is left out.
    listing.subtitle = "s";
    struct Case
    {
        QString line;
        QString expected;
    };
    // Times are rounded to a tenth of a second: 1449 ms gives 1.4, 50 ms goes up to 0.1 and 0 ms
    // stays 0.0. Ideas list at most three phrases, so four become "a, b, c" and an ellipsis,
    // though the count still says 4. A missing difficulty shows as a dash. In the formula answer
    // the first number, 12, is the difficulty and the fourth, 80, the demand.
    const Case cases[] = {
        {trialResultsLine("chess", "us", results, 1449ms),
         "\u201cchess\u201d, United States: 2 apps, 1 detailed in the answer \u2014 1.4 s"},
        {trialCardsLine(cards, 3, 200ms), "2 of 3, 1 with categories \u2014 0.2 s"},
        {trialListingLine("Chess", listing, EStore::googlePlay, 1000ms),
         "\u201cChess\u201d: Title, Short description, Keywords \u2014 1.0 s"},
        {trialListingLine("Chess", std::nullopt, EStore::appStore, 1000ms),
         "\u201cChess\u201d: no page in this country \u2014 1.0 s"},
        {trialChartLine("Games", EChartKind::free, chart, 50ms), "\u201cGames\u201d, Top free: 3 places \u2014 0.1 s"},
        {trialChartLine("Games", EChartKind::newFree, chart, 0ms),
         "\u201cGames\u201d, Top new free: 0 places \u2014 0.0 s"},
        {trialHintsLine("su", {"sudoku"}, 300ms), "\u201csu\u201d: 1 phrase \u2014 0.3 s"},
        {trialFindAppsLine("chess", 10, 300ms), "\u201cchess\u201d: 10 apps \u2014 0.3 s"},
        {trialNumbersLine("step counter", "gp-de", ScaledPhraseNumbers{40, std::nullopt, 1, 2, std::nullopt}, 2000ms),
         "Numbers: \u201cstep counter\u201d, Germany: demand 40, difficulty \u2013 \u2014 2.0 s"},
        {trialNumbersLine("x", "us", std::nullopt, 2000ms),
         "Numbers: \u201cx\u201d, United States: nothing in its data \u2014 2.0 s"},
        {trialIdeasLine("x", {"a"}, 100ms), "Ideas: 1 phrase \u2014 a \u2014 0.1 s"},
        {trialIdeasLine("x", {"a", "b", "c", "d"}, 100ms), "Ideas: 4 phrases \u2014 a, b, c\u2026 \u2014 0.1 s"},
        {trialIdeasLine("x", {}, 100ms), "Ideas: none for \u201cx\u201d \u2014 0.1 s"},
        {trialFormulaLine("x", "us", QDate(2026, 5, 31), ModuleFormulaAnswer{12, std::nullopt, std::nullopt, 80, {}},
                          1500ms),
         "Formula: \u201cx\u201d, United States, the search results of 31 May: demand 80, difficulty 12 \u2014 1.5 s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.line, c.expected);
}

} // namespace
