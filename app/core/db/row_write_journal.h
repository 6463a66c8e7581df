#pragma once

#include <QByteArray>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace quorvel {

// The rows this connection inserted, updated or deleted, by table and row id, as SQLite's
// update hook tells them, so a reader that remembers what it read can find what changed
// since instead of reading everything again. Lives on the database thread with its
// connection. The oldest entries go once too many are held; a reader that asks from
// before them gets none and reads everything again.
class RowWriteJournal
{
public:
    static constexpr size_t heldEntries = 65536;

    // The position after the last write; a reader keeps it with what it read.
    struct Mark
    {
        qint64 entries = 0; // writes the hook told
        bool operator==(const Mark &) const = default;
    };

    // Starts listening on the connection; the journal must outlive the hook.
    void listen(sqlite3 *db);
    void stopListening();

    Mark mark() const { return Mark{m_base + qint64(m_entries.size())}; }
    // The distinct row ids written since the mark, by table name; none when the journal
    // no longer holds them all.
    std::optional<std::map<QByteArray, std::vector<qint64>>> writtenSince(Mark mark) const;

    // Called by the hook, and by tests.
    void record(const char *table, qint64 rowId);

private:
    struct Entry
    {
        int table;
        qint64 rowId;
    };
    std::vector<QByteArray> m_tables;
    std::vector<Entry> m_entries;
    qint64 m_base = 0; // writes dropped from the front
    sqlite3 *m_db = nullptr;
};

} // namespace quorvel
