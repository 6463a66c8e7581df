#pragma once

#include "app/keywords/numbers/keyword_row.h"

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

QUORVEL_ENUM(KeywordColumn, keyword, market, rank, change, direct, floor, volume, difficulty, verdict, day, period,
             rival, source)

// Keyword id to day to rank (absent: searched, not listed).
using RankHistory = std::map<QString, std::map<QString, std::optional<int>>>;

// The number column a source sort reads.
struct SourcePick
{
    NumberKind kind = NumberKind::volume;
    QString sourceId;
    bool operator==(const SourcePick &) const = default;
};

// The order the user chose and what its day, rival, source and period keys read.
struct KeywordSort
{
    KeywordColumn sortKey = KeywordColumn::volume;
    bool sortAscending = false;
    bool favoritesFirst = true;
    std::optional<QString> sortDay;
    std::optional<QString> sortRivalId;
    std::optional<SourcePick> sortSource;
    RankHistory rankHistory;
    std::map<QString, std::optional<int>> periodBaseRanks; // keyword id to the rank at the period's start
};

// Ascending for keyword, market, rank, direct, floor, verdict, day and rival.
bool defaultSortAscending(KeywordColumn column);

// Before minus now; 0 when equal; +1,000,000 on entering, -1,000,000 on leaving.
qint64 rankChangeOfEntry(std::optional<int> before, std::optional<int> now);
// How many of the row's ten leaders have a title matching the phrase by 0.8 or more.
int inTitlesCount(const KeywordRow &row);
// The smallest known audience among the row's ten leaders, rounded.
std::optional<qint64> entryFloorOf(const KeywordRow &row);
// The volume and difficulty the table shows and filters by: the chosen sources'
// when the row carries them, else the built-in ones.
std::optional<int> shownVolume(const KeywordRow &row);
std::optional<int> shownDifficulty(const KeywordRow &row);

std::optional<int> historyRankOn(const RankHistory &history, const QString &keywordId, const QString &day);
std::optional<int> dayRankOfRow(const KeywordSort &sort, const KeywordRow &row);
std::optional<int> rivalRankOfRow(const KeywordSort &sort, const KeywordRow &row);
std::optional<int> sourceNumberOfRow(const KeywordSort &sort, const KeywordRow &row);
std::optional<qint64> periodMoveOfRow(const KeywordSort &sort, const KeywordRow &row);

// The row's value under a number key (all but keyword and market), empty as the table says.
std::optional<double> keywordColumnValue(const KeywordSort &sort, const KeywordRow &row, KeywordColumn column);

// Empty values last in both directions.
template <typename T>
int compareNullsLast(const std::optional<T> &a, const std::optional<T> &b, bool ascending)
{
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    if (*a == *b)
        return 0;
    const bool less = *a < *b;
    return (less == ascending) ? -1 : 1;
}
int compareTextsInOrder(const QString &a, const QString &b, bool ascending);

int compareKeywordRows(const KeywordSort &sort, const KeywordRow &a, const KeywordRow &b);
// Each row's place among the rows by phrase, then market (the order that breaks every tie
// of a sort), and its phrase's place among the phrases: worked out once for a list of rows,
// so that its sorts compare numbers, not texts.
struct KeywordRowTies
{
    const KeywordRow *first = nullptr; // the rows' list; a row's index is its distance from here
    std::vector<int> place;
    std::vector<int> phrasePlace; // equal for the rows of one phrase
};
KeywordRowTies keywordRowTiesOf(const std::vector<KeywordRow> &rows);

// A new list in the chosen order; favorites first when the sort says so.
std::vector<KeywordRow> sortKeywordRows(const KeywordSort &sort, const std::vector<KeywordRow> &rows);
// The same order over rows held elsewhere, without copying them.
std::vector<const KeywordRow *> orderKeywordRows(const KeywordSort &sort, const std::vector<const KeywordRow *> &rows);
// The same order, the rows being of the list the ties were worked out for.
std::vector<const KeywordRow *> orderKeywordRows(const KeywordSort &sort, const std::vector<const KeywordRow *> &rows,
                                                 const KeywordRowTies &ties);

} // namespace quorvel
