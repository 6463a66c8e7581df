#pragma once
// The lines of the keyword table worked out once per build: one entry per row, or per
// group of one phrase over several markets with its rows under it while it is open; and
// the row keys in the order the lines show them, for range picks.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/table/keyword_row_refs.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// One phrase over the app's markets, as the table shows it. Its rows are held elsewhere
// (the workspace's shown rows): whoever shows the group keeps them alive.
struct KeywordTableGroup
{
    QString key;
    QString phrase;
    KeywordRowRefs rows;
    EListingSpot spot = EListingSpot::none;
    bool brand = false;
};

struct KeywordTableEntry
{
    const KeywordTableGroup *group = nullptr; // a group line
    bool member = false; // a row line under its open group
    const KeywordRow *row = nullptr; // a row line
};

struct KeywordTableEntries
{
    std::vector<KeywordTableEntry> entries;
    QStringList shownKeyOrder;
};

// Without groups one entry per row. With groups: a group of one row is a plain row line;
// any other a group line, followed by its rows while its key is open. Null groups: no
// grouping. The entries point into `rows` and `groups`, which must outlive them.
KeywordTableEntries buildKeywordTableEntries(const std::vector<KeywordRow> &rows,
                                             const std::vector<KeywordTableGroup> *groups,
                                             const QSet<QString> &openGroups);

QStringList rowKeysOf(const std::vector<KeywordRow> &rows);
QStringList rowKeysOf(const KeywordRowRefs &rows);

} // namespace quorvel
