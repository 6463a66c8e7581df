#pragma once
// Which rows the sidebar's list shows and in which order, how the search and the store
// filter narrow it, and which drops are allowed and what they change. Plain lists over an
// AppTree; nothing here writes.
#include "app/core/records/app_tree.h"

#include <QSet>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

struct AppRow
{
    TrackedApp app;
    AppGroupKey group;
    qsizetype index = 0; // in the group's full, unfiltered list
    bool operator==(const AppRow &) const = default;
};

struct FolderRow
{
    FolderRecord folder;
    int count = 0; // of its apps that pass the filter
    bool operator==(const FolderRow &) const = default;
};

struct GroupRow
{
    EAppKind kind = EAppKind::mine;
    int count = 0;
    bool operator==(const GroupRow &) const = default;
};

using SidebarRow = std::variant<AppRow, FolderRow, GroupRow>;
using AppFilter = std::function<bool(const TrackedApp &)>;

// "app ID", "folder ID" or "group KIND": the key the list keeps a row by.
QString treeNodeKey(const SidebarRow &row);

enum class TreeDropPosition { before, after, into };

struct DropIndicator
{
    SidebarRow row;
    bool lowerHalf = false;
    TreeDropPosition position = TreeDropPosition::before;
    // Same row key and position; the lower-half flag is not compared.
    bool operator==(const DropIndicator &other) const
    {
        return treeNodeKey(row) == treeNodeKey(other.row) && position == other.position;
    }
};
size_t qHash(const DropIndicator &indicator, size_t seed = 0);

// What a drop writes: apps with their new kind, folder and order, folders with their new order.
struct DropChanges
{
    std::vector<TrackedApp> apps;
    std::vector<FolderRecord> folders;
};

using DraggedItem = std::variant<TrackedApp, FolderRecord>;

std::vector<SidebarRow> visibleSidebarRows(const AppTree &tree, const AppFilter &filter,
                                           const std::optional<TrackedApp> &draggedApp = std::nullopt,
                                           bool foldersCollapsed = false);
std::vector<AppRow> appsOfGroup(const AppTree &tree, const AppGroupKey &key, const AppFilter &filter);

// The tree with every folder open (the rail and the search show every folder's apps).
AppTree appTreeAllFoldersOpen(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders);

// The shell's values the list's rows depend on.
struct SidebarFilterValues
{
    QString searchText;
    QSet<EStore> hiddenStores;
    std::optional<TrackedApp> draggedApp;
    bool folderDragging = false;
};

bool appHasKnownStore(const TrackedApp &app);
bool appMatchesSidebar(const SidebarFilterValues &values, const TrackedApp &app);
bool isSidebarSearching(const SidebarFilterValues &values);
std::vector<SidebarRow> sidebarSearchRows(const std::vector<TrackedApp> &apps,
                                          const std::vector<FolderRecord> &folders,
                                          const SidebarFilterValues &values);

bool kindAllowsGroup(const TrackedApp &app, const AppGroupKey &key);
std::optional<DropChanges> treeDropChanges(const AppTree &tree, const DraggedItem &item, const SidebarRow &row,
                                           bool lowerHalf);
std::vector<FolderRecord> moveFolderTo(const AppTree &tree, const FolderRecord &folder, qsizetype target);
// The position a row shows for the dragged item (rule: into a folder or group, else by half).
TreeDropPosition dropPositionFor(const DraggedItem &item, const SidebarRow &row, bool lowerHalf);

// The app to open when none is: the first the sidebar shows (folded folders skipped), else
// the first with a known store.
std::optional<TrackedApp> firstSidebarApp(const std::vector<TrackedApp> &apps,
                                          const std::vector<FolderRecord> &folders);

// The rail's blocks: the apps of each folder or group that has any, in sidebar order.
std::vector<std::vector<TrackedApp>> railBlocks(const std::vector<TrackedApp> &apps,
                                                const std::vector<FolderRecord> &folders);

} // namespace quorvel
