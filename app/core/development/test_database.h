#pragma once

// "Clear" of the development section: every row of every table of a database deleted in
// one transaction. A failure on any table rolls back the tables before it, so the file
// stays whole as it was.

#include <QFuture>
#include <QStringList>

namespace quorvel {

class LocalDatabase;
class SqliteSession;

// The database's own tables (not SQLite's), in the schema's order.
QStringList databaseTableNames(SqliteSession &session);
// Empties them all at once; a failure is passed on with nothing deleted.
QFuture<void> clearAllTables(LocalDatabase &database);

} // namespace quorvel
