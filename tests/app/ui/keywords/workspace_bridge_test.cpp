// The table over the workspace: its phrase groups as table lines, and picks changed on
// the workspace's own picks, ranges over a closed group included.
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/workspace_table_bridge.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;

namespace {

KeywordTable tableOf(std::vector<KeywordRow> rows)
{
    KeywordTable table;
    table.app.id = "app";
    table.app.markets = {"us", "jp"};
    table.rows = std::move(rows);
    return table;
}

} // namespace

TEST(WorkspaceTableBridge, GroupsBecomeLinesAndPicksGoToTheWorkspace)
{
    KeywordWorkspace workspace;
    workspace.setTable(
        tableOf({keywordRow("a@us", "alpha", "us", false, EListingSpot::name), keywordRow("b@us", "beta", "us"),
                 keywordRow("b@jp", "beta", "jp"), keywordRow("c@us", "gamma", "us")}));
    workspace.recomputeNow();
    ASSERT_EQ(workspace.shownRows().size(), 4u);
    // Each phrase makes a group, even one with a single row, so four rows give three groups. In
    // the entries only beta, with two markets, stands as a group line; alpha and gamma appear as
    // their rows, which again makes three lines.
    const auto groups = keywordTableGroupsOf(workspace.groups());
    ASSERT_EQ(groups.size(), 3u);
    const auto entries = buildKeywordTableEntries(workspace.shownRows().copied(), &groups, {});
    QStringList lines;
    for (const KeywordTableEntry &entry : entries.entries)
        lines << (entry.row ? entry.row->keyword.uid : "group " + entry.group->key);
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.contains("group beta")) << lines.join(", ").toStdString();
    for (const KeywordTableGroup &group : groups)
        if (group.key == "alpha")
            EXPECT_EQ(group.spot, EListingSpot::name);

    // A click on one row, then Shift on another across the closed group.
    changeWorkspacePicks(workspace,
                         [&](KeywordPicks &picks) { picks.togglePickedRows({entries.shownKeyOrder.front()}); });
    changeWorkspacePicks(workspace, [&](KeywordPicks &picks) {
        // The range runs from the anchor left by the click, the first key, to the last. The key
        // order includes the rows inside the closed beta group, so b@us and b@jp are picked
        // although no line shows them.
        picks.pickRowRange(entries.shownKeyOrder, {entries.shownKeyOrder.back()});
    });
    QStringList picked = workspace.pickedRows();
    // Sorted because the check is about which rows are picked, not the order they were picked in.
    picked.sort();
    EXPECT_EQ(picked, QStringList({"a@us", "b@jp", "b@us", "c@us"}));
    EXPECT_EQ(workspace.pickAnchor(), std::optional<QString>(entries.shownKeyOrder.back()));

    // Toggled off, the last row stays the anchor of the next range.
    const QString last = entries.shownKeyOrder.back();
    changeWorkspacePicks(workspace, [&](KeywordPicks &picks) { picks.togglePickedRows({last}); });
    EXPECT_FALSE(workspace.pickedRows().contains(last));
    EXPECT_EQ(workspace.pickAnchor(), std::optional<QString>(last));
    // Three of the four rows are picked at this point, and toggling all then adds the missing one
    // instead of clearing. Only the second call, which starts with all four picked, empties the
    // picks.
    changeWorkspacePicks(workspace,
                         [&](KeywordPicks &picks) { picks.toggleAllPickedRows(rowKeysOf(workspace.shownRows())); });
    EXPECT_EQ(workspace.pickedRows().size(), 4);
    changeWorkspacePicks(workspace,
                         [&](KeywordPicks &picks) { picks.toggleAllPickedRows(rowKeysOf(workspace.shownRows())); });
    EXPECT_TRUE(workspace.pickedRows().isEmpty());
}
