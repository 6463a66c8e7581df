/*
 * Checks the plain functions behind the sidebar: rows made from apps, folders and filters, drops,
 * folder moves and the choice of the first app, all without a widget. Small helpers build the
 * input from a few values, and rows are reduced to key strings so that a whole list compares at
 * once, order included. The drop and move tests first build a tree with fillAppTree, then look at
 * the changes returned for a drag. Each test makes its own data, so none depends on another having
 * run.
 */
#include "app/ui/shell/sidebar_rows.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The name equals the id and the store id is "org." plus the id, so a search for either finds the
// app. The store is left at its default, which the tests with hidden stores rely on.
TrackedApp appAt(const QString &id, qint64 order, std::optional<QString> folder = std::nullopt,
                 EAppKind kind = EAppKind::mine)
{
    TrackedApp a;
    a.id = id;
    a.name = id;
    a.storeId = QStringLiteral("org.") + id;
    a.kind = kind;
    a.folderId = folder;
    a.order = order;
    return a;
}

// A key such as "folder open" or "app in" tells a row's kind and id but not its count, so counts
// have to be checked on the rows themselves.
QStringList keys(const std::vector<SidebarRow> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << treeNodeKey(row);
    return out;
}

// Hidden stores and drags stay at their defaults; tests that need them set them on the result.
SidebarState state(std::vector<TrackedApp> apps, std::vector<FolderRecord> folders = {}, QString search = {})
{
    SidebarState s;
    s.apps = std::move(apps);
    s.folders = std::move(folders);
    s.searchText = std::move(search);
    return s;
}

} // namespace

TEST(SidebarRows, FoldersThenKindGroupsAndTheEmptyGroupsOfADrag)
{
    // "shut" sits in a folded folder, so the folder gets a row and the app none. The empty folder
    // still shows, while the competitors group, with no apps, does not.
    auto s = state({appAt("m", 0), appAt("i", 0, std::nullopt, EAppKind::idea), appAt("in", 0, "open"),
                    appAt("shut", 0, "folded")},
                   {{"open", "Open", 0, false}, {"folded", "Folded", 1, true}, {"empty", "Empty", 2, false}});
    EXPECT_EQ(keys(sidebarSearchRows(s)),
              (QStringList{"folder open", "app in", "folder folded", "folder empty", "group mine", "app m",
                           "group idea", "app i"}));
    // An own app dragged: the empty competitors group shows at the end.
    s.draggedApp = appAt("m", 0);
    EXPECT_EQ(keys(sidebarSearchRows(s)).last(), "group competitor");
    // A dragged idea with no ideas outside folders shows the empty ideas group.
    auto ideas = state({appAt("m", 0), appAt("i", 0, "open", EAppKind::idea)}, {{"open", "Open", 0, false}});
    // The one idea is inside a folder, so "group idea" comes last with no app row after it.
    ideas.draggedApp = appAt("i", 0, "open", EAppKind::idea);
    EXPECT_EQ(keys(sidebarSearchRows(ideas)),
              (QStringList{"folder open", "app i", "group mine", "app m", "group idea"}));
    // While a folder is dragged every folder shows closed.
    s.draggedApp.reset();
    // "app in" was listed under its open folder before, so its absence now comes from the folder
    // drag alone.
    s.folderDragging = true;
    EXPECT_FALSE(keys(sidebarSearchRows(s)).contains("app in"));
}

TEST(SidebarRows, SearchFindsNameDeveloperOrStoreIdLiterally)
{
    auto games = appAt("g", 0);
    games.name = QStringLiteral("Puzzle Time");
    games.developer = QStringLiteral("ABC Games");
    auto byId = appAt("s", 1);
    byId.storeId = QStringLiteral("com.abc.app");
    auto odd = appAt("o", 2);
    odd.name = QStringLiteral("100% .* done");
    const std::vector<TrackedApp> apps = {games, byId, odd, appAt("other", 3, "shut")};
    struct Case
    {
        QString search;
        QStringList found;
    };
    // Case and outer spaces don't count: "abc" finds g by its developer and s by its store id.
    // "a.c" finds nothing, though as a pattern it would match "ABC". "org.other" finds an app in a
    // folded folder, so a search looks inside those too.
    for (const auto &c : std::vector<Case>{{"abc", {"g", "s"}},
                                           {"  ABC ", {"g", "s"}},
                                           {"com.abc", {"s"}},
                                           {".*", {"o"}},
                                           {"%", {"o"}},
                                           {"a.c", {}},
                                           {"org.other", {"other"}}}) {
        const auto rows = sidebarSearchRows(state(apps, {{"shut", "Shut", 0, true}}, c.search));
        QStringList found;
        for (const auto &row : rows)
            if (const auto *app = std::get_if<AppRow>(&row))
                found << app->app.id;
        EXPECT_EQ(found, c.found) << c.search.toStdString();
        // Folders and groups without a match are left out while searching.
        for (const auto &row : rows) {
            if (const auto *folder = std::get_if<FolderRow>(&row))
                EXPECT_GT(folder->count, 0);
            if (const auto *group = std::get_if<GroupRow>(&row))
                EXPECT_GT(group->count, 0);
        }
    }
    // Both apps that match "abc" have the default store, so hiding it leaves no rows at all, not
    // even a group heading.
    auto hidden = state(apps, {}, QStringLiteral("abc"));
    hidden.hiddenStores = {EStore::appStore};
    EXPECT_TRUE(sidebarSearchRows(hidden).empty());
}

TEST(SidebarRows, DropRules)
{
    const std::vector<TrackedApp> apps = {appAt("m0", 0), appAt("m1", 1), appAt("m2", 2),
                                          appAt("i0", 0, std::nullopt, EAppKind::idea)};
    const auto tree = fillAppTree(apps, {{"f", "F", 0, false}});
    const auto mine = AppGroupKey::ofKind(EAppKind::mine);
    const auto ideas = AppGroupKey::ofKind(EAppKind::idea);
    struct Case
    {
        const char *name;
        TrackedApp dragged;
        SidebarRow row;
        bool lower;
        bool changes;
    };
    // The last two values are the half of the row pointed at and whether anything changes. m1 on
    // the lower half of m0 would land between m0 and m1, where it already is, so nothing changes;
    // m2 on the upper half of m0 moves to place 0. Apps can't change kind by a drop, but any
    // folder row here takes an idea.
    const Case cases[] = {
        {"an idea on the own apps", apps[3], GroupRow{EAppKind::mine, 3}, false, false},
        {"an own app on an idea row", apps[0], AppRow{apps[3], ideas, 0}, false, false},
        {"onto its own row", apps[1], AppRow{apps[1], mine, 1}, false, false},
        {"just below the row above", apps[1], AppRow{apps[0], mine, 0}, true, false},
        {"to the top", apps[2], AppRow{apps[0], mine, 0}, false, true},
        {"an idea into a folder", apps[3], FolderRow{{"f", "F", 0, false}, 0}, false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(treeDropChanges(tree, c.dragged, c.row, c.lower).has_value(), c.changes) << c.name;
    const auto top = treeDropChanges(tree, apps[2], AppRow{apps[0], mine, 0}, false);
    ASSERT_TRUE(top);
    // The changed apps come in their new order, renumbered from 0.
    EXPECT_EQ(top->apps.front().id, "m2");
    EXPECT_EQ(top->apps.front().order, 0);
    // A folder only lands on a folder row.
    EXPECT_FALSE(treeDropChanges(tree, FolderRecord{"f", "F", 0, false}, AppRow{apps[0], mine, 0}, false));
    EXPECT_FALSE(treeDropChanges(tree, FolderRecord{"f", "F", 0, false}, GroupRow{EAppKind::mine, 3}, false));
}

TEST(SidebarRows, MovingFolders)
{
    std::vector<FolderRecord> folders;
    for (int i = 0; i < 5; ++i)
        folders.push_back({QStringLiteral("f%1").arg(i), QString(), i, false});
    const auto tree = fillAppTree({}, folders);
    // The target is a gap counted with the folder still in place: 2 is just before f2 and 3 just
    // after it, so both leave the order as it was.
    EXPECT_TRUE(moveFolderTo(tree, folders[2], 2).empty());
    EXPECT_TRUE(moveFolderTo(tree, folders[2], 3).empty());
    const auto moved = moveFolderTo(tree, folders[2], 0);
    // f2, f0 and f1 take orders 0, 1 and 2. f3 and f4 keep theirs and are left out, so just the
    // records to update come back.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].id, "f2");
    EXPECT_EQ(moved[0].order, 0);
    EXPECT_EQ(moved[1].order, 1);
    EXPECT_EQ(moved[2].order, 2);
    // A folder the tree doesn't hold gives no changes.
    EXPECT_TRUE(moveFolderTo(tree, {"none", QString(), 0, false}, 0).empty());
}

TEST(SidebarRows, FirstAppSkipsFoldedFolders)
{
    const std::vector<FolderRecord> folders = {{"shut", "Shut", 0, true}};
    // "in" comes first in the list and has the lower order, yet its folder is folded, so "out" is
    // chosen.
    EXPECT_EQ(firstSidebarApp({appAt("in", 0, "shut"), appAt("out", 5)}, folders)->id, "out");
    // Only apps in folded folders: the first of the list.
    EXPECT_EQ(firstSidebarApp({appAt("b", 1, "shut"), appAt("a", 0, "shut")}, folders)->id, "b");
    EXPECT_FALSE(firstSidebarApp({}, folders));
}

// The kept index gives the rows the plain form gives, whether it was made for a search or
// not, over searches, hidden stores, drags and folded folders.
TEST(SidebarRows, TheKeptIndexGivesTheSameRows)
{
    auto games = appAt("g", 0, "open");
    games.developer = QStringLiteral("ABC Games");
    auto idea = appAt("i", 0, std::nullopt, EAppKind::idea);
    auto rival = appAt("r", 1, "shut", EAppKind::competitor);
    rival.store = EStore::googlePlay;
    const std::vector<TrackedApp> apps = {games, idea, rival, appAt("m", 2), appAt("n", 1, "shut")};
    const std::vector<FolderRecord> folders = {{"open", "Open", 0, false}, {"shut", "Shut", 1, true}};
    struct Case
    {
        QString search;
        QSet<EStore> hidden;
        std::optional<TrackedApp> dragged;
        bool folderDragging = false;
    };
    // Members left out keep their defaults. "  ORG.R " needs trimming and case folding to reach r
    // in the folded folder; "org" with the App Store hidden leaves r alone, the one app on Google
    // Play.
    const Case cases[] = {
        {""},
        {"abc"},
        {"  ORG.R "},
        {"zzz"},
        {"", {EStore::googlePlay}},
        {"org", {EStore::appStore}},
        {"", {}, idea},
        {"", {}, games},
        {"", {}, std::nullopt, true},
    };
    // Both indexes are made once and serve all cases, so the one not made for a search must still
    // answer searches.
    const SidebarSearchIndex forSearch = sidebarSearchIndex(apps, folders, true);
    const SidebarSearchIndex plain = sidebarSearchIndex(apps, folders, false);
    for (const Case &c : cases) {
        SidebarState whole = state(apps, folders, c.search);
        whole.hiddenStores = c.hidden;
        whole.draggedApp = c.dragged;
        whole.folderDragging = c.folderDragging;
        // With apps and folders cleared, the rows can come only from the index.
        SidebarState filters = whole;
        filters.apps.clear();
        filters.folders.clear();
        const QStringList expected = keys(sidebarSearchRows(whole));
        EXPECT_EQ(keys(sidebarSearchRows(filters, forSearch)), expected) << c.search.toStdString();
        EXPECT_EQ(keys(sidebarSearchRows(filters, plain)), expected) << c.search.toStdString();
        // Compares the rows in full, catching a wrong count or app field that equal keys would
        // miss.
        EXPECT_EQ(sidebarSearchRows(filters, forSearch), sidebarSearchRows(whole)) << c.search.toStdString();
    }
}
