#pragma once

#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_row_refs.h"
#include "app/keywords/table/market_row_refs.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// (largest, smallest) of a number column over a group's rows.
using ValueRange = std::pair<double, double>;

// One phrase across the markets in scope. Its rows are the lists' it was grouped from,
// not copies: they stay valid while those lists are kept unchanged.
struct KeywordGroup
{
    QString phrase;
    KeywordRowRefs rows; // the shown rows of the phrase
    MarketRowRefs byMarket; // its rows that are not hidden, every market
    // The sorted column's, when it is rank, direct, floor, volume, difficulty, day or source: held
    // in place, as a list of its own would take a block of the heap for each of a million groups.
    std::optional<std::pair<KeywordColumn, ValueRange>> range;
    std::optional<qint64> change;
    std::optional<qint64> periodChange;
    std::optional<int> rivalRank;
    int favorites = 0;
    std::optional<EStance> bestVerdict;
    bool brand = false;
    int phrasePlace = 0; // among the phrases of the groups it was grouped with, by text
};

// Best rank now against the best at the start; rows without an entry left out.
std::optional<qint64> groupPeriodChange(const std::vector<KeywordRow> &rows,
                                        const std::map<QString, std::optional<int>> &startRanks);

// Negative, zero or positive; the phrases decide a tie, ascending.
int compareKeywordGroups(const KeywordSort &sort, const KeywordGroup &a, const KeywordGroup &b);

// One group per phrase of the shown rows (in their first order), with the rows of
// every market that are not hidden; ordered by the sort, favorites first when asked.
// The groups point into `shown` and the visible rows, which must outlive them.
std::vector<KeywordGroup> groupKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &shown,
                                           const std::vector<KeywordRow> &visibleAllMarkets);
// The same with the visible rows held elsewhere.
std::vector<KeywordGroup> groupKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &shown,
                                           const std::vector<const KeywordRow *> &visibleAllMarkets);
// The same with the shown rows held elsewhere too: the groups point into the rows themselves.
std::vector<KeywordGroup> groupKeywordRows(const KeywordSort &sort, const KeywordRowRefs &shown,
                                           const std::vector<const KeywordRow *> &visibleAllMarkets);
// The groups of the same shown rows made again after a sort, without grouping the phrases
// again: `groupOfRow` holds each shown row's index in `groups` (their old order); each
// group's rows take their order in `shown`, and the groups are summed up and ordered anew.
// With `factsKept` (the sort's rival and period starts as when they were summed up) only
// the sorted column's ranges are summed up again: the rest does not hang on the order.
void regroupKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &shown,
                        const std::vector<size_t> &groupOfRow, std::vector<KeywordGroup> &groups,
                        bool factsKept = false);
void regroupKeywordRows(const KeywordSort &sort, const KeywordRowRefs &shown, const std::vector<size_t> &groupOfRow,
                        std::vector<KeywordGroup> &groups, bool factsKept = false);
// Each shown row's index in the groups made from them.
std::vector<size_t> groupIndexOfRows(const std::vector<KeywordRow> &shown, const std::vector<KeywordGroup> &groups);
std::vector<size_t> groupIndexOfRows(const KeywordRowRefs &shown, const std::vector<KeywordGroup> &groups);

} // namespace quorvel
