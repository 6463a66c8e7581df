/*
 * Turns the apps and folders into the flat list of rows the sidebar shows, and a drop on one of
 * those rows into the records to write. The rows are built group by group from an AppTree: folders
 * first, then the kinds, each group filtered on its own. Searching goes through an index that
 * holds the tree and the lower-cased texts, so typing only filters. Drops work on positions in the
 * full, unfiltered groups, which is why app rows carry their index there. Nothing here changes its
 * input or keeps state between calls; changes come back as copies.
 */
#include "app/ui/shell/sidebar_rows.h"

#include "app/core/util/enum_names.h"

#include <algorithm>
#include <iterator>

namespace quorvel {

namespace {

// Sets the order of the kind groups below the folders, and that of the empty headings during a
// drag.
constexpr EAppKind kindOrder[] = {EAppKind::mine, EAppKind::competitor, EAppKind::idea};

// Gives the group a drop on this row aims at: an app row stands for the group it is in.
AppGroupKey keyOfRow(const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row))
        return app->group;
    if (const auto *folder = std::get_if<FolderRow>(&row))
        return AppGroupKey::ofFolder(folder->folder.id);
    return AppGroupKey::ofKind(std::get<GroupRow>(row).kind);
}

} // namespace

// The leading word keeps an app and a folder with equal ids apart. An app's key leaves out its
// group, so it stays the same when the app moves.
QString treeNodeKey(const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row))
        return QStringLiteral("app ") + app->app.id;
    if (const auto *folder = std::get_if<FolderRow>(&row))
        return QStringLiteral("folder ") + folder->folder.id;
    return QStringLiteral("group ") + enumName(std::get<GroupRow>(row).kind);
}

std::vector<AppRow> appsOfGroup(const AppTree &tree, const AppGroupKey &key, const AppFilter &filter)
{
    std::vector<AppRow> rows;
    const auto found = tree.groups.constFind(key);
    if (found == tree.groups.constEnd())
        return rows;
    // Read in place: every copy of an app touches each of its texts.
    const std::vector<TrackedApp> &group = *found;
    // The index counts filtered-out apps too: when the second of three apps is hidden, the rows
    // carry 0 and 2. A filter that is not set lets every app through.
    for (qsizetype i = 0; i < qsizetype(group.size()); ++i)
        if (!filter || filter(group[size_t(i)]))
            rows.push_back({group[size_t(i)], key, i});
    return rows;
}

// Lists each kind even when it has no apps; groupSidebarRows() yields nothing for those.
std::vector<AppGroupKey> sidebarGroupOrder(const AppTree &tree)
{
    std::vector<AppGroupKey> keys;
    keys.reserve(tree.folders.size() + std::size(kindOrder));
    for (const auto &folder : tree.folders)
        keys.push_back(AppGroupKey::ofFolder(folder.id));
    for (const EAppKind kind : kindOrder)
        keys.push_back(AppGroupKey::ofKind(kind));
    return keys;
}

std::vector<SidebarRow> groupSidebarRows(const AppTree &tree, const AppGroupKey &key, const AppFilter &filter,
                                         bool foldersCollapsed)
{
    std::vector<SidebarRow> rows;
    // Filtered before the fold is looked at, because a folded folder still shows the count of its
    // passing apps.
    auto apps = appsOfGroup(tree, key, filter);
    if (key.folderId) {
        const auto folder = std::find_if(tree.folders.begin(), tree.folders.end(),
                                         [&](const FolderRecord &f) { return f.id == *key.folderId; });
        // A key whose folder is not in the tree gives no rows. A folder that exists keeps its row
        // even with a count of 0, unlike a kind.
        if (folder == tree.folders.end())
            return rows;
        rows.reserve(1 + apps.size());
        rows.push_back(FolderRow{*folder, int(apps.size())});
        if (folder->folded || foldersCollapsed)
            return rows;
    } else {
        if (apps.empty())
            return rows;
        rows.reserve(1 + apps.size());
        // A key without a folder must carry a kind, which is read here without a check.
        rows.push_back(GroupRow{*key.kind, int(apps.size())});
    }
    rows.insert(rows.end(), std::make_move_iterator(apps.begin()), std::make_move_iterator(apps.end()));
    return rows;
}

std::vector<SidebarRow> emptyGroupRows(const QSet<EAppKind> &shownKinds, const std::optional<TrackedApp> &draggedApp)
{
    std::vector<SidebarRow> rows;
    if (!draggedApp)
        return rows;
    // Offers only headings the app could be dropped on, by the rule of kindAllowsGroup(). With a
    // competitor dragged and only "mine" shown, the competitor heading is added and the idea
    // heading is not.
    for (const EAppKind kind : kindOrder)
        if (!shownKinds.contains(kind) && (kind == EAppKind::idea) == (draggedApp->kind == EAppKind::idea))
            rows.push_back(GroupRow{kind, 0});
    return rows;
}

std::vector<SidebarRow> visibleSidebarRows(const AppTree &tree, const AppFilter &filter,
                                           const std::optional<TrackedApp> &draggedApp, bool foldersCollapsed)
{
    std::vector<SidebarRow> rows;
    QSet<EAppKind> shownKinds;
    for (const AppGroupKey &key : sidebarGroupOrder(tree)) {
        auto group = groupSidebarRows(tree, key, filter, foldersCollapsed);
        if (key.kind && !group.empty())
            shownKinds.insert(*key.kind);
        rows.insert(rows.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    }
    const auto empty = emptyGroupRows(shownKinds, draggedApp);
    rows.insert(rows.end(), empty.begin(), empty.end());
    return rows;
}

AppTree appTreeOf(const SidebarState &state)
{
    return fillAppTree(state.apps, state.folders);
}

AppTree appTreeAllFoldersOpen(const SidebarState &state)
{
    // Works on a copy, so the folds stored in the state stay as they are.
    std::vector<FolderRecord> open = state.folders;
    for (auto &folder : open)
        folder.folded = false;
    return fillAppTree(state.apps, open);
}

std::vector<SidebarRow> sidebarSearchRows(const SidebarState &state)
{
    return sidebarSearchRows(state, sidebarSearchIndex(state.apps, state.folders));
}

SidebarSearchIndex sidebarSearchIndex(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders,
                                      bool forSearch)
{
    return sidebarSearchIndex(std::make_shared<const AppTree>(fillAppTree(apps, folders)), apps, folders, forSearch);
}

SidebarSearchIndex sidebarSearchIndex(std::shared_ptr<const AppTree> tree, const std::vector<TrackedApp> &apps,
                                      const std::vector<FolderRecord> &folders, bool forSearch)
{
    SidebarSearchIndex index;
    index.tree = std::move(tree);
    index.forSearch = forSearch;
    // Without a search the open tree and lowered texts are left empty, and forSearch records that
    // for sidebarSearchRows().
    if (!forSearch)
        return index;
    std::vector<FolderRecord> open = folders;
    for (auto &folder : open)
        folder.folded = false;
    index.openTree = fillAppTree(apps, open);
    index.loweredTexts.reserve(qsizetype(apps.size()));
    for (const TrackedApp &app : apps)
        index.loweredTexts.insert(
            app.id, {app.name.toLower(), app.developer.toLower(), app.storeId ? app.storeId->toLower() : QString()});
    return index;
}

std::vector<SidebarRow> sidebarSearchRows(const SidebarState &state, const SidebarSearchIndex &index)
{
    const QString query = state.searchText.trimmed().toLower();
    // The index lacks its search parts, so a full one is made from its own tree and not from the
    // state's apps, which may differ. That one has forSearch set, so the call goes only one level
    // deeper.
    if (!query.isEmpty() && !index.forSearch) {
        SidebarState whole = state;
        whole.apps.clear();
        for (const TrackedApp &app : index.tree->appsById)
            whole.apps.push_back(app);
        whole.folders = index.tree->folders;
        return sidebarSearchRows(state, sidebarSearchIndex(whole.apps, whole.folders));
    }
    // Holds references to the query, state and index, so it must not outlive this call.
    const AppFilter filter = [&](const TrackedApp &app) {
        if (!appHasKnownStore(app) || state.hiddenStores.contains(app.store))
            return false;
        if (query.isEmpty())
            return true;
        const auto texts = index.loweredTexts.constFind(app.id);
        // An app the index does not know is matched from its own texts, by the same test but
        // lowering them each time.
        if (texts == index.loweredTexts.constEnd())
            return appMatchesSidebar(state, app);
        // Plain containment: ".*" and "%" are matched as typed.
        return std::any_of(texts->begin(), texts->end(), [&](const QString &text) { return text.contains(query); });
    };
    // Without a search the stored folds count, and all folders close while one is being dragged.
    if (query.isEmpty())
        return visibleSidebarRows(*index.tree, filter, state.draggedApp, state.folderDragging);
    std::vector<SidebarRow> rows;
    // The dragged app is not passed, so no empty kind headings appear among the results.
    for (auto &row : visibleSidebarRows(index.openTree, filter)) {
        const auto *folder = std::get_if<FolderRow>(&row);
        const auto *group = std::get_if<GroupRow>(&row);
        // Folders come back even with no match. Both pointers look into the row, so they are read
        // before it is moved away.
        if ((folder && folder->count == 0) || (group && group->count == 0))
            continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool appHasKnownStore(const TrackedApp &app)
{
    // A store value without a name in the enum counts as unknown, and its app is left out of the
    // list.
    return !enumName(app.store).isEmpty();
}

bool appMatchesSidebar(const SidebarState &state, const TrackedApp &app)
{
    if (!appHasKnownStore(app) || state.hiddenStores.contains(app.store))
        return false;
    const QString query = state.searchText.trimmed().toLower();
    if (query.isEmpty())
        return true;
    // Plain containment: ".*" and "%" are matched as typed.
    return app.name.toLower().contains(query) || app.developer.toLower().contains(query) ||
        (app.storeId && app.storeId->toLower().contains(query));
}

bool kindAllowsGroup(const TrackedApp &app, const AppGroupKey &key)
{
    if (key.folderId)
        return true;
    // Compares only whether each side is an idea: "mine" may become a competitor, but neither may
    // become an idea, nor an idea one of them. The kind is read without a check, so a key without
    // a folder must have one.
    return (*key.kind == EAppKind::idea) == (app.kind == EAppKind::idea);
}

std::optional<DropChanges> treeDropChanges(const AppTree &tree, const SidebarItem &dragged, const SidebarRow &row,
                                           bool lowerHalf)
{
    if (const auto *app = std::get_if<TrackedApp>(&dragged)) {
        const AppGroupKey target = keyOfRow(row);
        if (!kindAllowsGroup(*app, target))
            return std::nullopt;
        std::vector<TrackedApp> moved;
        // Positions are gaps between apps: the upper half of the row with index 2 means gap 2, its
        // lower half gap 3. A folder's row or a heading has no position, so the app goes to the
        // group's end.
        if (const auto *appRow = std::get_if<AppRow>(&row))
            moved = moveAppInTree(tree, *app, target, appRow->index + (lowerHalf ? 1 : 0));
        else
            moved = moveAppToGroupEnd(tree, *app, target);
        if (moved.empty())
            return std::nullopt;
        return DropChanges{std::move(moved), {}};
    }
    const auto &folder = std::get<FolderRecord>(dragged);
    const auto *folderRow = std::get_if<FolderRow>(&row);
    // A folder can be dropped only on another folder's row, not on apps or kind headings.
    if (!folderRow)
        return std::nullopt;
    const auto found = std::find_if(tree.folders.begin(), tree.folders.end(),
                                    [&](const FolderRecord &f) { return f.id == folderRow->folder.id; });
    if (found == tree.folders.end())
        return std::nullopt;
    auto moved = moveFolderTo(tree, folder, qsizetype(found - tree.folders.begin()) + (lowerHalf ? 1 : 0));
    // No changed records means the drop would move nothing, which is reported like a drop that is
    // not allowed.
    if (moved.empty())
        return std::nullopt;
    return DropChanges{{}, std::move(moved)};
}

bool canDropOn(const SidebarState &state, const SidebarItem &dragged, const SidebarRow &row, bool lowerHalf)
{
    // Runs the whole move and discards the result, so the answer agrees with what the drop would
    // do. The tree is built anew at each call.
    return treeDropChanges(appTreeOf(state), dragged, row, lowerHalf).has_value();
}

std::vector<FolderRecord> moveFolderTo(const AppTree &tree, const FolderRecord &folder, qsizetype target)
{
    std::vector<FolderRecord> list = tree.folders;
    const auto found = std::find_if(list.begin(), list.end(), [&](const FolderRecord &f) { return f.id == folder.id; });
    if (found == list.end())
        return {};
    const auto from = qsizetype(found - list.begin());
    target = std::clamp<qsizetype>(target, 0, qsizetype(list.size()));
    // The target is a gap in the list before the folder is taken out, so the gaps on either side
    // of it both mean its present place.
    if (target == from || target == from + 1)
        return {};
    // Copied first, since erasing invalidates the iterator.
    const FolderRecord moving = *found;
    list.erase(found);
    // Taking the folder out shifts later gaps down by one. Moving A to 3 in A, B, C, D inserts it
    // at 2 and gives B, C, A, D.
    list.insert(list.begin() + (from < target ? target - 1 : target), moving);
    std::vector<FolderRecord> changed;
    // Every order is set to its place in the list, and only records that differ are returned. In
    // that example, with orders 0 to 3 before, these are B, C and A. Gaps in the old numbers are
    // closed too, so folders that kept their place can be among them.
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
        if (list[size_t(i)].order != i) {
            FolderRecord copy = list[size_t(i)];
            copy.order = i;
            changed.push_back(copy);
        }
    return changed;
}

std::optional<TrackedApp> firstSidebarApp(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders)
{
    for (const auto &row : visibleSidebarRows(fillAppTree(apps, folders), &appHasKnownStore))
        if (const auto *app = std::get_if<AppRow>(&row))
            return app->app;
    // Reached when no app row is visible, for example with every app in a folded folder. It takes
    // the first app with a known store in the order given.
    for (const auto &app : apps)
        if (appHasKnownStore(app))
            return app;
    return std::nullopt;
}

} // namespace quorvel
