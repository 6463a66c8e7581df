#include "app/ui/shell/sidebar_rows.h"

#include "app/core/util/enum_names.h"

#include <algorithm>

namespace quorvel {

namespace {

const EAppKind kindOrder[] = {EAppKind::mine, EAppKind::competitor, EAppKind::idea};

} // namespace

QString treeNodeKey(const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row))
        return QStringLiteral("app ") + app->app.id;
    if (const auto *folder = std::get_if<FolderRow>(&row))
        return QStringLiteral("folder ") + folder->folder.id;
    return QStringLiteral("group ") + enumName(std::get<GroupRow>(row).kind);
}

size_t qHash(const DropIndicator &indicator, size_t seed)
{
    return ::qHash(treeNodeKey(indicator.row), seed) ^ ::qHash(int(indicator.position), seed);
}

std::vector<AppRow> appsOfGroup(const AppTree &tree, const AppGroupKey &key, const AppFilter &filter)
{
    std::vector<AppRow> rows;
    const auto group = tree.groups.constFind(key);
    if (group == tree.groups.constEnd())
        return rows;
    for (qsizetype i = 0; i < qsizetype(group->size()); ++i) {
        const TrackedApp &app = (*group)[size_t(i)];
        if (!filter || filter(app))
            rows.push_back(AppRow{app, key, i});
    }
    return rows;
}

std::vector<SidebarRow> visibleSidebarRows(const AppTree &tree, const AppFilter &filter,
                                           const std::optional<TrackedApp> &draggedApp, bool foldersCollapsed)
{
    std::vector<SidebarRow> rows;
    for (const FolderRecord &folder : tree.folders) {
        const std::vector<AppRow> apps = appsOfGroup(tree, AppGroupKey::ofFolder(folder.id), filter);
        rows.push_back(FolderRow{folder, int(apps.size())});
        if (!folder.folded && !foldersCollapsed)
            rows.insert(rows.end(), apps.begin(), apps.end());
    }
    std::vector<SidebarRow> emptyGroups;
    for (const EAppKind kind : kindOrder) {
        const std::vector<AppRow> apps = appsOfGroup(tree, AppGroupKey::ofKind(kind), filter);
        if (!apps.empty()) {
            rows.push_back(GroupRow{kind, int(apps.size())});
            rows.insert(rows.end(), apps.begin(), apps.end());
        } else if (draggedApp && (kind == EAppKind::idea) == (draggedApp->kind == EAppKind::idea)) {
            emptyGroups.push_back(GroupRow{kind, 0});
        }
    }
    rows.insert(rows.end(), emptyGroups.begin(), emptyGroups.end());
    return rows;
}

AppTree appTreeAllFoldersOpen(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders)
{
    std::vector<FolderRecord> open = folders;
    for (FolderRecord &folder : open)
        folder.folded = false;
    return fillAppTree(apps, open);
}

bool appHasKnownStore(const TrackedApp &app)
{
    return app.store == EStore::appStore || app.store == EStore::googlePlay || app.store == EStore::ruStore;
}

bool isSidebarSearching(const SidebarFilterValues &values)
{
    return !values.searchText.trimmed().isEmpty();
}

bool appMatchesSidebar(const SidebarFilterValues &values, const TrackedApp &app)
{
    if (!appHasKnownStore(app) || values.hiddenStores.contains(app.store))
        return false;
    const QString query = values.searchText.trimmed().toLower();
    if (query.isEmpty())
        return true;
    // Plain containment: ".*" or "%" are characters like any other.
    return app.name.toLower().contains(query) || app.developer.toLower().contains(query) ||
           (app.storeId && app.storeId->toLower().contains(query));
}

std::vector<SidebarRow> sidebarSearchRows(const std::vector<TrackedApp> &apps,
                                          const std::vector<FolderRecord> &folders,
                                          const SidebarFilterValues &values)
{
    const AppFilter filter = [&values](const TrackedApp &app) { return appMatchesSidebar(values, app); };
    if (isSidebarSearching(values)) {
        std::vector<SidebarRow> rows;
        for (SidebarRow &row : visibleSidebarRows(appTreeAllFoldersOpen(apps, folders), filter)) {
            const auto *folder = std::get_if<FolderRow>(&row);
            const auto *group = std::get_if<GroupRow>(&row);
            if ((folder && folder->count < 1) || (group && group->count < 1))
                continue;
            rows.push_back(std::move(row));
        }
        return rows;
    }
    return visibleSidebarRows(fillAppTree(apps, folders), filter, values.draggedApp, values.folderDragging);
}

bool kindAllowsGroup(const TrackedApp &app, const AppGroupKey &key)
{
    if (key.folderId)
        return true;
    return key.kind && ((*key.kind == EAppKind::idea) == (app.kind == EAppKind::idea));
}

std::vector<FolderRecord> moveFolderTo(const AppTree &tree, const FolderRecord &folder, qsizetype target)
{
    std::vector<FolderRecord> list = tree.folders;
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const FolderRecord &f) { return f.id == folder.id; });
    if (found == list.end())
        return {};
    const qsizetype from = found - list.begin();
    target = std::clamp<qsizetype>(target, 0, qsizetype(list.size()));
    if (target == from || target == from + 1)
        return {};
    const FolderRecord moving = *found;
    list.erase(found);
    list.insert(list.begin() + (from < target ? target - 1 : target), moving);
    std::vector<FolderRecord> changed;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (list[size_t(i)].order != i) {
            FolderRecord copy = list[size_t(i)];
            copy.order = i;
            changed.push_back(copy);
        }
    }
    return changed;
}

std::optional<DropChanges> treeDropChanges(const AppTree &tree, const DraggedItem &item, const SidebarRow &row,
                                           bool lowerHalf)
{
    if (const auto *app = std::get_if<TrackedApp>(&item)) {
        AppGroupKey target;
        if (const auto *appRow = std::get_if<AppRow>(&row))
            target = appRow->group;
        else if (const auto *folderRow = std::get_if<FolderRow>(&row))
            target = AppGroupKey::ofFolder(folderRow->folder.id);
        else
            target = AppGroupKey::ofKind(std::get<GroupRow>(row).kind);
        if (!kindAllowsGroup(*app, target))
            return std::nullopt;
        std::vector<TrackedApp> moved;
        if (const auto *appRow = std::get_if<AppRow>(&row))
            moved = moveAppInTree(tree, *app, target, appRow->index + (lowerHalf ? 1 : 0));
        else
            moved = moveAppToGroupEnd(tree, *app, target);
        if (moved.empty())
            return std::nullopt;
        return DropChanges{std::move(moved), {}};
    }
    const auto &folder = std::get<FolderRecord>(item);
    const auto *folderRow = std::get_if<FolderRow>(&row);
    if (!folderRow)
        return std::nullopt;
    const auto at = std::find_if(tree.folders.begin(), tree.folders.end(),
                                 [&](const FolderRecord &f) { return f.id == folderRow->folder.id; });
    if (at == tree.folders.end())
        return std::nullopt;
    std::vector<FolderRecord> moved = moveFolderTo(tree, folder, (at - tree.folders.begin()) + (lowerHalf ? 1 : 0));
    if (moved.empty())
        return std::nullopt;
    return DropChanges{{}, std::move(moved)};
}

TreeDropPosition dropPositionFor(const DraggedItem &item, const SidebarRow &row, bool lowerHalf)
{
    if (std::holds_alternative<TrackedApp>(item) && !std::holds_alternative<AppRow>(row))
        return TreeDropPosition::into;
    return lowerHalf ? TreeDropPosition::after : TreeDropPosition::before;
}

std::optional<TrackedApp> firstSidebarApp(const std::vector<TrackedApp> &apps,
                                          const std::vector<FolderRecord> &folders)
{
    for (const SidebarRow &row : visibleSidebarRows(fillAppTree(apps, folders), &appHasKnownStore)) {
        if (const auto *app = std::get_if<AppRow>(&row))
            return app->app;
    }
    for (const TrackedApp &app : apps) {
        if (appHasKnownStore(app))
            return app;
    }
    return std::nullopt;
}

std::vector<std::vector<TrackedApp>> railBlocks(const std::vector<TrackedApp> &apps,
                                                const std::vector<FolderRecord> &folders)
{
    std::vector<std::vector<TrackedApp>> blocks;
    for (const SidebarRow &row : visibleSidebarRows(appTreeAllFoldersOpen(apps, folders), &appHasKnownStore)) {
        if (const auto *app = std::get_if<AppRow>(&row)) {
            if (blocks.empty())
                blocks.emplace_back();
            blocks.back().push_back(app->app);
        } else if (blocks.empty() || !blocks.back().empty()) {
            blocks.emplace_back(); // a folder or group starts a block; empty ones are dropped below
        }
    }
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [](const auto &block) { return block.empty(); }),
                 blocks.end());
    return blocks;
}

} // namespace quorvel
