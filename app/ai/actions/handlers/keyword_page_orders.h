#pragma once

#include "app/keywords/table/keyword_table.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace quorvel {

// The rows of a keyword table a list's filters keep, in the list's order, remembered for the
// last few tables and lists asked for: the pages of one list are cut from one sort. The list
// of a table brought up to date after a write is the list of the table it came from, its rows
// made again put in their places.
class KeywordPageOrders
{
public:
    using Rows = std::vector<const KeywordRow *>;
    using Keeps = std::function<bool(const KeywordRow &)>;
    using Before = std::function<bool(const KeywordRow &, const KeywordRow &)>;
    static constexpr size_t rememberedOrders = 8;

    // The remembered rows of the table under the key, or the rows `keeps` keeps in the
    // order `before` gives (a strict total order), remembered. The rows point into the
    // table: they hold while the caller holds the table.
    std::shared_ptr<const Rows> rowsOf(const std::shared_ptr<const KeywordTable> &table, const QString &key,
                                       const Keeps &keeps, const Before &before);

private:
    // An entry's rows are read only for the very table they were made of: its serial and
    // its rows' place in memory. Of an earlier table only their places are used.
    struct Entry
    {
        qint64 serial = 0;
        const KeywordRow *firstRow = nullptr;
        size_t rowCount = 0;
        QString key;
        std::shared_ptr<const Rows> rows;
    };
    std::list<Entry> m_entries; // oldest first
};

} // namespace quorvel
