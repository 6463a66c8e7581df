/*
 * Empties a database by reading its table names from SQLite's own catalog, so a table added to the
 * schema is cleared without a change here.
 */
#include "app/core/development/test_database.h"

#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/records/table_schema.h"

namespace quorvel {

QStringList databaseTableNames(SqliteSession &session)
{
    QStringList names;
    for (const auto &cells : session
                                 .query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
                                 .rows)
        names.append(std::get<QString>(cells[0]));
    return names;
}

QFuture<void> clearAllTables(LocalDatabase &database)
{
    return database.run([](SqliteSession &session) {
        // The immediate lock takes the right to write at the start, so a busy database fails
        // before the first delete. The names are read inside the same transaction.
        session.transaction(
            [&] {
                for (const QString &table : databaseTableNames(session))
                    session.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table));
            },
            SqliteSession::Lock::immediate);
    });
}

} // namespace quorvel
