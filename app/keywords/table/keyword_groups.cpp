#include "app/keywords/table/keyword_groups.h"

#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

const KeywordColumn rangeColumns[] = {KeywordColumn::rank,   KeywordColumn::direct,     KeywordColumn::floor,
                                      KeywordColumn::volume, KeywordColumn::difficulty, KeywordColumn::day,
                                      KeywordColumn::source};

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
    const auto found = group.ranges.find(column);
    return found == group.ranges.end() ? std::nullopt : std::optional<ValueRange>(found->second);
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
        now.push_back(row.rank);
        start.push_back(found->second);
    }
    return changeOfBests(!now.empty(), bestRank(start), bestRank(now));
}

int compareKeywordGroups(const KeywordSort &sort, const KeywordGroup &a, const KeywordGroup &b)
{
    const bool up = sort.sortAscending;
    int order = 0;
    switch (sort.sortKey) {
    case KeywordColumn::keyword:
        order = compareTextsInOrder(a.phrase, b.phrase, up);
        break;
    case KeywordColumn::market:
        order = compareNullsLast<qint64>(qint64(a.rows.size()), qint64(b.rows.size()), up);
        break;
    case KeywordColumn::change:
        order = compareNullsLast(a.change, b.change, up);
        break;
    case KeywordColumn::verdict:
        order = compareNullsLast(a.bestVerdict ? std::optional<int>(int(*a.bestVerdict)) : std::nullopt,
                                 b.bestVerdict ? std::optional<int>(int(*b.bestVerdict)) : std::nullopt, up);
        break;
    case KeywordColumn::period:
        order = compareNullsLast(a.periodChange, b.periodChange, up);
        break;
    case KeywordColumn::rival:
        order = compareNullsLast(a.rivalRank, b.rivalRank, up);
        break;
    default:
        order = comparePairs(rangeOf(a, sort.sortKey), rangeOf(b, sort.sortKey), up);
    }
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
    std::vector<KeywordGroup> groups;
    QHash<QString, size_t> indexOfPhrase;
    for (const KeywordRow &row : shown) {
        auto found = indexOfPhrase.constFind(row.keyword.phrase);
        if (found == indexOfPhrase.constEnd()) {
            found = indexOfPhrase.insert(row.keyword.phrase, groups.size());
            groups.push_back(KeywordGroup{});
            groups.back().phrase = row.keyword.phrase;
        }
        groups[*found].rows.push_back(row);
    }
    for (const KeywordRow *row : visibleAllMarkets)
        if (const auto found = indexOfPhrase.constFind(row->keyword.phrase); found != indexOfPhrase.constEnd())
            groups[*found].byMarket[row->keyword.marketCode] = *row;

    for (KeywordGroup &group : groups) {
        std::vector<std::optional<int>> now;
        std::vector<std::optional<int>> before;
        bool searchedBefore = false;
        for (const KeywordRow &row : group.rows) {
            for (KeywordColumn column : rangeColumns) {
                const std::optional<double> value = keywordColumnValue(sort, row, column);
                if (!value)
                    continue;
                auto [range, fresh] = group.ranges.try_emplace(column, *value, *value);
                if (!fresh) {
                    range->second.first = std::max(range->second.first, *value);
                    range->second.second = std::min(range->second.second, *value);
                }
            }
            if (row.dayBefore) {
                searchedBefore = true;
                now.push_back(row.rank);
                before.push_back(row.rankBefore);
            }
            if (const std::optional<int> rival = rivalRankOfRow(sort, row);
                rival && (!group.rivalRank || *rival < *group.rivalRank))
                group.rivalRank = rival;
            if (row.keyword.favorite)
                ++group.favorites;
            if (row.keyword.brand)
                group.brand = true;
            if (!group.bestVerdict || int(row.verdict) < int(*group.bestVerdict))
                group.bestVerdict = row.verdict;
        }
        group.change = changeOfBests(searchedBefore, bestRank(before), bestRank(now));
        group.periodChange = groupPeriodChange(group.rows, sort.periodBaseRanks);
    }
    std::sort(groups.begin(), groups.end(),
              [&](const KeywordGroup &a, const KeywordGroup &b) { return compareKeywordGroups(sort, a, b) < 0; });
    if (sort.favoritesFirst)
        std::stable_partition(groups.begin(), groups.end(), [](const KeywordGroup &g) { return g.favorites > 0; });
    return groups;
}

} // namespace quorvel
