/*
 * Loads and changes folders through the folder statements, then announces each change with the
 * changed signal. Every writer awaits its statement before it queues the event, so a write that
 * throws announces nothing. When a folder is deleted, the new places of its apps are worked out
 * from the whole tree here, but the apps repository writes them.
 */
#include "app/core/db/folders_repository.h"

#include "app/core/db/folder_statements.h"
#include "app/core/tasks/unique_id.h"

#include <QCoroFuture>

namespace quorvel {

FoldersRepository::FoldersRepository(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database)
{}

// With this object as context, Qt runs the queued call on its thread and drops it if the object is
// destroyed first.
void FoldersRepository::emitLater(FolderChangeEvent event)
{
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event)]() { emit changed(event); }, Qt::QueuedConnection);
}

QCoro::Task<std::vector<FolderRecord>> FoldersRepository::loadFolders()
{
    auto reading = m_database.run([](SqliteSession &s) { return queries::selectFoldersOrdered(s); });
    const auto rows = co_await reading;
    std::vector<FolderRecord> folders;
    folders.reserve(rows.size());
    for (const auto &row : rows)
        folders.push_back(folderOfRow(row));
    co_return folders;
}

QCoro::Task<FolderRecord> FoldersRepository::createFolder(QString name)
{
    auto loading = loadFolders();
    const auto folders = co_await loading;
    const FolderRecord folder{newUniqueId(), name.trimmed(), nextFolderOrder(folders), false};
    auto inserting = m_database.run(
        [row = folderCompanionOf(folder)](SqliteSession &s) { return queries::insertFolderRow(s, row); });
    co_await inserting;
    emitLater({ChangeKind::added, {folder}});
    co_return folder;
}

QCoro::Task<void> FoldersRepository::saveFolderInRepository(FolderRecord folder)
{
    // The update and the read back share one run, so the event carries the order that is stored
    // and not the one in the caller's record, which may be out of date.
    auto writing = m_database.run([row = folderCompanionOf(folder)](SqliteSession &s) {
        queries::updateFolderRow(s, row);
        return s.selectOne<DBFolderItem>(columnEquals(QStringLiteral("id"), row.id));
    });
    const auto stored = co_await writing;
    // A folder deleted meanwhile has nothing to announce.
    if (stored)
        emitLater({ChangeKind::updated, {folderOfRow(*stored)}});
}

QCoro::Task<void> FoldersRepository::deleteFolder(FolderRecord folder, AppsRepository &apps)
{
    auto loadingApps = apps.loadAllApps();
    const auto allApps = co_await loadingApps;
    auto loadingFolders = loadFolders();
    const auto folders = co_await loadingFolders;
    // The apps leave and the row goes in one transaction: a failure leaves both as they were.
    auto deleting = apps.saveAppOrder(appsLeavingFolder(fillAppTree(allApps, folders), folder.id),
                                      [id = folder.id](SqliteSession &s) { queries::deleteFolderRow(s, id); });
    co_await deleting;
    emitLater({ChangeKind::deleted, {folder}});
}

QCoro::Task<void> FoldersRepository::reorderFolders(std::vector<FolderRecord> folders)
{
    // An empty list ends here, without a transaction and without an event.
    if (folders.empty())
        co_return;
    std::vector<DBFolderItem> rows;
    for (const auto &folder : folders)
        rows.push_back(folderCompanionOf(folder));
    auto writing = m_database.run([rows](SqliteSession &s) { queries::writeFolderOrders(s, rows); });
    co_await writing;
    emitLater({ChangeKind::updatedOrder, std::move(folders)});
}

} // namespace quorvel
