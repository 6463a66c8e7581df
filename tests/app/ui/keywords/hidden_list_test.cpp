// The hidden keywords list alone in a themed window: its rows of the hidden view, picks by
// real clicks and the select-all box, the show-again and delete buttons, the row menu on a
// secondary click, the empty text; texts shown as stored.
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/keywords/hidden_keywords_list.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/pick_box.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(HiddenKeywordsList, ListsTheHiddenRowsAndActsOnThem)
{
    ThemedWindow window(true, false);
    KeywordWorkspace workspace;
    KeywordTable table = fixtureTable({{.phrase = "old & <b>bold</b>", .muted = true},
                                       {.phrase = "gone", .market = "de", .muted = true},
                                       {.phrase = "shown"}},
                                      {"us", "de"});
    table.rows[0].keyword.note = "not &amp; ours";
    workspace.setTable(table);
    KeywordFilters hidden;
    hidden.showHidden = true;
    workspace.setFilters(hidden);
    std::vector<std::pair<KeywordRowAction, QString>> ran;
    int menus = 0;
    auto *list = new HiddenKeywordsList(
        workspace,
        {.runAction = [&](KeywordRowAction action,
                          const std::vector<KeywordRow> &rows) { ran.emplace_back(action, rows.front().keyword.uid); },
         .showRowMenu = [&](const QPoint &, const std::vector<KeywordRow> &rows) { menus += int(rows.size()); }},
        window.widget());
    list->setGeometry(0, 0, 800, 400);
    settle(workspace);
    ASSERT_TRUE(window.show(QSize(800, 400)));
    QStringList keys = list->rowKeys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"gone@de", "old & <b>bold</b>@us"}));
    QWidget *first = list->rowOf("old & <b>bold</b>@us");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->height(), HiddenKeywordsList::rowHeight);
    EXPECT_EQ(first->findChild<LineLabel *>("phrase")->text(), "old & <b>bold</b>");
    EXPECT_EQ(first->findChild<LineLabel *>("note")->text(), "not &amp; ours");
    EXPECT_NE(first->findChild<QWidget *>("market"), nullptr); // every market is shown

    // A click on a row picks it; the select-all box is then mixed, a click picks all.
    clickWidget(first);
    settle(workspace);
    EXPECT_EQ(workspace.pickedRows(), QStringList({"old & <b>bold</b>@us"}));
    EXPECT_EQ(list->pickAllBox()->value(), std::nullopt);
    clickWidget(list->pickAllBox());
    settle(workspace);
    EXPECT_EQ(workspace.pickedRows().size(), 2);
    EXPECT_EQ(list->pickAllBox()->value(), std::optional<bool>(true));
    clickWidget(list->pickAllBox());
    settle(workspace);
    EXPECT_TRUE(workspace.pickedRows().isEmpty());

    // Show again, delete and the row menu.
    first = list->rowOf("old & <b>bold</b>@us");
    clickWidget(first->findChild<PagePill *>("unhide"));
    clickWidget(first->findChild<SquareIconButton *>("delete"));
    QTest::mouseClick(first, Qt::RightButton, {}, QPoint(300, 20));
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], std::make_pair(KeywordRowAction::unhide, QString("old & <b>bold</b>@us")));
    EXPECT_EQ(ran[1].first, KeywordRowAction::delete_);
    EXPECT_EQ(menus, 1);

    // One market: no market cell. No hidden rows: the empty text and no select-all box.
    workspace.setMarket("us");
    settle(workspace);
    EXPECT_EQ(list->rowOf("old & <b>bold</b>@us")->findChild<QWidget *>("market"), nullptr);
    workspace.setTable(fixtureTable({{.phrase = "shown"}}, {"us"}));
    settle(workspace);
    EXPECT_TRUE(list->rowKeys().isEmpty());
    EXPECT_EQ(list->pickAllBox(), nullptr);
    EXPECT_NE(list->findChild<LineLabel *>("empty"), nullptr);
}
