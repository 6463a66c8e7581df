#pragma once
// The sortable header cells of the keyword columns over the workspace's order: active
// on the sorted column with its direction's arrow, a press sorting by the column (or
// flipping it). The cells follow every change of the order, whoever made it.
#include "app/core/settings/app_settings.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/ui/keywords/keyword_table_host.h"

#include <optional>

class QWidget;

namespace quorvel {

class KeywordWorkspace;
class SortableHeader;

// "Volume" or "Difficulty"; with the main source's short label after " · " when the
// main source is not the built-in one.
QString numberColumnLabel(NumberKind kind, const std::optional<QString> &leadShortLabel);

// The cell of a column: of the given width, else stretching to an equal share; numbers
// sit at the end.
SortableHeader *keywordHeaderCell(KeywordWorkspace &workspace, const QString &label, KeywordColumn column,
                                  const QString &tooltip = {}, bool endAligned = true,
                                  std::optional<int> width = std::nullopt);
// The cell of a source's number column.
SortableHeader *sourceHeaderCell(KeywordWorkspace &workspace, const QString &label, const QString &sourceId,
                                 NumberKind kind, const QString &tooltip = {}, std::optional<int> width = std::nullopt);

// The keyword table's own header cells (the keyword and market columns) over the
// workspace, for the table's host to hand out.
SortableHeader *keywordTableHeaderCell(KeywordWorkspace &workspace, KeywordHeaderColumn column, const QString &label);

} // namespace quorvel
