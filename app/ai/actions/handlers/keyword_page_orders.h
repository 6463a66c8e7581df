#pragma once

#include "app/keywords/table/keyword_table.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace quorvel {

// The rows of a keyword table a list's filters keep, in the list's order, remembered for the
// last few tables and lists asked for: the pages of one list are cut from one sort.
class KeywordPageOrders
{
public:
    using Rows = std::vector<const KeywordRow *>;
    static constexpr size_t rememberedOrders = 8;

    // The remembered rows of the table under the key, or those `make` gives, remembered.
    // The rows point into the table: they hold while the caller holds the table.
    std::shared_ptr<const Rows> rowsOf(const std::shared_ptr<const KeywordTable> &table, const QString &key,
                                       const std::function<Rows()> &make);

private:
    struct Entry
    {
        std::weak_ptr<const KeywordTable> table;
        QString key;
        std::shared_ptr<const Rows> rows;
    };
    std::list<Entry> m_entries; // oldest first
};

} // namespace quorvel
