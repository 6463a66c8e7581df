/*
 * Logs the row writes told by SQLite's update hook and answers which rows were written after a
 * given mark. Marks are running positions, not vector indexes: m_base counts the entries dropped
 * from the front, so a mark keeps its meaning when the vector is shortened. A table name is stored
 * once and entries refer to it by index.
 */
#include "app/core/db/row_write_journal.h"

#include <sqlite3.h>

#include <algorithm>

namespace quorvel {

namespace {

void onRowWrite(void *journal, int, const char *, const char *table, sqlite3_int64 rowId)
{
    static_cast<RowWriteJournal *>(journal)->record(table, rowId);
}

} // namespace

void RowWriteJournal::listen(sqlite3 *db)
{
    m_db = db;
    sqlite3_update_hook(db, &onRowWrite, this);
}

void RowWriteJournal::stopListening()
{
    if (m_db)
        sqlite3_update_hook(m_db, nullptr, nullptr);
    m_db = nullptr;
}

void RowWriteJournal::record(const char *table, qint64 rowId)
{
    int index = -1;
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i] == table) {
            index = int(i);
            break;
        }
    if (index < 0) {
        index = int(m_tables.size());
        m_tables.emplace_back(table);
    }
    if (m_entries.size() >= heldEntries) {
        // Half goes at once, so the cost of dropping is spread over many writes.
        const size_t dropped = heldEntries / 2;
        m_entries.erase(m_entries.begin(), m_entries.begin() + qsizetype(dropped));
        // m_base must grow by exactly the number erased: once 32768 entries are gone, position
        // 40000 is found at index 7232.
        m_base += qint64(dropped);
    }
    m_entries.push_back(Entry{index, rowId});
}

std::optional<std::map<QByteArray, std::vector<qint64>>> RowWriteJournal::writtenSince(Mark since) const
{
    // A mark before m_base asks for dropped entries, and one past the end does not fit this
    // journal. A mark equal to the end is valid and gives an empty map.
    if (since.entries < m_base || since.entries > mark().entries)
        return std::nullopt;
    std::map<QByteArray, std::vector<qint64>> written;
    for (size_t i = size_t(since.entries - m_base); i < m_entries.size(); ++i)
        written[m_tables[size_t(m_entries[i].table)]].push_back(m_entries[i].rowId);
    for (auto &[table, rows] : written) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    return written;
}

} // namespace quorvel
