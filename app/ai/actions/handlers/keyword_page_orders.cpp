#include "app/ai/actions/handlers/keyword_page_orders.h"

namespace quorvel {

namespace {

// The same table, not one at the same address after it went: the entry's weak pointer keeps
// the table's control block, so no other table can share it.
bool sameTable(const std::weak_ptr<const KeywordTable> &kept, const std::shared_ptr<const KeywordTable> &table)
{
    return !kept.expired() && !kept.owner_before(table) && !table.owner_before(kept);
}

} // namespace

std::shared_ptr<const KeywordPageOrders::Rows>
KeywordPageOrders::rowsOf(const std::shared_ptr<const KeywordTable> &table, const QString &key,
                          const std::function<Rows()> &make)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->table.expired()) {
            entry = m_entries.erase(entry);
            continue;
        }
        if (entry->key == key && sameTable(entry->table, table)) {
            // The newest goes last, so the least used goes first.
            m_entries.splice(m_entries.end(), m_entries, entry);
            return m_entries.back().rows;
        }
        ++entry;
    }
    auto rows = std::make_shared<const Rows>(make());
    m_entries.push_back(Entry{table, key, rows});
    while (m_entries.size() > rememberedOrders)
        m_entries.pop_front();
    return rows;
}

} // namespace quorvel
