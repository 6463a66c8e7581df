#pragma once

#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/ops/keyword_table_text.h"

#include <QStringList>

#include <vector>

namespace quorvel {

// The rows' distinct phrases, in the order first met.
QStringList distinctPhrases(const std::vector<KeywordRow> &rows);
// The distinct phrases joined by the separator.
QString phrasesText(const std::vector<KeywordRow> &rows, ECopySeparator separator);

// Put on the system clipboard; each gives the count its notice names (the distinct
// phrases, the rows). Nothing is copied for no rows.
int copyPhrases(const std::vector<KeywordRow> &rows, ECopySeparator separator);
int copyTable(const KeywordTableContext &context, const std::vector<KeywordRow> &rows);

} // namespace quorvel
