/*
 * Makes the filtered and sorted row list of a keyword table and remembers it for later calls.
 * rowsOf looks for an entry under the key: one made of the same table is handed back, one of the
 * table it was updated from is carried over, and otherwise the rows are filtered and sorted in
 * full. Entries hold bare pointers into tables they don't own, which is why serial, address and
 * row count are compared first.
 */
#include "app/ai/actions/handlers/keyword_page_orders.h"

#include <algorithm>
#include <optional>

namespace quorvel {

namespace {

// Filters before sorting, so `before` is asked about kept rows only. The pointers refer to the
// table's own rows, so the table must stay alive and unchanged while the list is used.
KeywordPageOrders::Rows keptInOrder(const KeywordTable &table, const KeywordPageOrders::Keeps &keeps,
                                    const KeywordPageOrders::Before &before)
{
    KeywordPageOrders::Rows kept;
    for (const KeywordRow &row : table.rows)
        if (keeps(row))
            kept.push_back(&row);
    std::stable_sort(kept.begin(), kept.end(),
                     [&before](const KeywordRow *a, const KeywordRow *b) { return before(*a, *b); });
    return kept;
}

// The earlier table's list with each row taken over at its new place and the rows made
// again put where the order puts them.
KeywordPageOrders::Rows carriedOver(const KeywordPageOrders::Rows &earlier, const KeywordRow *earlierFirst,
                                    size_t earlierCount, const KeywordTable &table,
                                    const KeywordPageOrders::Keeps &keeps, const KeywordPageOrders::Before &before)
{
    // Turns the table's new-to-old map into old-to-new, with -1 for rows that are gone. For two
    // earlier rows and earlierRows {1, -1, 0}, nowAt becomes {2, 0}: the old row 0 is now row 2,
    // and the old row 1 is now row 0.
    std::vector<int> nowAt(earlierCount, -1);
    for (size_t i = 0; i < table.earlierRows.size(); ++i)
        if (const int was = table.earlierRows[i]; was >= 0 && size_t(was) < earlierCount)
            nowAt[size_t(was)] = int(i);
    KeywordPageOrders::Rows rows;
    rows.reserve(earlier.size() + 8);
    // An old pointer serves just to work out its index and is not dereferenced. Carried rows are
    // neither filtered nor compared again, so this relies on them being unchanged in whatever
    // `keeps` and `before` read.
    for (const KeywordRow *row : earlier)
        if (const int at = nowAt[size_t(row - earlierFirst)]; at >= 0)
            rows.push_back(&table.rows[size_t(at)]);
    const auto order = [&before](const KeywordRow *a, const KeywordRow *b) { return before(*a, *b); };
    // Rows made again have a negative earlier index and go through the filter here. The binary
    // search needs `rows` sorted by the same order, which holds as the carried rows keep their
    // sequence and each insertion respects it.
    for (size_t i = 0; i < table.earlierRows.size(); ++i)
        if (table.earlierRows[i] < 0 && keeps(table.rows[i])) {
            const KeywordRow *row = &table.rows[i];
            rows.insert(std::upper_bound(rows.begin(), rows.end(), row, order), row);
        }
    return rows;
}

} // namespace

// The key has to stand for both the filter and the order: the two functions are not compared, so
// different ones under the same key would get each other's list.
std::shared_ptr<const KeywordPageOrders::Rows>
KeywordPageOrders::rowsOf(const std::shared_ptr<const KeywordTable> &table, const QString &key, const Keeps &keeps,
                          const Before &before)
{
    const KeywordRow *first = table->rows.data();
    // A table with serial 0 can't be told from another, so the search is skipped and its list is
    // made in full.
    const bool known = table->serial != 0;
    std::optional<Rows> made;
    for (auto entry = m_entries.begin(); known && entry != m_entries.end(); ++entry) {
        if (entry->key != key)
            continue;
        if (entry->serial == table->serial && entry->firstRow == first && entry->rowCount == table->rows.size()) {
            // The newest goes last, so the least used goes first.
            m_entries.splice(m_entries.end(), m_entries, entry);
            return m_entries.back().rows;
        }
        if (table->updatedFrom != 0 && entry->serial == table->updatedFrom &&
            table->earlierRows.size() == table->rows.size()) {
            made = carriedOver(*entry->rows, entry->firstRow, entry->rowCount, *table, keeps, before);
            break;
        }
    }
    auto rows = std::make_shared<const Rows>(made ? std::move(*made) : keptInOrder(*table, keeps, before));
    // The list is shared with the caller, so dropping an old entry below doesn't take away a list
    // still in use.
    m_entries.push_back(Entry{table->serial, first, table->rows.size(), key, rows});
    while (m_entries.size() > rememberedOrders)
        m_entries.pop_front();
    return rows;
}

} // namespace quorvel
