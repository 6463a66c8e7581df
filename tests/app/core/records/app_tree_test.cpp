/*
 * Checks how tracked apps are sorted into folders and kinds and how they get their order numbers.
 * fillAppTree builds the tree from flat lists; the move functions then work on that tree and
 * return the changed records, without altering it. Groups are looked up by a key made either from
 * a folder id or from a kind. Results are compared as short texts, so one line shows an app's
 * kind, folder and position together.
 */
#include "app/core/records/app_tree.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Apps share the same since time unless a test sets it, so equal order numbers fall through to the
// id.
TrackedApp appAt(const QString &id, qint64 order, std::optional<QString> folder = std::nullopt,
                 EAppKind kind = EAppKind::mine, qint64 sinceSecs = 100)
{
    TrackedApp app;
    app.id = id;
    app.name = id;
    app.order = order;
    app.folderId = folder;
    app.kind = kind;
    app.since = QDateTime::fromSecsSinceEpoch(sinceSecs);
    return app;
}

QStringList idsOf(const std::vector<TrackedApp> &apps)
{
    QStringList out;
    for (const auto &a : apps)
        out << a.id;
    return out;
}

// Writes an app as id:kind:folder:order, with "-" for no folder; an app "a" of kind mine at 2
// gives "a:mine:-:2". The first arg call fills three places and the second fills the last.
QStringList placed(const std::vector<TrackedApp> &apps)
{
    QStringList out;
    for (const auto &a : apps)
        out << QStringLiteral("%1:%2:%3:%4").arg(a.id, enumName(a.kind), a.folderId.value_or("-")).arg(a.order);
    return out;
}

} // namespace

TEST(AppTreeOrder, FoldersByOrderThenIdAndAppsByOrderSinceId)
{
    // The input is shuffled so that each tie-break is needed. "early" and "late" share order 1 and
    // are split by since (5 before 900); "x" and "y" share order 3 and the same since, so the id
    // decides. Folders "a" and "b" share order 2 and fall back to the id too.
    const auto tree = fillAppTree({appAt("late", 1, std::nullopt, EAppKind::mine, 900), appAt("zero", 0),
                                   appAt("early", 1, {}, EAppKind::mine, 5), appAt("y", 3), appAt("x", 3)},
                                  {{"b", "B", 2, false}, {"z", "Z", 0, false}, {"a", "A", 2, false}});
    QStringList folderIds;
    for (const auto &f : tree.folders)
        folderIds << f.id;
    EXPECT_EQ(folderIds, (QStringList{"z", "a", "b"}));
    EXPECT_EQ(idsOf(tree.groups.value(AppGroupKey::ofKind(EAppKind::mine))),
              (QStringList{"zero", "early", "late", "x", "y"}));
}

TEST(AppTreeOrder, GroupOfAnApp)
{
    // "lost" points to a folder that is not in the folder list, while "idea" sits in one that is.
    // The tree has to treat the two differently although both carry a folder id.
    const auto tree =
        fillAppTree({appAt("idea", 0, "f", EAppKind::idea), appAt("lost", 4, "gone", EAppKind::competitor),
                     appAt("rival", 0, std::nullopt, EAppKind::competitor)},
                    {{"f", "F", 0, false}});
    // An idea in a folder belongs to the folder, not to the ideas.
    EXPECT_EQ(idsOf(tree.groups.value(AppGroupKey::ofFolder("f"))), QStringList{"idea"});
    // A group has no entry in the map unless an app belongs to it, so contains tells whether
    // anything would be shown there.
    EXPECT_FALSE(tree.groups.contains(AppGroupKey::ofKind(EAppKind::idea)));
    // A folder id that names no folder would hide the app for ever: it shows among its kind.
    EXPECT_EQ(idsOf(tree.groups.value(AppGroupKey::ofKind(EAppKind::competitor))), (QStringList{"rival", "lost"}));
    EXPECT_FALSE(tree.groups.contains(AppGroupKey::ofFolder("gone")));
    // Moving it writes the folder away.
    EXPECT_EQ(placed(moveAppInTree(tree, tree.appsById.value("lost"), AppGroupKey::ofKind(EAppKind::competitor), 0)),
              (QStringList{"lost:competitor:-:0", "rival:competitor:-:1"}));
    // Its kind changes like that of an app outside folders: to the end of the new group.
    EXPECT_EQ(placed(changeAppKind(tree, tree.appsById.value("lost"), EAppKind::mine)), QStringList{"lost:mine:-:0"});
}

TEST(AppTreeOrder, NewOrderNumbers)
{
    struct Case
    {
        std::vector<qint64> orders;
        qint64 next;
    };
    // The next number follows the highest one and gaps are not filled: 0, 3, 7 gives 8. With -3
    // and -1 the highest is -1, which gives 0, the same as for an empty list.
    for (const auto &c : std::vector<Case>{{{}, 0}, {{-3, -1}, 0}, {{0, 3, 7}, 8}, {{5}, 6}})
        EXPECT_EQ(maxOrderPlusOne(c.orders), c.next);

    const std::vector<TrackedApp> apps = {appAt("a", 0), appAt("b", 3), appAt("c", 7), appAt("in", 20, "f"),
                                          appAt("r", 9, std::nullopt, EAppKind::competitor)};
    // Apps in folders and apps of other kinds do not count: "in" at 20 and "r" at 9 are passed
    // over, and "c" at 7 gives 8.
    EXPECT_EQ(nextAppOrder(apps, EAppKind::mine), 8);
    EXPECT_EQ(nextAppOrder(apps, EAppKind::idea), 0);
    EXPECT_EQ(nextAppOrder({appAt("in", 20, "f")}, EAppKind::mine), 0);
    const auto tree = fillAppTree(apps, {{"f", "F", 0, false}});
    // Within the folder the app at 20 does count, which gives 21. A group that does not exist
    // starts at 0.
    EXPECT_EQ(nextOrderInGroup(tree, AppGroupKey::ofFolder("f")), 21);
    EXPECT_EQ(nextOrderInGroup(tree, AppGroupKey::ofFolder("none")), 0);
    EXPECT_EQ(nextFolderOrder({}), 0);
    EXPECT_EQ(nextFolderOrder({{"x", "X", -3, false}, {"y", "Y", -1, false}}), 0);
    EXPECT_EQ(nextFolderOrder({{"x", "X", 4, false}, {"y", "Y", 1, false}}), 5);
}

TEST(AppTreeOrder, AppsLeavingAFolderGoToTheEndsOfTheirKinds)
{
    // Apps leave the folder for the end of their own kind: "own" follows m0 and m1 and gets 2,
    // "rival" finds no competitors and gets 0, "idea" follows five ideas and gets 5. The result is
    // listed by kind, not by the order inside the folder.
    std::vector<TrackedApp> apps = {appAt("idea", 0, "f", EAppKind::idea), appAt("own", 1, "f"),
                                    appAt("rival", 2, "f", EAppKind::competitor), appAt("m0", 0), appAt("m1", 1)};
    for (int i = 0; i < 5; ++i)
        apps.push_back(appAt(QStringLiteral("i%1").arg(i), i, std::nullopt, EAppKind::idea));
    const auto tree = fillAppTree(apps, {{"f", "F", 0, false}});
    EXPECT_EQ(placed(appsLeavingFolder(tree, "f")),
              (QStringList{"own:mine:-:2", "rival:competitor:-:0", "idea:idea:-:5"}));
    EXPECT_TRUE(appsLeavingFolder(tree, "empty").empty());
}
