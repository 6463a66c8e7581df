#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// What the keyword table of an app shows beside its rows.
struct KeywordTableContext
{
    TrackedApp app;
    std::vector<AppCard> rivals; // in the app's order; their ids key their rank columns
    std::vector<ExtraNumberColumn> extraColumns;
    // The chosen volume and difficulty sources, when one other than the built-in one is.
    std::optional<QString> volumeSourceLabel;
    std::optional<QString> difficultySourceLabel;
};

// One cell: a text or a number as text (absent values are empty). A text cell that a
// spreadsheet would run as a formula is written with a leading "'".
struct KeywordTableCell
{
    QString text;
    bool number = false;
    bool operator==(const KeywordTableCell &) const = default;
};

struct KeywordTableColumn
{
    QString key; // "keyword", "rank", ...; "rival:" + store id; "volume:"/"difficulty:" + source id
    QString label; // in the interface language
    std::function<KeywordTableCell(const KeywordRow &)> cell;
};

// The columns of the copied keyword table of the app, in their order: for an app its
// ranks, move, listing spot and rivals; for an idea the titles and entry floor.
std::vector<KeywordTableColumn> keywordTableColumns(const KeywordTableContext &context);

// The rows as a tab-separated table: a header line of labels, then a line per row;
// cells holding a tab, a quote or a line break quoted with inner quotes doubled;
// every line ends with "\r\n". Empty without rows.
QString keywordRowsAsTsv(const KeywordTableContext &context, const std::vector<KeywordRow> &rows);

// The cell as written into the table: guarded, then quoted where it must be.
QString tsvCellText(const KeywordTableCell &cell);

} // namespace quorvel
