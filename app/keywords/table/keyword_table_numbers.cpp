/*
 * Turns stored searches and stored module numbers into the rows of a keyword table. Searches are
 * first joined by phrase and market into pairs; the table pass then works out figures for whole
 * markets from those pairs, and only afterwards makes the rows, because each row reads its
 * market's scale and audience size from the half-built table. The table pass comes in two forms,
 * one that leaves its inputs alone and one that uses them up to hold less memory. Apart from the
 * table, numbersBySnapshot computes the built-in numbers day by day from a list of searches. One
 * match cache serves a whole pass in either path.
 */
#include "app/keywords/table/keyword_table_numbers.h"

#include "app/keywords/numbers/leader_relevance.h"
#include "app/keywords/table/table_text_pool.h"
#include "app/sources/markets/market_tables.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>

namespace quorvel {

namespace {

const QString referenceMarket = QStringLiteral("us");
constexpr qint64 referenceRatingsFloor = 200;
// With exactly six shared apps the trim below drops one at each end, so at least four ratios are
// averaged.
constexpr size_t fewestScaleApps = 6;
constexpr double trimmedShare = 0.2;
constexpr double smallestScale = 0.002;

// Mean of the middle values, taken on a sorted copy. Ten values lose floor(0.2 * 10) = 2 at each
// end and the middle six are averaged; four values lose none.
double trimmedMean(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t cut = size_t(std::floor(trimmedShare * double(values.size())));
    // The cuts take at most 40% of the values together, so this holds only for an empty list,
    // where the division below would be by zero.
    if (values.size() <= 2 * cut)
        return 0;
    double sum = 0;
    for (size_t i = cut; i < values.size() - cut; ++i)
        sum += values[i];
    return sum / double(values.size() - 2 * cut);
}

} // namespace

QHash<QString, SnapshotPair> snapshotPairsByKey(std::vector<SearchSnapshot> latest,
                                                std::vector<PreviousReading> previous)
{
    // Of two latest searches with the same key, the later in the list wins. A previous reading
    // with no latest search still gets an entry, so readers must check that latest is set.
    QHash<QString, SnapshotPair> pairs;
    pairs.reserve(qsizetype(latest.size()));
    for (SearchSnapshot &snapshot : latest) {
        // The key is built before the snapshot is moved, since the move may leave its phrase and
        // market empty.
        const QString key = phraseMarketKey(snapshot.phrase, snapshot.marketCode);
        pairs[key].latest = std::move(snapshot);
    }
    for (PreviousReading &reading : previous)
        pairs[phraseMarketKey(reading.phrase, reading.marketCode)].previous =
            DayRanking{std::move(reading.day), std::move(reading.ranking)};
    return pairs;
}

// Compares the ratings of the same apps in a market and in "us", and takes the geometric mean of
// the ratios without their extremes. The result is empty when no search of the reference market is
// present.
std::map<QString, double> marketScalesOf(const std::vector<const SearchSnapshot *> &latest)
{
    std::map<QString, std::map<QString, qint64>> ratings; // market, store id, largest ratings
    for (const SearchSnapshot *snapshot : latest) {
        auto &market = ratings[snapshot->marketCode];
        for (const AppCard &card : snapshot->leaders) {
            // An app shows up in the searches of many phrases, so its largest count is kept. A new
            // entry starts at 0, so the kept count is never negative and the logarithm below stays
            // defined.
            qint64 &kept = market[card.id];
            kept = std::max(kept, card.ratings);
        }
    }
    std::map<QString, double> scales;
    const auto reference = ratings.find(referenceMarket);
    if (reference == ratings.end())
        return scales;
    for (const auto &[market, apps] : ratings) {
        if (market == referenceMarket)
            continue;
        std::vector<double> logs;
        for (const auto &[id, count] : apps) {
            const auto there = reference->second.find(id);
            if (there == reference->second.end() || there->second < referenceRatingsFloor)
                continue;
            // Adding 1 keeps the logarithm finite for an app with no ratings here. An app with 99
            // ratings here and 9999 in the reference gives log(100 / 10000), a ratio of 0.01.
            logs.push_back(std::log((double(count) + 1) / (double(there->second) + 1)));
        }
        if (logs.size() < fewestScaleApps)
            continue;
        // The exponential turns the mean logarithm back into a ratio. The clamp means no market
        // counts as larger than the reference, and none falls to zero.
        scales[market] = std::clamp(std::exp(trimmedMean(std::move(logs))), smallestScale, 1.0);
    }
    return scales;
}

std::map<QString, double> ownAudienceSizes(const std::vector<const SearchSnapshot *> &latest,
                                           const QStringList &markets, const std::optional<QString> &ownStoreId)
{
    std::map<QString, double> sizes;
    if (!ownStoreId)
        return sizes;
    for (const SearchSnapshot *snapshot : latest) {
        if (!markets.contains(snapshot->marketCode))
            continue;
        const EStore store = storeOfMarketCode(snapshot->marketCode);
        for (const AppCard &card : snapshot->leaders) {
            if (card.id != *ownStoreId)
                continue;
            // A card that yields no size is passed over, so a market with only such cards gets no
            // entry at all instead of a zero.
            const std::optional<double> size = appAudienceSize(card, store);
            if (!size)
                continue;
            const auto kept = sizes.find(snapshot->marketCode);
            if (kept == sizes.end())
                sizes[snapshot->marketCode] = *size;
            else if (*size > kept->second)
                kept->second = *size;
        }
    }
    return sizes;
}

// Works in two steps: stored numbers first, then formula results over them. A result of the row's
// day and the module's current version replaces the stored number under that module's id, even one
// of a newer day.
RowModuleNumbers moduleNumbersOfRow(const std::vector<PhraseNumber> &numbers,
                                    const std::vector<FormulaResult> &formulaResults, const std::optional<QString> &day,
                                    const std::map<QString, QString> &moduleVersions)
{
    RowModuleNumbers out;
    for (const PhraseNumber &number : numbers) {
        const auto kept = out.numbersBySource.find(number.source);
        // Of two numbers of one source and the same day, the first in the list stays, because only
        // a strictly later day replaces it.
        if (kept == out.numbersBySource.end())
            out.numbersBySource.emplace(number.source, number);
        else if (number.day > kept->second.day)
            kept->second = number;
    }
    // Without a day no formula result can be matched, so none is attached and no module is marked
    // stale.
    if (!day)
        return out;
    // Results of modules that have no entry in moduleVersions are ignored. With current version
    // "2", a day holding versions "1" and "2" takes "2" in whichever order they come; a day
    // holding only "1" marks the module stale.
    for (const auto &[module, version] : moduleVersions) {
        bool ofTheDay = false;
        const FormulaResult *current = nullptr;
        for (const FormulaResult &result : formulaResults) {
            if (result.module != module || result.day != *day)
                continue;
            ofTheDay = true;
            if (result.version == version) {
                current = &result;
                break;
            }
        }
        if (current) {
            out.numbersBySource[module] = SourceNumber(*current);
        } else if (ofTheDay) {
            out.staleModuleFormulas.insert(module);
        }
    }
    return out;
}

// The market scales and own sizes in `figures` must be filled before the call; a market missing
// from the scales is treated as 1.0.
KeywordRow keywordTableRow(PhraseMatchCache &cache, TableTextPool &texts, const KeywordTableInputs &inputs,
                           const KeywordTable &figures, const TrackedKeyword &keyword, const SnapshotPair &pair)
{
    // Being const and outliving the call, these let the conditional expressions below yield a
    // reference to the stored list or to an empty one, with no list copied.
    static const std::vector<PhraseNumber> noNumbers;
    static const std::vector<FormulaResult> noResults;
    const QString key = phraseMarketKey(keyword.phrase, keyword.marketCode);
    const auto listing = inputs.listings.find(keyword.marketCode);
    const auto size = figures.ownSizes.find(keyword.marketCode);
    const auto scale = figures.marketScales.find(keyword.marketCode);
    KeywordRow row =
        buildKeywordRow(cache, trackedKeywordToRow(keyword),
                        listing == inputs.listings.end() ? std::nullopt : std::optional<StoreListing>(listing->second),
                        size == figures.ownSizes.end() ? std::nullopt : std::optional<double>(size->second), pair,
                        inputs.app.storeId, scale == figures.marketScales.end() ? 1.0 : scale->second, inputs.rules);
    const auto numbers = inputs.numbers.constFind(key);
    const auto results = inputs.formulaResults.constFind(key);
    // The formula results are matched against row.day(), so the row has to be built first.
    RowModuleNumbers modules = moduleNumbersOfRow(numbers == inputs.numbers.constEnd() ? noNumbers : *numbers,
                                                  results == inputs.formulaResults.constEnd() ? noResults : *results,
                                                  row.day(), inputs.moduleVersions);
    row.numbersBySource = std::move(modules.numbersBySource);
    row.staleModuleFormulas = std::move(modules.staleModuleFormulas);
    texts.share(row);
    return row;
}

namespace {

// The keywords left from `next` on, moved into a list of their own size: the list they
// were in, and the rows done from it, are let go.
void dropKeywordsBefore(std::vector<TrackedKeyword> &keywords, size_t next)
{
    // Erasing the front of the old list would keep its full capacity; only a new list gives the
    // memory back.
    std::vector<TrackedKeyword> rest;
    rest.reserve(keywords.size() - next);
    std::move(keywords.begin() + std::ptrdiff_t(next), keywords.end(), std::back_inserter(rest));
    keywords = std::move(rest);
}

// `taken`, when given, is the inputs themselves, nobody else's: each keyword's numbers are
// let go once its row holds them, and the keywords in halves as their rows are made, so a
// huge import's keywords and their rows are not all held at once.
KeywordTable tableOfInputs(const KeywordTableInputs &inputs, const QHash<QString, SnapshotPair> &pairs,
                           KeywordTableInputs *taken)
{
    // These pointers lead into `pairs`, which must stay unchanged while they are used.
    std::vector<const SearchSnapshot *> latest;
    latest.reserve(size_t(pairs.size()));
    for (const SnapshotPair &pair : pairs)
        if (pair.latest)
            latest.push_back(&*pair.latest);

    KeywordTable table;
    table.app = inputs.app;
    const std::map<QString, double> scales =
        inputs.appStoreReference ? marketScalesOf(latest) : std::map<QString, double>();
    // Every market of the table gets an entry: 1.0 for the reference itself, for markets without a
    // worked-out scale, and for all of them when appStoreReference is off.
    for (const QString &market : inputs.markets) {
        const auto scale = scales.find(market);
        table.marketScales[market] = market == referenceMarket || scale == scales.end() ? 1.0 : scale->second;
    }
    table.ownSizes = ownAudienceSizes(latest, inputs.markets, inputs.app.storeId);

    PhraseMatchCache cache;
    TableTextPool texts;
    const SnapshotPair none;
    // Reserved for the full count now, because the keyword list may shrink during the pass.
    table.rows.reserve(inputs.keywords.size());
    // When `taken` is set it points to the same object as `inputs`, so this reference also sees
    // the shortened list that dropKeywordsBefore puts in place. Sizes and positions must be read
    // afresh after each drop.
    const std::vector<TrackedKeyword> &keywords = inputs.keywords;
    size_t next = 0;
    while (next < keywords.size()) {
        const size_t left = keywords.size() - next;
        // With 10000 keywords to take, the turns cover 5000, then 2500, then the remaining 2500 at
        // once, as that is no longer above 4096.
        const size_t end = taken && left > keywordsTakenWhole ? next + left / 2 : keywords.size();
        for (; next < end; ++next) {
            const TrackedKeyword &keyword = keywords[next];
            const QString key = phraseMarketKey(keyword.phrase, keyword.marketCode);
            const auto pair = pairs.constFind(key);
            table.rows.push_back(
                keywordTableRow(cache, texts, inputs, table, keyword, pair == pairs.constEnd() ? none : *pair));
            // An app tracks a phrase once in a market: no later row reads these numbers.
            if (taken)
                taken->numbers.remove(key);
        }
        // The drop waits until the inner loop ends, since `keyword` refers into the list being
        // replaced. The rest then starts at position 0, and squeeze is needed because removing
        // entries does not shrink the hash's own storage.
        if (taken && next < keywords.size()) {
            dropKeywordsBefore(taken->keywords, next);
            next = 0;
            taken->numbers.squeeze();
        }
    }
    return table;
}

} // namespace

KeywordTable keywordTableNumbers(const KeywordTableInputs &inputs, const QHash<QString, SnapshotPair> &pairs)
{
    return tableOfInputs(inputs, pairs, nullptr);
}

KeywordTable keywordTableNumbersTaking(KeywordTableInputs &&inputs, const QHash<QString, SnapshotPair> &pairs)
{
    // The local object owns the inputs until the pass returns, and is handed over both for reading
    // and for emptying.
    KeywordTableInputs taken = std::move(inputs);
    return tableOfInputs(taken, pairs, &taken);
}

std::vector<ChosenNumbers> numbersBySnapshot(std::vector<SearchSnapshot> snapshots,
                                             const std::optional<QString> &ownStoreId, const VerdictRules &rules,
                                             double marketScale)
{
    PhraseMatchCache cache;
    return numbersBySnapshot(std::move(snapshots), ownStoreId, rules, marketScale, cache);
}

// The single marketScale is applied to each snapshot whatever its market, so the searches passed
// together should share one scale.
std::vector<ChosenNumbers> numbersBySnapshot(std::vector<SearchSnapshot> snapshots,
                                             const std::optional<QString> &ownStoreId, const VerdictRules &rules,
                                             double marketScale, PhraseMatchCache &cache)
{
    // The stable sort keeps searches of the same day in the order they came; each still gives its
    // own entry.
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [](const SearchSnapshot &a, const SearchSnapshot &b) { return a.day < b.day; });
    std::vector<ChosenNumbers> out;
    out.reserve(snapshots.size());
    // The days of a phrase mostly show the same leaders: each title is weighed once, and each
    // day looks its leaders up.
    std::optional<LeaderRelevance> relevance;
    for (const SearchSnapshot &snapshot : snapshots) {
        const EStore store = storeOfMarketCode(snapshot.marketCode);
        // The weighed titles hold for one phrase and store, so they are replaced when either
        // changes. Searches that alternate between phrases would rebuild them each time.
        if (!relevance || !relevance->weighs(snapshot.phrase, store))
            relevance.emplace(cache, snapshot.phrase, store);
        // The span owns nothing, so it is used up within this turn, before `relevance` can be
        // replaced.
        const std::span<const double> known =
            relevance->ofLeaders(snapshot.leaders, volumeDepth(store, rules.calibration));
        const BuiltInNumbers numbers = computeBuiltInNumbers(cache, snapshot.leaders, ownStoreId, snapshot.phrase,
                                                             snapshot.ranking, store, marketScale, rules, known);
        ChosenNumbers day;
        day.day = snapshot.day;
        if (ownStoreId)
            day.rank = rankInSnapshot(snapshot, *ownStoreId);
        day.volume = numbers.volume;
        day.difficulty = numbers.difficulty;
        // Without a volumeWithoutOwn, the second volume repeats the first.
        day.secondVolume = numbers.volumeWithoutOwn ? numbers.volumeWithoutOwn : numbers.volume;
        out.push_back(day);
    }
    return out;
}

} // namespace quorvel
