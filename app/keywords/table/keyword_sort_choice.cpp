/*
 * Gives the sort that follows when a column or source is chosen, and the keyword name column's
 * width. Choosing the current key again turns its direction round; a new key starts in its default
 * direction.
 */
#include "app/keywords/table/keyword_sort_choice.h"

namespace quorvel {

KeywordSort withKeywordSort(KeywordSort sort, KeywordColumn column)
{
    if (sort.sortKey == column) {
        sort.sortAscending = !sort.sortAscending;
        return sort;
    }
    sort.sortKey = column;
    sort.sortAscending = defaultSortAscending(column);
    return sort;
}

KeywordSort withSourceSort(KeywordSort sort, const QString &sourceId, NumberKind kind)
{
    const SourcePick pick{kind, sourceId};
    // Another source or kind is a new choice, even with the source key already active.
    if (sort.sortKey == KeywordColumn::source && sort.sortSource == pick) {
        sort.sortAscending = !sort.sortAscending;
        return sort;
    }
    sort.sortSource = pick;
    sort.sortKey = KeywordColumn::source;
    sort.sortAscending = defaultSortAscending(KeywordColumn::source);
    return sort;
}

int keywordNameColumnWidth(bool leadPart, bool marketColumn)
{
    // With neither part 26 + 18 + 210 + 18 = 272; with both, 374.
    return (leadPart ? 54 : 26) + 18 + 210 + (marketColumn ? 74 : 0) + 18;
}

int keywordNameColumnWidth(bool leadPart, const std::optional<QString> &activeMarket)
{
    return keywordNameColumnWidth(leadPart, !activeMarket.has_value());
}

} // namespace quorvel
