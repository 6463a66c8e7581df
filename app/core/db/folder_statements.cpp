/*
 * Reads and writes folder rows, and the placement of apps in them, as free functions over an open
 * session. Rows are matched by id alone. The two functions that take a list of rows open their own
 * transaction, so an order is not left half written.
 */
#include "app/core/db/folder_statements.h"

#include "app/core/db/sql_condition.h"

namespace quorvel::queries {

namespace {
SqlCondition folderWithId(const QString &id)
{
    return columnEquals(QStringLiteral("id"), id);
}
} // namespace

qint64 insertFolderRow(SqliteSession &s, const DBFolderItem &row)
{
    return s.insertRow(row);
}

qint64 deleteFolderRow(SqliteSession &s, const QString &id)
{
    return s.deleteRows(foldersTableSchema(), folderWithId(id));
}

std::vector<DBFolderItem> selectFoldersOrdered(SqliteSession &s)
{
    return s.selectRows<DBFolderItem>({}, QStringLiteral("\"order\" ASC"));
}

qint64 updateFolderRow(SqliteSession &s, const DBFolderItem &row)
{
    // The companion carries only the fields set on it, so an outdated order in the caller's row
    // does no harm.
    DBFolderItemsCompanion change;
    change.set<&DBFolderItem::name>(row.name).set<&DBFolderItem::folded>(row.folded);
    return s.updateRows(change, folderWithId(row.id));
}

void writeFolderOrders(SqliteSession &s, const std::vector<DBFolderItem> &rows)
{
    s.transaction([&] {
        for (const auto &row : rows) {
            DBFolderItemsCompanion change;
            change.set<&DBFolderItem::order>(row.order);
            s.updateRows(change, folderWithId(row.id));
        }
    });
}

namespace {
void writePlacementRows(SqliteSession &s, const std::vector<DBAppItem> &rows)
{
    for (const auto &row : rows) {
        DBAppItemsCompanion place;
        place.set<&DBAppItem::kind>(row.kind).set<&DBAppItem::folderId>(row.folderId).set<&DBAppItem::order>(row.order);
        s.updateRows(place, columnEquals(QStringLiteral("id"), row.id));
    }
}
} // namespace

void writeAppPlacements(SqliteSession &s, const std::vector<DBAppItem> &rows,
                        const std::function<void(SqliteSession &)> &alongside)
{
    s.transaction([&] {
        writePlacementRows(s, rows);
        // Runs after the placements, so a folder deletion passed in here finds the apps already
        // moved out. An empty function is skipped, since calling one throws.
        if (alongside)
            alongside(s);
    });
}

} // namespace quorvel::queries
