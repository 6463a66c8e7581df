/*
 * Arranges apps into groups, one for each folder and one for each kind, and works out the records
 * a move or a change of kind would alter. fillAppTree builds a sorted snapshot, which the other
 * functions only read. They return changed copies of the affected apps and leave the tree as it
 * was, so a caller needs a new tree once the changes are applied.
 */
#include "app/core/records/app_tree.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

DBFolderItem folderCompanionOf(const FolderRecord &folder)
{
    // Filled by position, so the field order of both structs matters here and in folderOfRow.
    return {folder.id, folder.name, folder.order, folder.folded};
}

FolderRecord folderOfRow(const DBFolderItem &row)
{
    return {row.id, row.name, row.order, row.folded};
}

bool AppTree::hasFolder(const QString &id) const
{
    return std::any_of(folders.begin(), folders.end(), [&](const FolderRecord &f) { return f.id == id; });
}

// An app whose folder id matches no folder falls back to the group of its kind, so it still shows
// up somewhere.
AppGroupKey AppTree::groupOf(const TrackedApp &app) const
{
    if (app.folderId && hasFolder(*app.folderId))
        return AppGroupKey::ofFolder(*app.folderId);
    return AppGroupKey::ofKind(app.kind);
}

AppTree fillAppTree(const std::vector<TrackedApp> &apps, const std::vector<FolderRecord> &folders)
{
    AppTree tree;
    tree.folders = folders;
    std::stable_sort(tree.folders.begin(), tree.folders.end(), [](const FolderRecord &a, const FolderRecord &b) {
        // The id breaks ties, so equal orders give the same sequence whatever the input order.
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    // groupOf's rule, with the folder ids at hand: a long list would scan the folders
    // once for each app.
    QSet<QString> folderIds;
    folderIds.reserve(qsizetype(folders.size()));
    for (const auto &folder : folders)
        folderIds.insert(folder.id);
    tree.appsById.reserve(qsizetype(apps.size()));
    for (const auto &app : apps) {
        const AppGroupKey key = app.folderId && folderIds.contains(*app.folderId) ? AppGroupKey::ofFolder(*app.folderId)
                                                                                  : AppGroupKey::ofKind(app.kind);
        tree.groups[key].push_back(app);
        // Groups and index hold separate copies. With a duplicate id, the index keeps the later
        // app while the groups hold both.
        tree.appsById.insert(app.id, app);
    }
    for (auto &group : tree.groups)
        std::stable_sort(group.begin(), group.end(), [](const TrackedApp &a, const TrackedApp &b) {
            // Order decides first, then since, then id: order 1 with since 9 comes before order 2
            // with since 5.
            if (a.order != b.order)
                return a.order < b.order;
            if (a.since != b.since)
                return a.since < b.since;
            return a.id < b.id;
        });
    return tree;
}

namespace {

// The caller's copy may be older than the tree, so the tree's record wins; an app the tree does
// not know is used as given.
const TrackedApp &current(const AppTree &tree, const TrackedApp &app)
{
    const auto it = tree.appsById.constFind(app.id);
    return it == tree.appsById.constEnd() ? app : *it;
}

// Gives the apps the orders 0, 1, 2 and so on, and collects only those that change. Orders 0, 2, 3
// yield two records, with orders 1 and 2. A kind group also sets the kind and clears the folder,
// while a key without a kind leaves each app its own.
void renumber(const std::vector<TrackedApp> &list, const AppGroupKey &key, std::vector<TrackedApp> &out)
{
    for (size_t j = 0; j < list.size(); ++j) {
        const auto &app = list[j];
        const EAppKind kind = key.kind ? *key.kind : app.kind;
        const std::optional<QString> folder = key.folderId;
        const qint64 order = qint64(j);
        if (kind != app.kind || folder != app.folderId || order != app.order)
            out.push_back(app.withKind(kind).withFolderId(folder).withOrder(order));
    }
}

} // namespace

// The index names a gap in the target list as it stands before the app is taken out.
std::vector<TrackedApp> moveAppInTree(const AppTree &tree, const TrackedApp &given, const AppGroupKey &target,
                                      qsizetype index)
{
    const TrackedApp app = current(tree, given);
    const AppGroupKey source = tree.groupOf(app);
    std::vector<TrackedApp> list = tree.groups.value(target);
    index = std::clamp<qsizetype>(index, 0, qsizetype(list.size()));
    const auto found = std::find_if(list.begin(), list.end(), [&](const TrackedApp &a) { return a.id == app.id; });
    if (found != list.end()) {
        const auto d = qsizetype(found - list.begin());
        // The gaps just before and just after the app are both its present place, so nothing
        // changes.
        if (index == d || index == d + 1)
            return {};
        list.erase(found);
        // Taking the app out shifts later gaps down by one. In A, B, C, moving A to index 2 leaves
        // B, C, lowers the index to 1 and gives B, A, C.
        if (d < index)
            --index;
    }
    list.insert(list.begin() + index, app);
    std::vector<TrackedApp> result;
    renumber(list, target, result);
    // After a move between groups, the old group is renumbered as well to close the hole.
    if (!(source == target)) {
        std::vector<TrackedApp> rest;
        for (const auto &other : tree.groups.value(source))
            if (other.id != app.id)
                rest.push_back(other);
        renumber(rest, source, result);
    }
    return result;
}

// For an app already last in the target, the size is the gap right after it, so the result is
// empty.
std::vector<TrackedApp> moveAppToGroupEnd(const AppTree &tree, const TrackedApp &app, const AppGroupKey &target)
{
    return moveAppInTree(tree, app, target, qsizetype(tree.groups.value(target).size()));
}

std::vector<TrackedApp> changeAppKind(const AppTree &tree, const TrackedApp &given, EAppKind kind)
{
    const TrackedApp app = current(tree, given);
    if (app.kind == kind)
        return {};
    // Inside a folder the kind does not decide the group, so the app keeps its place and only its
    // kind changes.
    if (tree.groupOf(app).folderId)
        return {app.withKind(kind)};
    return moveAppToGroupEnd(tree, app, AppGroupKey::ofKind(kind));
}

std::vector<TrackedApp> takeAppOutOfFolder(const AppTree &tree, const TrackedApp &given)
{
    const TrackedApp app = current(tree, given);
    if (!app.folderId)
        return {};
    return moveAppToGroupEnd(tree, app, AppGroupKey::ofKind(app.kind));
}

qint64 maxOrderPlusOne(const std::vector<qint64> &orders)
{
    // Starting from -1 gives 0 for an empty list; orders 0, 4, 2 give 5, so gaps are not refilled.
    qint64 largest = -1;
    for (const qint64 order : orders)
        largest = std::max(largest, order);
    return largest + 1;
}

qint64 nextOrderInGroup(const AppTree &tree, const AppGroupKey &key)
{
    std::vector<qint64> orders;
    for (const auto &app : tree.groups.value(key))
        orders.push_back(app.order);
    return maxOrderPlusOne(orders);
}

// Works from a plain list without a tree, and counts only apps that have no folder id.
qint64 nextAppOrder(const std::vector<TrackedApp> &apps, EAppKind kind)
{
    std::vector<qint64> orders;
    for (const auto &app : apps)
        if (!app.folderId && app.kind == kind)
            orders.push_back(app.order);
    return maxOrderPlusOne(orders);
}

qint64 nextFolderOrder(const std::vector<FolderRecord> &folders)
{
    std::vector<qint64> orders;
    for (const auto &folder : folders)
        orders.push_back(folder.order);
    return maxOrderPlusOne(orders);
}

std::vector<TrackedApp> appsLeavingFolder(const AppTree &tree, const QString &folderId)
{
    std::vector<TrackedApp> result;
    const auto group = tree.groups.value(AppGroupKey::ofFolder(folderId));
    // Each kind continues after the last order of its own group: with orders 0 to 2 in use, the
    // first two apps leaving get 3 and 4, in their folder order. A kind not listed here would
    // leave its apps out of the result.
    for (const EAppKind kind : {EAppKind::mine, EAppKind::competitor, EAppKind::idea}) {
        qint64 next = nextOrderInGroup(tree, AppGroupKey::ofKind(kind));
        for (const auto &app : group)
            if (app.kind == kind)
                result.push_back(app.withFolderId(std::nullopt).withOrder(next++));
    }
    return result;
}

} // namespace quorvel
