#pragma once

#include "app/core/records/domain_records.h"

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

// The sidebar's tree: folders in order, the apps of each group in order.
struct AppTree
{
    std::vector<FolderRecord> folders;
    QHash<AppGroupKey, std::vector<TrackedApp>> groups;
    QHash<QString, TrackedApp> appsById;
};

// Folders by order then id; each group's apps by order, since, id.
AppTree fillAppTree(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders);

// The apps to write (kind, folder, order) for a move; empty when nothing moves.
std::vector<TrackedApp> moveAppInTree(const AppTree &tree, const TrackedApp &app, const AppGroupKey &target,
                                      qsizetype index);
std::vector<TrackedApp> moveAppToGroupEnd(const AppTree &tree, const TrackedApp &app, const AppGroupKey &target);
std::vector<TrackedApp> changeAppKind(const AppTree &tree, const TrackedApp &app, EAppKind kind);
std::vector<TrackedApp> takeAppOutOfFolder(const AppTree &tree, const TrackedApp &app);

} // namespace quorvel
