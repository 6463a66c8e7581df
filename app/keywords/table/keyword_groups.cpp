#include "app/keywords/table/keyword_groups.h"

#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

const KeywordColumn rangeColumns[] = {KeywordColumn::rank,   KeywordColumn::direct,     KeywordColumn::floor,
                                      KeywordColumn::volume, KeywordColumn::difficulty, KeywordColumn::day,
                                      KeywordColumn::source};

std::optional<int> bestOf(std::optional<int> a, std::optional<int> b)
{
    if (!a || (b && *b < *a))
        return b;
    return a;
}

std::optional<int> bestRank(const std::vector<std::optional<int>> &ranks)
{
    std::optional<int> best;
    for (const std::optional<int> &rank : ranks)
        if (rank && (!best || *rank < *best))
            best = rank;
    return best;
}

std::optional<qint64> changeOfBests(bool any, std::optional<int> before, std::optional<int> now)
{
    if (!any)
        return std::nullopt;
    return rankChangeOfEntry(before, now);
}

int comparePairs(const std::optional<ValueRange> &a, const std::optional<ValueRange> &b, bool ascending)
{
    if (!a || !b)
        return compareNullsLast(a ? std::optional<double>(a->second) : std::nullopt,
                                b ? std::optional<double>(b->second) : std::nullopt, ascending);
    if (ascending) {
        const int order = compareNullsLast<double>(a->second, b->second, true);
        return order != 0 ? order : compareNullsLast<double>(a->first, b->first, true);
    }
    const int order = compareNullsLast<double>(a->first, b->first, false);
    return order != 0 ? order : compareNullsLast<double>(a->second, b->second, false);
}

std::optional<ValueRange> rangeOf(const KeywordGroup &group, KeywordColumn column)
{
    if (!group.range || group.range->first != column)
        return std::nullopt;
    return group.range->second;
}

// The sorted column's (largest, smallest) over the group's shown rows, when it sorts by one.
void summarizeRange(const KeywordSort &sort, bool sortsByRange, KeywordGroup &group)
{
    group.range.reset();
    if (!sortsByRange)
        return;
    std::optional<ValueRange> range;
    for (const KeywordRow &row : group.rows) {
        if (const std::optional<double> value = keywordColumnValue(sort, row, sort.sortKey)) {
            if (!range)
                range = ValueRange(*value, *value);
            range->first = std::max(range->first, *value);
            range->second = std::min(range->second, *value);
        }
    }
    if (range)
        group.range.emplace(sort.sortKey, *range);
}

// Sums up what of the group's shown rows does not hang on their order or the sorted column.
void summarizeFacts(const KeywordSort &sort, KeywordGroup &group)
{
    group.rivalRank.reset();
    group.favorites = 0;
    group.bestVerdict.reset();
    group.brand = false;
    std::optional<int> bestNow;
    std::optional<int> bestBefore;
    bool searchedBefore = false;
    std::optional<int> bestPeriodNow;
    std::optional<int> bestPeriodStart;
    bool anyPeriod = false;
    for (const KeywordRow &rowOfGroup : group.rows) {
        const KeywordRow *row = &rowOfGroup;
        if (row->dayBefore()) {
            searchedBefore = true;
            bestNow = bestOf(bestNow, row->rank());
            bestBefore = bestOf(bestBefore, row->rankBefore());
        }
        if (const auto start = sort.periodBaseRanks.find(row->keyword.uid); start != sort.periodBaseRanks.end()) {
            anyPeriod = true;
            bestPeriodNow = bestOf(bestPeriodNow, row->rank());
            bestPeriodStart = bestOf(bestPeriodStart, start->second);
        }
        if (const std::optional<int> rival = rivalRankOfRow(sort, *row);
            rival && (!group.rivalRank || *rival < *group.rivalRank))
            group.rivalRank = rival;
        if (row->keyword.favorite)
            ++group.favorites;
        if (row->keyword.brand)
            group.brand = true;
        if (!group.bestVerdict || int(row->verdict) < int(*group.bestVerdict))
            group.bestVerdict = row->verdict;
    }
    group.change = changeOfBests(searchedBefore, bestBefore, bestNow);
    group.periodChange = changeOfBests(anyPeriod, bestPeriodStart, bestPeriodNow);
}

// Negative, zero or positive by the sorted column alone; the keyword column compares the
// phrases' texts.
int compareSortedColumn(const KeywordSort &sort, const KeywordGroup &a, const KeywordGroup &b)
{
    const bool up = sort.sortAscending;
    switch (sort.sortKey) {
    case KeywordColumn::keyword:
        return compareTextsInOrder(a.phrase, b.phrase, up);
    case KeywordColumn::market:
        return compareNullsLast<qint64>(qint64(a.rows.size()), qint64(b.rows.size()), up);
    case KeywordColumn::change:
        return compareNullsLast(a.change, b.change, up);
    case KeywordColumn::verdict:
        return compareNullsLast(a.bestVerdict ? std::optional<int>(int(*a.bestVerdict)) : std::nullopt,
                                b.bestVerdict ? std::optional<int>(int(*b.bestVerdict)) : std::nullopt, up);
    case KeywordColumn::period:
        return compareNullsLast(a.periodChange, b.periodChange, up);
    case KeywordColumn::rival:
        return compareNullsLast(a.rivalRank, b.rivalRank, up);
    default:
        return comparePairs(rangeOf(a, sort.sortKey), rangeOf(b, sort.sortKey), up);
    }
}

// What orders a group under the sort, read once per group rather than in every comparison:
// the sorted column's value (for a range, the end that leads in the direction, then the
// other), as compareSortedColumn compares them.
struct GroupSortKey
{
    bool favorite = false;
    bool valued = false;
    double first = 0;
    double second = 0;
    int phrasePlace = 0;
};

template <typename T>
void setSortValue(GroupSortKey &key, const std::optional<T> &value)
{
    key.valued = value.has_value();
    key.first = value ? double(*value) : 0;
}

GroupSortKey groupSortKeyOf(const KeywordSort &sort, const KeywordGroup &group)
{
    GroupSortKey key;
    key.favorite = group.favorites > 0;
    key.phrasePlace = group.phrasePlace;
    switch (sort.sortKey) {
    case KeywordColumn::keyword:
        setSortValue(key, std::optional<int>(group.phrasePlace));
        break;
    case KeywordColumn::market:
        setSortValue(key, std::optional<qint64>(qint64(group.rows.size())));
        break;
    case KeywordColumn::change:
        setSortValue(key, group.change);
        break;
    case KeywordColumn::verdict:
        setSortValue(key, group.bestVerdict ? std::optional<int>(int(*group.bestVerdict)) : std::nullopt);
        break;
    case KeywordColumn::period:
        setSortValue(key, group.periodChange);
        break;
    case KeywordColumn::rival:
        setSortValue(key, group.rivalRank);
        break;
    default:
        if (const std::optional<ValueRange> range = rangeOf(group, sort.sortKey)) {
            key.valued = true;
            key.first = sort.sortAscending ? range->second : range->first;
            key.second = sort.sortAscending ? range->first : range->second;
        }
    }
    return key;
}

// Puts the phrases' places in the groups: their order by text, worked out once per grouping
// so that the sorts that follow compare numbers.
void placePhrases(std::vector<KeywordGroup> &groups)
{
    std::vector<size_t> byPhrase(groups.size());
    for (size_t i = 0; i < byPhrase.size(); ++i)
        byPhrase[i] = i;
    std::sort(byPhrase.begin(), byPhrase.end(),
              [&](size_t a, size_t b) { return compareTextsInOrder(groups[a].phrase, groups[b].phrase, true) < 0; });
    for (size_t i = 0; i < byPhrase.size(); ++i)
        groups[byPhrase[i]].phrasePlace = int(i);
}

// Moves groups[order[i]] to groups[i] for every i, one cycle of the permutation at a time:
// a second list of groups would hold the whole table's groups twice at once.
void placeInOrder(std::vector<KeywordGroup> &groups, std::vector<size_t> &order)
{
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        KeywordGroup first = std::move(groups[start]);
        size_t at = start;
        while (order[at] != start) {
            const size_t from = order[at];
            groups[at] = std::move(groups[from]);
            order[at] = at;
            at = from;
        }
        groups[at] = std::move(first);
        order[at] = at;
    }
}

// Sums up every group and puts them in the sort's order: favorites ahead of the rest is
// the first key, which keeps the order within each part. The phrases break every tie, so
// the order does not hang on the one the groups came in. Kept facts are not summed up again.
void summarizeAndOrder(const KeywordSort &sort, std::vector<KeywordGroup> &groups, bool factsKept)
{
    // Only the sorted column's range orders the groups; the others would cost a walk over
    // each row's leaders for nothing.
    const bool sortsByRange =
        std::find(std::begin(rangeColumns), std::end(rangeColumns), sort.sortKey) != std::end(rangeColumns);
    for (KeywordGroup &group : groups) {
        summarizeRange(sort, sortsByRange, group);
        if (!factsKept)
            summarizeFacts(sort, group);
    }
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<GroupSortKey> keys;
    keys.reserve(groups.size());
    for (const KeywordGroup &group : groups)
        keys.push_back(groupSortKeyOf(sort, group));
    const bool up = sort.sortAscending;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const GroupSortKey &x = keys[a];
        const GroupSortKey &y = keys[b];
        if (sort.favoritesFirst && x.favorite != y.favorite)
            return x.favorite;
        if (x.valued != y.valued)
            return x.valued; // empty values last in both directions
        if (x.valued) {
            if (x.first != y.first)
                return (x.first < y.first) == up;
            if (x.second != y.second)
                return (x.second < y.second) == up;
        }
        return x.phrasePlace < y.phrasePlace;
    });
    placeInOrder(groups, order);
}

} // namespace

std::optional<qint64> groupPeriodChange(const std::vector<KeywordRow> &rows,
                                        const std::map<QString, std::optional<int>> &startRanks)
{
    std::vector<std::optional<int>> now;
    std::vector<std::optional<int>> start;
    for (const KeywordRow &row : rows) {
        const auto found = startRanks.find(row.keyword.uid);
        if (found == startRanks.end())
            continue;
        now.push_back(row.rank());
        start.push_back(found->second);
    }
    return changeOfBests(!now.empty(), bestRank(start), bestRank(now));
}

int compareKeywordGroups(const KeywordSort &sort, const KeywordGroup &a, const KeywordGroup &b)
{
    const int order = compareSortedColumn(sort, a, b);
    return order != 0 ? order : compareTextsInOrder(a.phrase, b.phrase, true);
}

std::vector<KeywordGroup> groupKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &shown,
                                           const std::vector<KeywordRow> &visibleAllMarkets)
{
    std::vector<const KeywordRow *> visible;
    visible.reserve(visibleAllMarkets.size());
    for (const KeywordRow &row : visibleAllMarkets)
        visible.push_back(&row);
    return groupKeywordRows(sort, shown, visible);
}

std::vector<KeywordGroup> groupKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &shown,
                                           const std::vector<const KeywordRow *> &visibleAllMarkets)
{
    return groupKeywordRows(sort, KeywordRowRefs(shown), visibleAllMarkets);
}

std::vector<KeywordGroup> groupKeywordRows(const KeywordSort &sort, const KeywordRowRefs &shown,
                                           const std::vector<const KeywordRow *> &visibleAllMarkets)
{
    // The rows are gathered over pointers, which the groups keep; the groups are then
    // summed up and ordered.
    // The phrases are counted first so the groups take exactly the room they need: grown one
    // by one, a huge table's groups would hold up to twice their size while they move.
    QHash<QString, size_t> indexOfPhrase;
    indexOfPhrase.reserve(qsizetype(shown.size()));
    std::vector<size_t> groupOfRow;
    groupOfRow.reserve(shown.size());
    for (const KeywordRow &row : shown) {
        auto found = indexOfPhrase.constFind(row.keyword.phrase);
        if (found == indexOfPhrase.constEnd())
            found = indexOfPhrase.insert(row.keyword.phrase, size_t(indexOfPhrase.size()));
        groupOfRow.push_back(*found);
    }
    std::vector<KeywordGroup> groups(size_t(indexOfPhrase.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        KeywordGroup &group = groups[groupOfRow[i]];
        if (group.rows.empty())
            group.phrase = shown[i].keyword.phrase;
        group.rows.push_back(shown[i]);
    }
    groupOfRow = {};
    for (const KeywordRow *row : visibleAllMarkets)
        if (const auto found = indexOfPhrase.constFind(row->keyword.phrase); found != indexOfPhrase.constEnd())
            groups[*found].byMarket.assign(row);
    indexOfPhrase = {};
    placePhrases(groups);
    summarizeAndOrder(sort, groups, false);
    return groups;
}

void regroupKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &shown,
                        const std::vector<size_t> &groupOfRow, std::vector<KeywordGroup> &groups, bool factsKept)
{
    regroupKeywordRows(sort, KeywordRowRefs(shown), groupOfRow, groups, factsKept);
}

void regroupKeywordRows(const KeywordSort &sort, const KeywordRowRefs &shown, const std::vector<size_t> &groupOfRow,
                        std::vector<KeywordGroup> &groups, bool factsKept)
{
    // The phrases and the rows of every market stay as they were grouped.
    for (KeywordGroup &group : groups)
        group.rows.clear();
    for (size_t i = 0; i < shown.size(); ++i)
        groups[groupOfRow[i]].rows.push_back(shown[i]);
    summarizeAndOrder(sort, groups, factsKept);
}

std::vector<size_t> groupIndexOfRows(const std::vector<KeywordRow> &shown, const std::vector<KeywordGroup> &groups)
{
    std::vector<size_t> groupOfRow(shown.size());
    for (size_t g = 0; g < groups.size(); ++g)
        for (const KeywordRow &row : groups[g].rows)
            groupOfRow[size_t(&row - shown.data())] = g;
    return groupOfRow;
}

std::vector<size_t> groupIndexOfRows(const KeywordRowRefs &shown, const std::vector<KeywordGroup> &groups)
{
    // The shown rows by their place in memory, so each group's row finds its index.
    std::vector<std::pair<const KeywordRow *, size_t>> byAddress;
    byAddress.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        byAddress.emplace_back(&shown[i], i);
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<size_t> groupOfRow(shown.size());
    for (size_t g = 0; g < groups.size(); ++g)
        for (const KeywordRow &row : groups[g].rows) {
            const auto found =
                std::lower_bound(byAddress.begin(), byAddress.end(), std::pair<const KeywordRow *, size_t>(&row, 0));
            groupOfRow[found->second] = g;
        }
    return groupOfRow;
}

} // namespace quorvel
