// The sidebar's rows, search and drop rules over a small tree of folders and apps.
#include "app/ui/shell/sidebar_rows.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TrackedApp app(const QString &id, EAppKind kind, std::optional<QString> folder, qint64 order,
               const QString &developer = QStringLiteral("Someone"), std::optional<QString> storeId = std::nullopt)
{
    TrackedApp a;
    a.id = id;
    a.name = QStringLiteral("Name ") + id;
    a.developer = developer;
    a.kind = kind;
    a.folderId = std::move(folder);
    a.order = order;
    a.storeId = std::move(storeId);
    return a;
}

FolderRecord folder(const QString &id, qint64 order, bool folded = false)
{
    return {id, QStringLiteral("Folder ") + id, order, folded};
}

QStringList keys(const std::vector<SidebarRow> &rows)
{
    QStringList out;
    for (const SidebarRow &row : rows) {
        QString key = treeNodeKey(row);
        if (const auto *f = std::get_if<FolderRow>(&row))
            key += QStringLiteral(" (%1)").arg(f->count);
        if (const auto *g = std::get_if<GroupRow>(&row))
            key += QStringLiteral(" (%1)").arg(g->count);
        out << key;
    }
    return out;
}

struct Fixture
{
    std::vector<TrackedApp> apps{
        app("m1", EAppKind::mine, std::nullopt, 0, "ABC Games"),
        app("m2", EAppKind::mine, std::nullopt, 1, "Other", QStringLiteral("com.abc.app")),
        app("c1", EAppKind::competitor, std::nullopt, 0),
        app("f1", EAppKind::mine, QStringLiteral("A"), 0),
        app("f2", EAppKind::idea, QStringLiteral("A"), 1),
        app("z1", EAppKind::competitor, QStringLiteral("B"), 0),
        app("lost", EAppKind::mine, QStringLiteral("gone"), 2), // its folder was never stored
    };
    std::vector<FolderRecord> folders{folder("A", 0), folder("B", 1, true), folder("E", 2)};
};

TEST(SidebarRows, OrderGroupsFoldedFoldersAndTheMends)
{
    Fixture f;
    const SidebarFilterValues none;
    EXPECT_EQ(keys(sidebarSearchRows(f.apps, f.folders, none)),
              (QStringList{"folder A (2)", "app f1", "app f2", "folder B (1)", "folder E (0)", "group mine (3)",
                           "app m1", "app m2", "app lost", "group competitor (1)", "app c1"}));
    // Dragging an own app shows the empty groups that can take it; an idea, the empty ideas.
    SidebarFilterValues dragging;
    dragging.draggedApp = f.apps[0];
    EXPECT_EQ(keys(sidebarSearchRows(f.apps, f.folders, dragging)).mid(11), (QStringList{}));
    dragging.draggedApp = f.apps[4];
    EXPECT_EQ(keys(sidebarSearchRows(f.apps, f.folders, dragging)).last(), QStringLiteral("group idea (0)"));
    std::vector<TrackedApp> onlyIdeas{app("i1", EAppKind::idea, std::nullopt, 0)};
    dragging.draggedApp = onlyIdeas[0];
    EXPECT_EQ(keys(sidebarSearchRows(onlyIdeas, {}, dragging)), (QStringList{"group idea (1)", "app i1"}));
    dragging.draggedApp = app("x", EAppKind::competitor, std::nullopt, 0);
    EXPECT_EQ(keys(sidebarSearchRows(onlyIdeas, {}, dragging)),
              (QStringList{"group idea (1)", "app i1", "group mine (0)", "group competitor (0)"}));
    // While a folder is dragged every folder shows closed.
    SidebarFilterValues folderDrag;
    folderDrag.folderDragging = true;
    EXPECT_EQ(keys(sidebarSearchRows(f.apps, f.folders, folderDrag)).mid(0, 4),
              (QStringList{"folder A (2)", "folder B (1)", "folder E (0)", "group mine (3)"}));
}

TEST(SidebarRows, SearchByNameDeveloperOrStoreIdLiterally)
{
    Fixture f;
    f.apps.push_back(app("dots", EAppKind::mine, std::nullopt, 5, "Plain"));
    f.apps.back().name = QStringLiteral("Sale 100% .* off");
    struct SearchCase
    {
        QString text;
        QStringList rows;
    };
    const SearchCase cases[] = {
        {"abc", {"group mine (2)", "app m1", "app m2"}},
        {"  ABC ", {"group mine (2)", "app m1", "app m2"}},
        {"com.abc", {"group mine (1)", "app m2"}},
        {"Name z", {"folder B (1)", "app z1"}}, // a folded folder shows its match
        {".*", {"group mine (1)", "app dots"}},
        {"%", {"group mine (1)", "app dots"}},
        {"nothing like it", {}},
    };
    for (const SearchCase &c : cases) {
        SidebarFilterValues values;
        values.searchText = c.text;
        EXPECT_EQ(keys(sidebarSearchRows(f.apps, f.folders, values)), c.rows) << c.text.toStdString();
    }
    SidebarFilterValues hidden;
    hidden.hiddenStores = {EStore::appStore};
    EXPECT_TRUE(keys(sidebarSearchRows(f.apps, f.folders, hidden)).filter(QStringLiteral("app ")).isEmpty());
}

TEST(SidebarRows, DropRules)
{
    Fixture f;
    const AppTree tree = fillAppTree(f.apps, f.folders);
    const auto rows = visibleSidebarRows(tree, {});
    const auto rowOf = [&](const QString &key) {
        for (const SidebarRow &row : rows)
            if (treeNodeKey(row) == key)
                return row;
        ADD_FAILURE() << key.toStdString();
        return rows.front();
    };
    const TrackedApp &m1 = f.apps[0];
    const TrackedApp &idea = f.apps[4];
    struct DropCase
    {
        const char *name;
        DraggedItem item;
        QString row;
        bool lowerHalf;
        bool allowed;
    };
    const DropCase cases[] = {
        {"own app onto a folder", m1, "folder E", false, true},
        {"own app onto its own row", m1, "app m1", false, false},
        {"own app in its own row's lower half", m1, "app m1", true, false},
        {"second app just below the row above it", f.apps[1], "app m1", true, false},
        {"own app below the next one", m1, "app m2", true, true},
        {"own app onto the competitors", m1, "group competitor", false, true},
        {"idea onto the own apps", idea, "group mine", false, false},
        {"idea onto an own app row", idea, "app m2", false, false},
        {"idea into a folder", idea, "folder E", false, true},
        {"folder onto an app row", f.folders[2], "app m1", false, false},
        {"folder onto a group row", f.folders[2], "group mine", false, false},
        {"folder above the first", f.folders[2], "folder A", false, true},
        {"folder onto itself", f.folders[2], "folder E", false, false},
    };
    for (const DropCase &c : cases) {
        const auto changes = treeDropChanges(tree, c.item, rowOf(c.row), c.lowerHalf);
        EXPECT_EQ(changes.has_value(), c.allowed) << c.name;
    }
    const auto intoFolder = treeDropChanges(tree, m1, rowOf("folder E"), false);
    ASSERT_TRUE(intoFolder);
    ASSERT_FALSE(intoFolder->apps.empty());
    EXPECT_EQ(intoFolder->apps.front().folderId, QStringLiteral("E"));
    EXPECT_EQ(dropPositionFor(m1, rowOf("folder E"), true), TreeDropPosition::into);
    EXPECT_EQ(dropPositionFor(m1, rowOf("app m2"), true), TreeDropPosition::after);
    EXPECT_EQ(dropPositionFor(f.folders[0], rowOf("folder E"), false), TreeDropPosition::before);
    EXPECT_EQ(DropIndicator({rowOf("app m2"), true, TreeDropPosition::after}),
              DropIndicator({rowOf("app m2"), false, TreeDropPosition::after}));
    EXPECT_EQ(qHash(DropIndicator({rowOf("app m2"), true, TreeDropPosition::after})),
              qHash(DropIndicator({rowOf("app m2"), false, TreeDropPosition::after})));

    // Five folders: the third to 2 or 3 changes nothing; to 0 renumbers the first three.
    std::vector<FolderRecord> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(folder(QStringLiteral("F%1").arg(i), i));
    const AppTree fives = fillAppTree({}, five);
    EXPECT_TRUE(moveFolderTo(fives, five[2], 2).empty());
    EXPECT_TRUE(moveFolderTo(fives, five[2], 3).empty());
    const auto moved = moveFolderTo(fives, five[2], 0);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].id, QStringLiteral("F2"));
    EXPECT_EQ(moved[0].order, 0);
    EXPECT_EQ(moved[1].order, 1);
    EXPECT_EQ(moved[2].order, 2);
}

TEST(SidebarRows, FirstAppAndRailBlocks)
{
    Fixture f;
    // Folder A folded: its apps are skipped; the first shown app is m1.
    f.folders[0].folded = true;
    EXPECT_EQ(firstSidebarApp(f.apps, f.folders)->id, QStringLiteral("m1"));
    f.folders[0].folded = false;
    EXPECT_EQ(firstSidebarApp(f.apps, f.folders)->id, QStringLiteral("f1"));
    EXPECT_FALSE(firstSidebarApp({}, f.folders));
    // The rail shows folded folders' apps too, one block per folder or group with apps.
    const auto blocks = railBlocks(f.apps, f.folders);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].size(), 2u);
    EXPECT_EQ(blocks[1].front().id, QStringLiteral("z1"));
    EXPECT_EQ(blocks[2].size(), 3u);
    EXPECT_EQ(blocks[3].front().id, QStringLiteral("c1"));
}

} // namespace
} // namespace quorvel
