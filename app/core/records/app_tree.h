#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/records/row_records.h"

#include <QHash>

#include <optional>
#include <vector>

namespace quorvel {

// One group of the sidebar: a folder, or an app kind outside folders.
struct AppGroupKey
{
    std::optional<EAppKind> kind;
    std::optional<QString> folderId;

    static AppGroupKey ofKind(EAppKind kind) { return {kind, std::nullopt}; }
    static AppGroupKey ofFolder(const QString &id) { return {std::nullopt, id}; }
    static AppGroupKey of(const TrackedApp &app) { return app.folderId ? ofFolder(*app.folderId) : ofKind(app.kind); }
    bool operator==(const AppGroupKey &) const = default;
};

inline size_t qHash(const AppGroupKey &key, size_t seed = 0)
{
    return key.folderId ? ::qHash(*key.folderId, seed) : ::qHash(int(*key.kind) + 1, seed);
}

struct FolderRecord
{
    QString id;
    QString name;
    qint64 order = 0;
    bool folded = false;
    bool operator==(const FolderRecord &) const = default;
};

// A folder's table row and back; the same four values.
DBFolderItem folderCompanionOf(const FolderRecord &folder);
FolderRecord folderOfRow(const DBFolderItem &row);

// The sidebar's tree: folders in order, the apps of each group in order.
struct AppTree
{
    std::vector<FolderRecord> folders;
    QHash<AppGroupKey, std::vector<TrackedApp>> groups;
    QHash<QString, TrackedApp> appsById;

    bool hasFolder(const QString &id) const;
    // The group that shows the app: its folder, or its kind's group when it is in no
    // folder or its folder id names no folder of the tree (left by an interrupted delete).
    AppGroupKey groupOf(const TrackedApp &app) const;
};

// Folders by order then id; each group's apps by order, since, id.
AppTree fillAppTree(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders);

// The apps to write (kind, folder, order) for a move; empty when nothing moves.
std::vector<TrackedApp> moveAppInTree(const AppTree &tree, const TrackedApp &app, const AppGroupKey &target,
                                      qsizetype index);
std::vector<TrackedApp> moveAppToGroupEnd(const AppTree &tree, const TrackedApp &app, const AppGroupKey &target);
std::vector<TrackedApp> changeAppKind(const AppTree &tree, const TrackedApp &app, EAppKind kind);
std::vector<TrackedApp> takeAppOutOfFolder(const AppTree &tree, const TrackedApp &app);

// One more than the largest of -1 and the numbers: 0 for none or only negatives.
qint64 maxOrderPlusOne(const std::vector<qint64> &orders);
// The order of an app appended to the group; 0 for a group that holds no app.
qint64 nextOrderInGroup(const AppTree &tree, const AppGroupKey &key);
// The order of a new app of the kind outside folders; apps in folders do not count.
qint64 nextAppOrder(const std::vector<TrackedApp> &apps, EAppKind kind);
qint64 nextFolderOrder(const std::vector<FolderRecord> &folders);
// The folder's apps placed at the ends of their kinds' groups (own apps first, then
// competitors, then ideas, each keeping its place among them).
std::vector<TrackedApp> appsLeavingFolder(const AppTree &tree, const QString &folderId);

} // namespace quorvel
