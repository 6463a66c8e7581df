#pragma once

#include "app/keywords/table/keyword_row_order.h"

#include <optional>

namespace quorvel {

// A press on a column's header: the same column flips the direction, another
// one becomes the sort column in its own default direction.
KeywordSort withKeywordSort(KeywordSort sort, KeywordColumn column);
// A press on a source's number column: the same source and kind flip, another
// becomes the sorted source, descending.
KeywordSort withSourceSort(KeywordSort sort, const QString &sourceId, NumberKind kind);

// Width of the phrase column in logical pixels: the lead part (54, else 26),
// 18, 210, the market column's 74 when shown, and 18.
int keywordNameColumnWidth(bool leadPart, bool marketColumn);
// By default the market column shows when no single market is in scope.
int keywordNameColumnWidth(bool leadPart, const std::optional<QString> &activeMarket);

} // namespace quorvel
