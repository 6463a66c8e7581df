// The list's phrase groups in the all-markets view: a group line opens to its market lines
// under it and closes again, by real clicks, and another view starts with every group closed.
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "tests/app/ui/workspace/page_world.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Each table entry lands in exactly one of the three counts, so together they add up to the number
// of entries.
struct Lines
{
    int groups = 0;
    int members = 0;
    int rows = 0;
};

// Counts the entries the table holds, not the widgets drawn for them. A group's own line is
// recognised by having a group but no row; that test comes first, then the member flag, and what
// is left is a plain keyword row.
Lines linesOf(const KeywordTableView *table)
{
    Lines lines;
    for (const KeywordTableEntry &entry : table->entries().entries) {
        if (entry.group && !entry.row)
            ++lines.groups;
        else if (entry.member)
            ++lines.members;
        else
            ++lines.rows;
    }
    return lines;
}

// Null when no group line carries the phrase. The line belongs to the table it was found in, and a
// click replaces that table, so look it up again before each click.
KeywordTableLine *groupLine(const KeywordTableView *table, const QString &phrase)
{
    for (KeywordTableLine *line : table->lines())
        if (line->entry().group && !line->entry().row && line->entry().group->phrase == phrase)
            return line;
    return nullptr;
}

} // namespace

// "meal planner" is tracked in two markets and forms the one group; "recipe book" is in us alone
// and stays a plain row. Opened, that makes 1 group line, 2 members and 1 row.
TEST(KeywordGroupLines, AGroupOpensAndClosesByClicksAndAnotherViewStartsClosed)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us", "gb"});
    p.w.track("a", "us", {"meal planner", "recipe book"});
    p.w.track("a", "gb", {"meal planner"});
    ASSERT_TRUE(p.open(app, QSize(1280, 800)));
    ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() != nullptr; }));
    p.controller->setAllMarkets(true);
    ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() && linesOf(p.keywords()->table()).groups == 1; }));
    EXPECT_EQ(linesOf(p.keywords()->table()).members, 0); // every group starts closed

    const auto clickGroup = [&] {
        KeywordTableLine *line = groupLine(p.keywords()->table(), QStringLiteral("meal planner"));
        ASSERT_NE(line, nullptr);
        // Opening or closing a group is seen as a new table object, so the old pointer is kept
        // only to compare with. Counting before the swap would read the lines from before the
        // click.
        const KeywordTableView *before = p.keywords()->table();
        clickCentre(line);
        ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() && p.keywords()->table() != before; }));
    };
    clickGroup();
    Lines open = linesOf(p.keywords()->table());
    EXPECT_EQ(open.groups, 1);
    EXPECT_EQ(open.members, 2) << "the open group shows its two markets' lines under it";
    EXPECT_EQ(open.rows, 1);
    clickGroup();
    EXPECT_EQ(linesOf(p.keywords()->table()).members, 0);

    clickGroup(); // open again, then leave the list and come back
    // Proves the group was open when the list was left; without it the closing zero could pass on
    // a group that never opened.
    ASSERT_EQ(linesOf(p.keywords()->table()).members, 2);
    p.controller->selectKeywordView(EKeywordView::map);
    p.controller->selectKeywordView(EKeywordView::list);
    ASSERT_TRUE(spinUntil([&] { return p.keywords()->table() != nullptr; }));
    EXPECT_EQ(linesOf(p.keywords()->table()).members, 0);
}
