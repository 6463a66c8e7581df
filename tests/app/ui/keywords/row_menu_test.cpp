// Picks with their anchor, the actions that fit a set of rows, the scan task that covers
// them, and the row menu opened at the pointer in a themed window.
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/keyword_row_menu.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::ThemedWindow;

namespace {

// Starts the task at once and hands back a slot that fills when it ends. The outer optional is
// empty while the task still waits; the inner one is empty when it ended without a value. The task
// and the slot go in as coroutine parameters, not captures, because the lambda object is gone
// after this statement while the coroutine may still be suspended.
template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

// Runs the event loop in 5 ms steps, 200 at the most, so about a second. The condition is asked
// once more at the end, so one that turns true in the last step still counts.
bool spinUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

// The phrase is built from the uid, so "a" gets "phrase a"; the covering-scan test relies on that
// to make two keywords with one phrase.
KeywordRow rowOf(const QString &uid, bool hidden = false, bool starred = false)
{
    KeywordRow row = keywordRow(uid, "phrase " + uid, "us", starred);
    row.keyword.muted = hidden;
    return row;
}

// QSet has no fixed iteration order, so the keys are sorted before they are compared with a list.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

// The steps share one object and each starts from the picks and the anchor the step before left,
// so their order matters.
TEST(KeywordPicks, ToggleRangeAllAndClear)
{
    const QStringList order = {"a", "b", "c", "d", "e"};
    KeywordPicks picks;
    QSignalSpy changes(&picks, &KeywordPicks::changed);

    picks.togglePickedRows({"b"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"b"}));
    EXPECT_EQ(picks.anchor(), std::optional<QString>("b"));
    // The range runs from the anchor "b" to the clicked "d" and takes "c" between them.
    picks.pickRowRange(order, {"d"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"b", "c", "d"}));
    // Some picked: a toggle adds the missing ones and removes none.
    picks.togglePickedRows({"d", "e"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"b", "c", "d", "e"}));
    // Now both keys are picked, so the same call removes them.
    picks.togglePickedRows({"d", "e"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"b", "c"}));
    // The anchor ("e") is no longer shown: only the clicked key joins.
    picks.pickRowRange({"a", "b", "c"}, {"a"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"a", "b", "c"}));
    // Over a closed group the range takes the group's keys at its place.
    picks.clearPickedRows();
    picks.togglePickedRows({"a"});
    picks.pickRowRange({"a", "g1", "g2", "g3", "z"}, {"z"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"a", "g1", "g2", "g3", "z"}));
    // The spy has counted since the start, so the quiet calls are checked against a snapshot and
    // not against zero.
    const int before = int(changes.count());
    picks.togglePickedRows({});
    picks.pickRowRange(order, {});
    EXPECT_EQ(changes.count(), before); // no keys: nothing

    // The select-all box: all current picked clears every pick, picks of other views too.
    picks.toggleAllPickedRows({"a", "z"});
    EXPECT_TRUE(picks.picked().isEmpty());
    EXPECT_EQ(picks.anchor(), std::nullopt);
    picks.togglePickedRows({"elsewhere"});
    // "a" and "z" are not picked yet, so they become the picks and "elsewhere" is dropped, not
    // kept beside them.
    picks.toggleAllPickedRows({"a", "z"});
    EXPECT_EQ(sorted(picks.picked()), QStringList({"a", "z"}));
    picks.toggleAllPickedRows({});
    EXPECT_TRUE(picks.picked().isEmpty());
    const int cleared = int(changes.count());
    picks.clearPickedRows();
    EXPECT_EQ(changes.count(), cleared); // already empty: no change said

    // Picked as "c" then "a" to show that the order of picking has no effect on the rows returned;
    // "b" is passed in but left out.
    picks.togglePickedRows({"c", "a"});
    const auto rows = picks.pickedKeywordRows({rowOf("a"), rowOf("b"), rowOf("c")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].keyword.uid, "a"); // in the current rows' order
    EXPECT_EQ(rows[1].keyword.uid, "c");
}

// An empty set offers nothing even when bringing is possible. Star, hide and bring need at least
// one row that is not hidden, and unstar needs every row starred: "a" hidden and "b" starred still
// gives star.
TEST(KeywordRowActions, OfferedByHiddenStarredAndBring)
{
    using A = KeywordRowAction;
    struct Case
    {
        std::vector<KeywordRow> rows;
        // Only the last case turns this off, and bring alone goes missing there. In the all-hidden
        // case it is on and bring is still not offered.
        bool canBring;
        QList<A> actions;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{rowOf("a", true), rowOf("b", true)},
         true,
         {A::unhide, A::scan, A::addTo, A::copyPhrases, A::copyTable, A::export_, A::delete_}},
        {{rowOf("a", true), rowOf("b", false, true)},
         true,
         {A::star, A::hide, A::scan, A::bring, A::addTo, A::copyPhrases, A::copyTable, A::export_, A::delete_}},
        {{rowOf("a", false, true), rowOf("b", false, true)},
         false,
         {A::unstar, A::hide, A::scan, A::addTo, A::copyPhrases, A::copyTable, A::export_, A::delete_}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keywordRowActionsFor(c.rows, c.canBring), c.actions) << c.rows.size();
}

// A task covers the rows only if it holds each of their uids, in whatever order. For "c" and "a"
// the first task lacks "c", so the second is found; "a" with the unknown "x" finds none, as a
// partial match does not count.
TEST(KeywordRowActions, CoveringScanMatchesUidsOfEveryRow)
{
    TaskRecord first;
    first.id = "t1";
    first.keywordIds = {"a", "b"};
    TaskRecord second;
    second.id = "t2";
    second.keywordIds = {"c", "a"};
    const QList<TaskRecord> tasks = {first, second};
    EXPECT_EQ(scanTaskCoveringRows({rowOf("c"), rowOf("a")}, tasks)->id, "t2");
    EXPECT_EQ(scanTaskCoveringRows({rowOf("a"), rowOf("c")}, tasks)->id, "t1");
    EXPECT_EQ(scanTaskCoveringRows({rowOf("a"), rowOf("x")}, tasks), std::nullopt);
    // Same phrase, other keyword: phrases do not match tasks.
    KeywordRow other = rowOf("z");
    other.keyword.phrase = "phrase a";
    EXPECT_EQ(scanTaskCoveringRows({other}, tasks), std::nullopt);
}

// The first menu opens on a picked row and the second on an unpicked one, with the same picks and
// the same queued task, so the differences between them come from the clicked row alone.
TEST(KeywordRowMenu, OpensAtThePointerWithTheCountOverPickedRowsAndScanHeldByATask)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(700, 500)));
    const std::vector<KeywordRow> current = {rowOf("a"), rowOf("b"), rowOf("c"), rowOf("d")};
    KeywordPicks picks;
    // Picked out of order on purpose: the result further down must come back as a, b, d, the order
    // of the current rows.
    picks.togglePickedRows({"d", "b", "a"});
    TaskRecord queued;
    queued.state = ETaskState::queued;
    // The task holds exactly the three picked uids, which is what disables the scan line; "c" is
    // left out so that the second menu can offer it.
    queued.keywordIds = {"a", "b", "d"};

    // A right click on a picked row acts on all three picked rows.
    auto result =
        collect(showKeywordRowMenu(window.widget(), QPoint(120, 90), {rowOf("b")}, picks, current, {queued}, true));
    MenuLayer *menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    // A few pixels of slack, since the menu need not start exactly at the pointer.
    EXPECT_LE(std::abs(menu->menuRect().left() - 120), 4);
    EXPECT_LE(std::abs(menu->menuRect().top() - 90), 8);
    const auto rows = menu->body()->rows();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0]->entry().text, "3 keywords picked");
    EXPECT_FALSE(rows[0]->entry().enabled);
    // The lines are looked up by label, so the test does not depend on their positions.
    MenuEntryRow *scan = nullptr;
    MenuEntryRow *copy = nullptr;
    for (MenuEntryRow *row : rows) {
        if (row->entry().text == keywordRowActionLabel(KeywordRowAction::scan))
            scan = row;
        if (row->entry().text == keywordRowActionLabel(KeywordRowAction::copyPhrases))
            copy = row;
    }
    ASSERT_TRUE(scan && copy);
    EXPECT_FALSE(scan->entry().enabled);
    QTest::mouseClick(scan, Qt::LeftButton, {}, scan->rect().center());
    // Gives a wrongly accepted click time to reach the result before it is checked as still empty.
    QTest::qWait(20);
    EXPECT_FALSE(result->has_value()); // a disabled line picks nothing
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
    ASSERT_TRUE(result->value().has_value());
    EXPECT_EQ(result->value()->action, KeywordRowAction::copyPhrases);
    EXPECT_EQ(quorvel::test::TableHostDouble::uids(result->value()->rows), QStringList({"a", "b", "d"}));
    // The first menu has to be gone before the second is opened, or the lookup could return the
    // old one.
    ASSERT_TRUE(spinUntil([&] { return !MenuLayer::openIn(window.widget()); }));

    // On a row that is not picked: that row alone, no header, scan free, every action offered.
    auto single =
        collect(showKeywordRowMenu(window.widget(), QPoint(300, 200), {rowOf("c")}, picks, current, {queued}, true));
    menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    const auto singleRows = menu->body()->rows();
    EXPECT_EQ(singleRows[0]->entry().text, keywordRowActionLabel(KeywordRowAction::star));
    for (MenuEntryRow *row : singleRows)
        EXPECT_TRUE(row->entry().enabled) << row->entry().text.toStdString();
    // Escape ends the task without a choice: the outer optional is filled and the inner one stays
    // empty.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return single->has_value(); }));
    EXPECT_FALSE(single->value().has_value());
}
