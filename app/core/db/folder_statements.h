#pragma once

#include "app/core/db/sqlite_session.h"
#include "app/core/records/row_records.h"

#include <functional>
#include <vector>

namespace quorvel::queries {

// Statements on the folders table, and the one statement that moves apps between
// groups. Each runs on the database thread; failures are the session's errors.
qint64 insertFolderRow(SqliteSession &s, const DBFolderItem &row);
qint64 deleteFolderRow(SqliteSession &s, const QString &id);
std::vector<DBFolderItem> selectFoldersOrdered(SqliteSession &s);
// Writes name and folded; the order and id stay as stored.
qint64 updateFolderRow(SqliteSession &s, const DBFolderItem &row);
// Sets only the order of each folder, in one transaction.
void writeFolderOrders(SqliteSession &s, const std::vector<DBFolderItem> &rows);
// Writes kind, folder and order of each row, in one transaction: all or nothing. What
// `alongside` writes belongs to the same transaction.
void writeAppPlacements(SqliteSession &s, const std::vector<DBAppItem> &rows,
                        const std::function<void(SqliteSession &)> &alongside = {});

} // namespace quorvel::queries
