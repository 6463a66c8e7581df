#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/records/app_tree.h"
#include "app/core/records/change_event.h"

#include <QCoroTask>
#include <QObject>

#include <vector>

namespace quorvel {

// A change of the stored folders: `added`, `updated` and `deleted` carry the one
// folder; `updatedOrder` carries every folder whose order was written.
struct FolderChangeEvent
{
    ChangeKind kind = ChangeKind::updated;
    std::vector<FolderRecord> folders;

    bool operator==(const FolderChangeEvent &) const = default;
};

// The one place where folders are read and written. Events reach listeners only
// after the writer returned to the event loop.
class FoldersRepository : public QObject
{
    Q_OBJECT
public:
    explicit FoldersRepository(LocalDatabase &database, QObject *parent = nullptr);

    // Every folder by order (the tree settles ties).
    QCoro::Task<std::vector<FolderRecord>> loadFolders();
    // A new folder named by the trimmed text, last of all; emits `added`.
    QCoro::Task<FolderRecord> createFolder(QString name);
    // Writes name and folded (never the order); emits `updated` with the row read back.
    QCoro::Task<void> saveFolderInRepository(FolderRecord folder);
    // Moves the folder's apps out to the ends of their kinds' groups through the apps
    // repository and deletes the row, in one transaction; apps are never deleted with
    // their folder. Emits `deleted`.
    QCoro::Task<void> deleteFolder(FolderRecord folder, AppsRepository &apps);
    // Writes the order of each folder in one transaction; emits one `updatedOrder`.
    QCoro::Task<void> reorderFolders(std::vector<FolderRecord> folders);

signals:
    void changed(const quorvel::FolderChangeEvent &event);

private:
    void emitLater(FolderChangeEvent event);

    LocalDatabase &m_database;
};

} // namespace quorvel
