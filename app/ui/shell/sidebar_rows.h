#pragma once

#include "app/core/records/app_tree.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

// A row of the sidebar's list.
struct AppRow
{
    TrackedApp app;
    AppGroupKey group;
    qsizetype index = 0; // in the group's full list, before filtering
    bool operator==(const AppRow &) const = default;
};

struct FolderRow
{
    FolderRecord folder;
    int count = 0; // the folder's apps that pass the filter
    bool operator==(const FolderRow &) const = default;
};

struct GroupRow
{
    EAppKind kind = EAppKind::mine;
    int count = 0;
    bool operator==(const GroupRow &) const = default;
};

using SidebarRow = std::variant<AppRow, FolderRow, GroupRow>;
using SidebarItem = std::variant<TrackedApp, FolderRecord>;
using AppFilter = std::function<bool(const TrackedApp &)>;

enum class TreeDropPosition { before, after, into };

// What a drop writes: the apps (kind, folder, order) and the folders (order).
struct DropChanges
{
    std::vector<TrackedApp> apps;
    std::vector<FolderRecord> folders;
};

// The values of the shell that the list reads.
struct SidebarState
{
    std::vector<TrackedApp> apps;
    std::vector<FolderRecord> folders;
    QString searchText;
    QSet<EStore> hiddenStores;
    std::optional<TrackedApp> draggedApp;
    bool folderDragging = false;
};

// "app <id>", "folder <id>", "group <kind>": the key the list keeps a row by.
QString treeNodeKey(const SidebarRow &row);

std::vector<SidebarRow> visibleSidebarRows(const AppTree &tree, const AppFilter &filter,
                                           const std::optional<TrackedApp> &draggedApp = std::nullopt,
                                           bool foldersCollapsed = false);
// visibleSidebarRows group by group: the groups in the list's order (the folders, then the
// kinds), the rows of one of them (a folder's row and, when open, its apps; a kind's heading
// and its apps, or nothing for a kind without apps), and the empty kinds' headings shown
// last while an app is dragged (`shownKinds` are the kinds whose rows are not empty).
std::vector<AppGroupKey> sidebarGroupOrder(const AppTree &tree);
std::vector<SidebarRow> groupSidebarRows(const AppTree &tree, const AppGroupKey &key, const AppFilter &filter,
                                         bool foldersCollapsed = false);
std::vector<SidebarRow> emptyGroupRows(const QSet<EAppKind> &shownKinds, const std::optional<TrackedApp> &draggedApp);
std::vector<AppRow> appsOfGroup(const AppTree &tree, const AppGroupKey &key, const AppFilter &filter);
AppTree appTreeOf(const SidebarState &state);
AppTree appTreeAllFoldersOpen(const SidebarState &state);
// The rows the list shows now: while searching every folder open and no empty group.
std::vector<SidebarRow> sidebarSearchRows(const SidebarState &state);

// What the list needs that changes only with the apps and folders: the tree, and for a
// search the tree with every folder open and each app's searched texts lower-cased once,
// so a keystroke only filters.
struct SidebarSearchIndex
{
    std::shared_ptr<const AppTree> tree; // appTreeOf, shared with its maker: never copied
    bool forSearch = false; // the two below are filled
    AppTree openTree; // appTreeAllFoldersOpen
    QHash<QString, QStringList> loweredTexts; // by app id: name, developer, store id
};
SidebarSearchIndex sidebarSearchIndex(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders,
                                      bool forSearch = true);
// The same over a tree already made of those apps and folders.
SidebarSearchIndex sidebarSearchIndex(std::shared_ptr<const AppTree> tree, const std::vector<TrackedApp> &apps,
                                      const std::vector<FolderRecord> &folders, bool forSearch);
// The same rows as sidebarSearchRows(state) when the index was made from the state's apps
// and folders; those two of the state are not read.
std::vector<SidebarRow> sidebarSearchRows(const SidebarState &state, const SidebarSearchIndex &index);
// Not a hidden store, and the search text found literally in the name, developer or store id.
bool appMatchesSidebar(const SidebarState &state, const TrackedApp &app);
bool appHasKnownStore(const TrackedApp &app);
// Ideas stay among ideas outside folders; a folder takes any app.
bool kindAllowsGroup(const TrackedApp &app, const AppGroupKey &key);
std::optional<DropChanges> treeDropChanges(const AppTree &tree, const SidebarItem &dragged, const SidebarRow &row,
                                           bool lowerHalf);
bool canDropOn(const SidebarState &state, const SidebarItem &dragged, const SidebarRow &row, bool lowerHalf);
// The folders whose order changes when the folder moves to the position.
std::vector<FolderRecord> moveFolderTo(const AppTree &tree, const FolderRecord &folder, qsizetype target);
// The app to open when none is: the first in the sidebar's order, folded folders skipped.
std::optional<TrackedApp> firstSidebarApp(const std::vector<TrackedApp> &apps,
                                          const std::vector<FolderRecord> &folders);

} // namespace quorvel
