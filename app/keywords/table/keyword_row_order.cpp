/*
 * Turns keyword rows into sortable values and puts them in the order a KeywordSort asks for.
 * keywordColumnValue gets a number column's value from the small helpers above it, while the
 * keyword and market columns are ordered by text. compareKeywordRows works on one pair; both
 * orderKeywordRows work out each row's key once and then sort pointers. Ties fall to the phrase,
 * then the market code, ascending whatever the sort's direction. The orderKeywordRows that takes
 * ties needs them made first by keywordRowTiesOf, from the very list its rows point into.
 */
#include "app/keywords/table/keyword_row_order.h"

#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/number_results.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Used when one side has no rank. It lies far beyond a usual move, such as 35 for 40 to 5, so
// entries and exits gather at the two ends of a sort.
constexpr qint64 enteredChange = 1000000;
constexpr double titleMatchFloor = 0.8;
constexpr size_t leadersCounted = 10;

std::optional<double> asReal(std::optional<qint64> value)
{
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

std::optional<double> asReal(std::optional<int> value)
{
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

} // namespace

bool defaultSortAscending(KeywordColumn column)
{
    switch (column) {
    case KeywordColumn::change:
    case KeywordColumn::volume:
    case KeywordColumn::difficulty:
    case KeywordColumn::period:
    case KeywordColumn::source:
        return false;
    default:
        return true;
    }
}

qint64 rankChangeOfEntry(std::optional<int> before, std::optional<int> now)
{
    // Two empty ranks are equal as well, so a keyword unlisted on both sides gives 0 and is taken
    // for neither an entry nor an exit.
    if (before == now)
        return 0;
    if (!before)
        return enteredChange;
    if (!now)
        return -enteredChange;
    // A smaller rank is better, so a climb is positive: 12 before and 5 now gives 7, the reverse
    // gives -7.
    return qint64(*before) - qint64(*now);
}

int inTitlesCount(const KeywordRow &row)
{
    int count = 0;
    // The list may hold fewer than ten entries, and an empty one counts 0. Relevances of 0.9, 0.8
    // and 0.79 count 2, as the floor itself is included.
    for (size_t i = 0; i < std::min(row.leaderRelevance().size(), leadersCounted); ++i)
        if (row.leaderRelevance()[i] >= titleMatchFloor)
            ++count;
    return count;
}

std::optional<qint64> entryFloorOf(const KeywordRow &row)
{
    const EStore store = storeOfMarketCode(row.keyword.marketCode);
    std::optional<double> smallest;
    for (size_t i = 0; i < std::min(row.leaders().size(), leadersCounted); ++i) {
        const std::optional<double> size = appAudienceSize(row.leaders()[i], store);
        // Unknown sizes are passed over, and so is NaN: taken as the first size it would stay the
        // smallest, since no comparison with it is true.
        if (size && !std::isnan(*size) && (!smallest || *size < *smallest))
            smallest = size;
    }
    if (!smallest)
        return std::nullopt;
    return qint64(std::llround(*smallest));
}

std::optional<int> shownVolume(const KeywordRow &row)
{
    // Once the row carries number results, their value stands even when it is empty; the built-in
    // number does not fill the gap.
    return row.numberResults ? row.numberResults->volume.value : row.builtIn.volume;
}

std::optional<int> shownDifficulty(const KeywordRow &row)
{
    return row.numberResults ? row.numberResults->difficulty.value : row.builtIn.difficulty;
}

std::optional<int> historyRankOn(const RankHistory &history, const QString &keywordId, const QString &day)
{
    const auto keyword = history.find(keywordId);
    if (keyword == history.end())
        return std::nullopt;
    const auto entry = keyword->second.find(day);
    // Empty both when the day has no entry and when its entry holds no rank, so callers can't tell
    // the two cases apart.
    return entry == keyword->second.end() ? std::nullopt : entry->second;
}

std::optional<int> dayRankOfRow(const KeywordSort &sort, const KeywordRow &row)
{
    if (!sort.sortDay)
        return std::nullopt;
    return historyRankOn(sort.rankHistory, row.keyword.uid, *sort.sortDay);
}

std::optional<int> rivalRankOfRow(const KeywordSort &sort, const KeywordRow &row)
{
    if (!sort.sortRivalId || !row.day())
        return std::nullopt;
    // indexOf counts from 0 and gives -1 when the rival is not listed, so index 0 becomes rank 1
    // and -1 becomes empty.
    const qsizetype index = row.ranking().indexOf(*sort.sortRivalId);
    return index < 0 ? std::nullopt : std::optional<int>(int(index) + 1);
}

std::optional<int> sourceNumberOfRow(const KeywordSort &sort, const KeywordRow &row)
{
    if (!sort.sortSource)
        return std::nullopt;
    return numberFromSource(row, sort.sortSource->sourceId, sort.sortSource->kind);
}

std::optional<qint64> periodMoveOfRow(const KeywordSort &sort, const KeywordRow &row)
{
    const auto base = sort.periodBaseRanks.find(row.keyword.uid);
    // A missing base means no value at all, while a base that is present but empty means unlisted
    // at the start: with a rank now, that counts as an entry, 1,000,000.
    if (base == sort.periodBaseRanks.end())
        return std::nullopt;
    return rankChangeOfEntry(base->second, row.rank());
}

std::optional<double> keywordColumnValue(const KeywordSort &sort, const KeywordRow &row, KeywordColumn column)
{
    switch (column) {
    case KeywordColumn::rank:
        return asReal(row.rank());
    case KeywordColumn::change:
        // Without a day before there is nothing to compare with, so the value is empty and sorts
        // last. With one, an empty earlier rank is a real entry or an unchanged absence.
        if (!row.dayBefore())
            return std::nullopt;
        return double(rankChangeOfEntry(row.rankBefore(), row.rank()));
    // A row without a day stays empty here and sorts last, instead of passing for a row whose
    // count is truly 0.
    case KeywordColumn::direct:
        return row.day() ? std::optional<double>(inTitlesCount(row)) : std::nullopt;
    case KeywordColumn::floor:
        return row.day() ? asReal(entryFloorOf(row)) : std::nullopt;
    case KeywordColumn::volume:
        return asReal(shownVolume(row));
    case KeywordColumn::difficulty:
        return asReal(shownDifficulty(row));
    case KeywordColumn::verdict:
        // Verdicts sort by their enum numbers, so changing the order of the EStance values changes
        // this column's order.
        return double(int(row.verdict));
    case KeywordColumn::day:
        return asReal(dayRankOfRow(sort, row));
    case KeywordColumn::period:
        return asReal(periodMoveOfRow(sort, row));
    case KeywordColumn::rival:
        return asReal(rivalRankOfRow(sort, row));
    case KeywordColumn::source:
        return asReal(sourceNumberOfRow(sort, row));
    // These two have no number. Callers must compare their texts, or every row would look equal
    // under them.
    case KeywordColumn::keyword:
    case KeywordColumn::market:
        break;
    }
    return std::nullopt;
}

int compareTextsInOrder(const QString &a, const QString &b, bool ascending)
{
    const int order = QString::compare(a, b, Qt::CaseSensitive);
    // Only the sign of QString::compare has a meaning, so it is brought to -1, 0 or 1 before a
    // descending order turns it round.
    const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return ascending ? sign : -sign;
}

// Leaves favoritesFirst aside: a caller that wants favorites ahead has to compare that before
// calling this.
int compareKeywordRows(const KeywordSort &sort, const KeywordRow &a, const KeywordRow &b)
{
    int order = 0;
    switch (sort.sortKey) {
    case KeywordColumn::keyword:
        order = compareTextsInOrder(a.keyword.phrase, b.keyword.phrase, sort.sortAscending);
        break;
    case KeywordColumn::market:
        order = compareTextsInOrder(countryDisplayName(a.keyword.marketCode), countryDisplayName(b.keyword.marketCode),
                                    sort.sortAscending);
        break;
    default:
        order = compareNullsLast(keywordColumnValue(sort, a, sort.sortKey), keywordColumnValue(sort, b, sort.sortKey),
                                 sort.sortAscending);
    }
    if (order != 0)
        return order;
    order = compareTextsInOrder(a.keyword.phrase, b.keyword.phrase, true);
    if (order != 0)
        return order;
    return compareTextsInOrder(a.keyword.marketCode, b.keyword.marketCode, true);
}

std::vector<const KeywordRow *> orderKeywordRows(const KeywordSort &sort, const std::vector<const KeywordRow *> &rows)
{
    // Each row's value is worked out once, not once per comparison; favorites ahead of the
    // rest is the first key, which keeps the order within each part.
    struct Keyed
    {
        // True for a non-favorite when favorites go first, and false sorts before true. With
        // favoritesFirst off it is false for every row and decides nothing.
        bool later;
        std::optional<double> value;
        QString text;
        const KeywordRow *row;
    };
    const bool byText = sort.sortKey == KeywordColumn::keyword || sort.sortKey == KeywordColumn::market;
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const KeywordRow *row : rows) {
        Keyed entry{sort.favoritesFirst && !row->keyword.favorite, std::nullopt, QString(), row};
        if (sort.sortKey == KeywordColumn::keyword)
            entry.text = row->keyword.phrase;
        else if (sort.sortKey == KeywordColumn::market)
            entry.text = countryDisplayName(row->keyword.marketCode);
        else
            entry.value = keywordColumnValue(sort, *row, sort.sortKey);
        keyed.push_back(std::move(entry));
    }
    const bool ascending = sort.sortAscending;
    // std::sort doesn't keep the order of equal elements, so the phrase and market code are
    // compared too; only rows alike in all keys may come out in either order.
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.later != b.later)
            return b.later;
        int order =
            byText ? compareTextsInOrder(a.text, b.text, ascending) : compareNullsLast(a.value, b.value, ascending);
        if (order == 0)
            order = compareTextsInOrder(a.row->keyword.phrase, b.row->keyword.phrase, true);
        if (order == 0)
            order = compareTextsInOrder(a.row->keyword.marketCode, b.row->keyword.marketCode, true);
        return order < 0;
    });
    std::vector<const KeywordRow *> ordered;
    ordered.reserve(keyed.size());
    for (const Keyed &entry : keyed)
        ordered.push_back(entry.row);
    return ordered;
}

KeywordRowTies keywordRowTiesOf(const std::vector<KeywordRow> &rows)
{
    KeywordRowTies ties;
    // A pointer into `rows`: the ties hold only while that list is neither reallocated nor
    // reordered, and its phrases and market codes stay the same.
    ties.first = rows.data();
    std::vector<int> byPhrase(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        byPhrase[i] = int(i);
    // Sorts indexes, not rows, then turns them into places. Phrases b, a, a with markets x, x, y
    // give the indexes 1, 2, 0, so place becomes 2, 0, 1 and phrasePlace 1, 0, 0.
    std::sort(byPhrase.begin(), byPhrase.end(), [&](int a, int b) {
        const int order = compareTextsInOrder(rows[size_t(a)].keyword.phrase, rows[size_t(b)].keyword.phrase, true);
        if (order != 0)
            return order < 0;
        return compareTextsInOrder(rows[size_t(a)].keyword.marketCode, rows[size_t(b)].keyword.marketCode, true) < 0;
    });
    ties.place.resize(rows.size());
    ties.phrasePlace.resize(rows.size());
    int phrasePlace = -1;
    for (size_t i = 0; i < byPhrase.size(); ++i) {
        const KeywordRow &row = rows[size_t(byPhrase[i])];
        // The test for i == 0 comes first, which keeps i - 1 in range and moves the count from -1
        // to 0.
        if (i == 0 || row.keyword.phrase != rows[size_t(byPhrase[i - 1])].keyword.phrase)
            ++phrasePlace;
        ties.place[size_t(byPhrase[i])] = int(i);
        ties.phrasePlace[size_t(byPhrase[i])] = phrasePlace;
    }
    return ties;
}

std::vector<const KeywordRow *> orderKeywordRows(const KeywordSort &sort, const std::vector<const KeywordRow *> &rows,
                                                 const KeywordRowTies &ties)
{
    // As the order above, with the texts' order read off the ties: the phrase's place for
    // the keyword column, the country name's place among the markets for the market column.
    struct Keyed
    {
        bool later;
        std::optional<double> value;
        int place;
        const KeywordRow *row;
    };
    QHash<QString, int> marketPlaces;
    if (sort.sortKey == KeywordColumn::market) {
        // Collects each market code once, so a country name is looked up per market and not per
        // row.
        QSet<QString> codes;
        for (const KeywordRow *row : rows)
            codes.insert(row->keyword.marketCode);
        std::vector<std::pair<QString, QString>> names; // (country name, market code)
        for (const QString &code : std::as_const(codes))
            names.emplace_back(countryDisplayName(code), code);
        std::sort(names.begin(), names.end(),
                  [](const auto &a, const auto &b) { return compareTextsInOrder(a.first, b.first, true) < 0; });
        int place = -1;
        for (size_t i = 0; i < names.size(); ++i) {
            // Codes with the same country name share a place, as equal texts would, and leave the
            // decision to the tie: names A, A, B get 0, 0, 1.
            if (i == 0 || names[i].first != names[i - 1].first)
                ++place;
            marketPlaces.insert(names[i].second, place);
        }
    }
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const KeywordRow *row : rows) {
        // Pointer subtraction holds only inside one array, so each row must be an element of the
        // list the ties were made from; a copy of a row won't do.
        const size_t index = size_t(row - ties.first);
        Keyed entry{sort.favoritesFirst && !row->keyword.favorite, std::nullopt, ties.place[index], row};
        // Places go in as numbers, so one comparison serves text and number columns alike and the
        // direction applies to both.
        if (sort.sortKey == KeywordColumn::keyword)
            entry.value = double(ties.phrasePlace[index]);
        else if (sort.sortKey == KeywordColumn::market)
            entry.value = double(marketPlaces.value(row->keyword.marketCode));
        else
            entry.value = keywordColumnValue(sort, *row, sort.sortKey);
        keyed.push_back(entry);
    }
    const bool ascending = sort.sortAscending;
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.later != b.later)
            return b.later;
        const int order = compareNullsLast(a.value, b.value, ascending);
        // The place is compared ascending in either direction, so with equal volumes phrase a
        // stays ahead of phrase b in a descending sort too.
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<const KeywordRow *> ordered;
    ordered.reserve(keyed.size());
    for (const Keyed &entry : keyed)
        ordered.push_back(entry.row);
    return ordered;
}

std::vector<KeywordRow> sortKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &rows)
{
    // Sorting moves only pointers into `rows`; each row is copied once, after its final position
    // is known.
    std::vector<const KeywordRow *> pointers;
    pointers.reserve(rows.size());
    for (const KeywordRow &row : rows)
        pointers.push_back(&row);
    std::vector<KeywordRow> sorted;
    sorted.reserve(rows.size());
    for (const KeywordRow *row : orderKeywordRows(sort, pointers))
        sorted.push_back(*row);
    return sorted;
}

} // namespace quorvel
