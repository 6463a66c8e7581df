// The keyword table: its entries and shown order, the recycled lines of a long list, the
// sideways scroll below its least width, and every click, driven with real mouse input.
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "app/ui/keywords/pick_box.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keptRow;
using quorvel::test::keywordRow;
using quorvel::test::TableHostDouble;
using quorvel::test::ThemedWindow;

namespace {

// Takes the phrase from the first row, so the list must not be empty; each row passes through
// keptRow on its way in.
KeywordTableGroup groupOf(const QString &key, const std::vector<KeywordRow> &rows)
{
    KeywordTableGroup group;
    group.key = key;
    group.phrase = rows.front().keyword.phrase;
    for (const KeywordRow &row : rows)
        group.rows.push_back(keptRow(row));
    return group;
}

// "solo" alone in us; "pair" in us and jp; "five" in five markets.
std::vector<KeywordTableGroup> threeGroups()
{
    // None of solo's rows is starred, one of pair's two and all of five's, which gives the
    // outline, half and full star in the tests below.
    return {
        groupOf("solo", {keywordRow("s1", "solo", "us")}),
        groupOf("pair", {keywordRow("p1", "pair", "us", true), keywordRow("p2", "pair", "jp")}),
        groupOf("five",
                {keywordRow("f1", "five", "us", true), keywordRow("f2", "five", "jp", true),
                 keywordRow("f3", "five", "de", true), keywordRow("f4", "five", "fr", true),
                 keywordRow("f5", "five", "ru", true)}),
    };
}

std::vector<KeywordRow> rowsOf(const std::vector<KeywordTableGroup> &groups)
{
    std::vector<KeywordRow> rows;
    for (const auto &group : groups)
        rows.insert(rows.end(), group.rows.begin(), group.rows.end());
    return rows;
}

// The uid is the bare number: the row with phrase 7 has the key 7, which the tests use for picks
// and selections.
std::vector<KeywordRow> manyRows(int count)
{
    std::vector<KeywordRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(keywordRow(QString::number(i), "phrase " + QString::number(i), "us"));
    return rows;
}

// Hidden lines stay in the pool and may still carry an old phrase, so only visible ones count.
// Null means the phrase isn't in view; before the window is shown no line is visible, so the
// answer is null for any phrase.
KeywordTableLine *lineShowing(KeywordTableView &view, const QString &phrase)
{
    for (KeywordTableLine *line : view.lines())
        if (line->isVisible() && line->phrase() == phrase)
            return line;
    return nullptr;
}

} // namespace

TEST(KeywordTableEntries, GroupsOfOneOpenAndClosedAndTheShownOrder)
{
    const auto groups = threeGroups();
    const auto rows = rowsOf(groups);
    struct Case
    {
        bool grouped;
        QSet<QString> open;
        QStringList lines; // g: group, m: member, r: row, then the phrase or key
        // The order is the same in all three cases: closing a group takes away its member lines
        // but not its rows, so a range can still run across it.
        QStringList order;
    };
    // The last case names both pair and solo as open. pair gets its group line and two members;
    // solo has one row, so it stays a plain row line.
    const Case cases[] = {
        {false,
         {},
         {"r s1", "r p1", "r p2", "r f1", "r f2", "r f3", "r f4", "r f5"},
         {"s1", "p1", "p2", "f1", "f2", "f3", "f4", "f5"}},
        {true, {}, {"r s1", "g pair", "g five"}, {"s1", "p1", "p2", "f1", "f2", "f3", "f4", "f5"}},
        {true,
         {"pair", "solo"},
         {"r s1", "g pair", "m p1", "m p2", "g five"},
         {"s1", "p1", "p2", "f1", "f2", "f3", "f4", "f5"}},
    };
    for (const Case &c : cases) {
        const auto built = buildKeywordTableEntries(rows, c.grouped ? &groups : nullptr, c.open);
        QStringList lines;
        for (const KeywordTableEntry &entry : built.entries) {
            // A member line may have a group as well as a row, so a group line is told by its
            // missing row.
            if (entry.group && !entry.row)
                lines.append("g " + entry.group->key);
            else
                lines.append((entry.member ? "m " : "r ") + entry.row->keyword.uid);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(built.shownKeyOrder, c.order);
    }
}

TEST(KeywordTableView, SevenThousandFiveHundredRowsMakeOnlyTheLinesThatFit)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    auto *view = new KeywordTableView(&host, manyRows(7500), options, window.widget());
    view->setGeometry(0, 0, 600, 500);
    ASSERT_TRUE(window.show(QSize(600, 500)));
    const int viewport = view->body()->viewport()->height();
    // Rounds up: a viewport 460 px high holds 10 whole lines and part of another, (460 + 41) / 42
    // = 11.
    const int fit = (viewport + KeywordTableLine::lineHeight - 1) / KeywordTableLine::lineHeight;
    // findChildren counts hidden lines too, so this bounds the widgets made, not just those on
    // view. Scrolled by 10 px, those 460 px touch 12 lines, one more than fit, which the allowance
    // of two covers.
    EXPECT_LE(view->findChildren<KeywordTableLine *>().size(), fit + 2);
    EXPECT_NE(lineShowing(*view, "phrase 0"), nullptr);
    EXPECT_EQ(lineShowing(*view, "phrase 0")->y(), 0);

    QScrollBar *bar = view->body()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_LE(view->findChildren<KeywordTableLine *>().size(), fit + 2);
    KeywordTableLine *last = lineShowing(*view, "phrase 7499");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(lineShowing(*view, "phrase 0"), nullptr);
    // Line tops stay 42 apart while scrolled.
    KeywordTableLine *before = lineShowing(*view, "phrase 7498");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(last->y() - before->y(), 42);

    bar->setValue(42 * 100 + 10);
    KeywordTableLine *hundred = lineShowing(*view, "phrase 100");
    ASSERT_NE(hundred, nullptr);
    EXPECT_EQ(hundred->y(), -10);
}

// Other rows go into the lines that stand: the same widgets rebound, the scroll kept as far
// as the new rows reach, each line's market, selection and the header box read again; rows
// the header or the empty text would have to change for are refused, leaving the table.
TEST(KeywordTableView, ShowRowsRebindsTheStandingLinesOrRefuses)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    KeywordTableOptions withCells; // a line keeps its cells while it shows the same row
    withCells.extraWidth = 60;
    withCells.cells = [](const KeywordRow &row) {
        auto *cell = new QLabel(row.keyword.marketCode);
        cell->setObjectName("marketCell");
        return QList<QWidget *>{cell};
    };
    auto *view = new KeywordTableView(&host, manyRows(7500), withCells, window.widget());
    view->setGeometry(0, 0, 600, 500);
    ASSERT_TRUE(window.show(QSize(600, 500)));
    // Copied before any rows change: later comparisons with it hold only if the same widgets stand
    // in the same order.
    const QList<KeywordTableLine *> pool = view->lines();
    QScrollBar *bar = view->body()->verticalScrollBar();
    bar->setValue(42 * 100 + 10);

    // Only the market differs between calls of one length; row 5 has the key 5 and phrase 5 in
    // each market, so a line comparing keys or phrases alone would see no change.
    const auto rowsIn = [](int count, const QString &market) {
        std::vector<KeywordRow> rows;
        rows.reserve(size_t(count)); // one block, so a later list of the same length may reuse it
        for (int i = 0; i < count; ++i)
            rows.push_back(keywordRow(QString::number(i), "phrase " + QString::number(i), market));
        return rows;
    };
    const auto marketOf = [](KeywordTableLine *line) {
        const auto *label = line ? line->findChild<MarketLabel *>() : nullptr;
        return label ? label->code() : QString();
    };
    // Set straight on the host, without a click; the checks after showRows expect the lines and
    // the header box to agree with it.
    host.selected = "101";
    host.picked = {"0", "1", "2"};
    ASSERT_TRUE(view->showRows(rowsIn(3000, "us"), std::nullopt));
    EXPECT_EQ(view->lines(), pool);
    EXPECT_EQ(view->entries().entries.size(), 3000u);
    KeywordTableLine *hundred = lineShowing(*view, "phrase 100");
    ASSERT_NE(hundred, nullptr);
    EXPECT_EQ(hundred->y(), -10);
    EXPECT_TRUE(lineShowing(*view, "phrase 101")->isFilled());
    EXPECT_FALSE(hundred->isFilled());
    EXPECT_EQ(view->pickAllBox()->value(), std::nullopt);

    // The same keys and phrases in another market, ten rows and three in turn: the place of
    // rows let go is soon taken again, and a line that stood hidden over the old rows must not
    // take a new row at the same place for its old one, keeping the old market.
    bar->setValue(0);
    const QStringList markets{"de", "jp", "fr"};
    // Three markets against two lengths: the pairs repeat after six turns, so twelve go through
    // each pair twice. The market changes on every turn, and from one turn to the next seven lines
    // are hidden or brought back.
    for (int turn = 0; turn < 12; ++turn) {
        const QString market = markets[turn % 3];
        const int count = turn % 2 ? 3 : 10;
        SCOPED_TRACE(turn);
        ASSERT_TRUE(view->showRows(rowsIn(count, market), std::nullopt));
        EXPECT_EQ(view->lines(), pool);
        int shown = 0;
        for (KeywordTableLine *line : view->lines())
            if (line->isVisible()) {
                ++shown;
                EXPECT_EQ(marketOf(line), market) << line->phrase().toStdString();
                // The cell's text is set once, when it's made, and withCells gives no way to
                // refill it; the right market here means a new cell was made for the new row.
                const auto *cell = line->findChild<QLabel *>("marketCell");
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->text(), market) << line->phrase().toStdString();
            }
        EXPECT_EQ(shown, count);
    }
    // Fewer rows than the place scrolled to: the scroll comes back to where they end.
    ASSERT_TRUE(view->showRows(rowsIn(3000, "us"), std::nullopt));
    // Three rows take 126 px, less than the viewport, so the bar has no range left and its value
    // falls from 4200 to 0.
    bar->setValue(42 * 100);
    ASSERT_TRUE(view->showRows(rowsIn(3, "us"), std::nullopt));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(lineShowing(*view, "phrase 0")->y(), 0);
    int visible = 0;
    for (KeywordTableLine *line : view->lines())
        visible += line->isVisible();
    EXPECT_EQ(visible, 3);
    // The picks are still 0, 1 and 2, now the whole table, so the box that was partial over 3,000
    // rows is on.
    EXPECT_EQ(view->pickAllBox()->value(), std::optional<bool>(true));

    // No rows, grouping turned on, or another market column: another build; nothing changes.
    EXPECT_FALSE(view->showRows({}, std::nullopt));
    EXPECT_FALSE(view->showRows(rowsOf(threeGroups()), threeGroups()));
    // withCells leaves the market column unset, so the host's flag decides it; it's put back
    // before the grouped view, which shows markets, is built.
    host.allMarkets = false;
    EXPECT_FALSE(view->showRows(rowsIn(5, "us"), std::nullopt));
    host.allMarkets = true;
    // threeGroups would also give three entries, so a phrase is checked as well to show that the
    // old rows still stand.
    EXPECT_EQ(view->entries().entries.size(), 3u);
    EXPECT_NE(lineShowing(*view, "phrase 2"), nullptr);
    // A view that began empty shows its text instead of lines, so it refuses even rows it could
    // otherwise show.
    auto *empty = new KeywordTableView(&host, {}, options, window.widget());
    EXPECT_FALSE(empty->showRows(rowsIn(5, "us"), std::nullopt));
    EXPECT_EQ(empty->emptyText(), "No keyword fits what is chosen.");

    // Grouped to grouped: the group lines follow the new groups.
    KeywordTableOptions grouped;
    grouped.groups = threeGroups();
    auto *groups = new KeywordTableView(&host, rowsOf(*grouped.groups), grouped, window.widget());
    groups->setGeometry(0, 0, 600, 500);
    groups->show();
    QApplication::processEvents();
    std::vector<KeywordTableGroup> fewer = threeGroups();
    // Takes pair out, so five moves up from the third entry to the second, where a line that
    // showed pair now has to show five.
    fewer.erase(fewer.begin() + 1);
    ASSERT_TRUE(groups->showRows(rowsOf(fewer), fewer));
    ASSERT_EQ(groups->entries().entries.size(), 2u);
    ASSERT_NE(groups->body()->lineOf(1), nullptr);
    EXPECT_EQ(groups->body()->lineOf(1)->phrase(), "five");
    // Two flags are spelled out and the rest counted: five markets less two gives +3.
    EXPECT_EQ(groups->body()->lineOf(1)->marketsText(), marketFlag("us") + " " + marketFlag("jp") + " +3");
}

// A sort that puts a group where a row stood and then a row again: the line keeps the row's
// cells aside while it shows the group, out of its children, and refills them for the next
// row instead of making new ones.
TEST(KeywordTableView, ARowsCellsOutliveAGroupOnTheLineAndShowTheNextRow)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    // Logs the uid for each row cell made, so the end of the test can tell a refilled cell from a
    // new one.
    QStringList cellsMadeFor;
    KeywordTableOptions options;
    options.groups = threeGroups();
    options.extraWidth = 60;
    options.cells = [&](const KeywordRow &row) {
        cellsMadeFor << row.keyword.uid;
        auto *cell = new QLabel(row.keyword.uid);
        cell->setObjectName("rowCell");
        return QList<QWidget *>{cell};
    };
    // True tells the line that the kept cells now show the row. The cast holds because the cells
    // handed back are those made above, a single QLabel.
    options.refillCells = [](const QList<QWidget *> &cells, const KeywordRow &row) {
        static_cast<QLabel *>(cells.front())->setText(row.keyword.uid);
        return true;
    };
    options.groupCells = [](const KeywordTableGroup &group) {
        auto *cell = new QLabel(group.key);
        cell->setObjectName("groupCell");
        return QList<QWidget *>{cell};
    };
    // The flat rows are left empty here and in the showRows calls below; with groups given, the
    // lines come from the groups alone.
    auto *view = new KeywordTableView(&host, {}, options, window.widget());
    view->setGeometry(0, 0, 600, 500);
    ASSERT_TRUE(window.show(QSize(600, 500)));
    // Gives the text only when exactly one such cell is there, otherwise the count, so a leftover
    // or doubled cell shows up in the failed comparison.
    const auto cellOf = [](KeywordTableLine *line, const char *name) {
        const QList<QLabel *> cells = line->findChildren<QLabel *>(name);
        return cells.size() == 1 ? cells.front()->text() : QString("%1 cells").arg(cells.size());
    };
    // "solo" is a row line on top.
    KeywordTableLine *top = view->body()->lineOf(0);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(cellOf(top, "rowCell"), "s1");

    // Lists the old places in their new order: {1, 0, 2} turns solo, pair, five into pair, solo,
    // five.
    const auto inOrder = [](std::vector<KeywordTableGroup> groups, const std::vector<int> &order) {
        std::vector<KeywordTableGroup> ordered;
        for (int index : order)
            ordered.push_back(groups[size_t(index)]);
        return ordered;
    };
    // "pair" on top: its group line, the row's cell gone from the line's children.
    ASSERT_TRUE(view->showRows({}, inOrder(threeGroups(), {1, 0, 2})));
    ASSERT_EQ(view->body()->lineOf(0), top);
    EXPECT_EQ(cellOf(top, "groupCell"), "pair");
    EXPECT_EQ(cellOf(top, "rowCell"), "0 cells");

    // Another row of one market on top: the kept cell shows it, no cell made.
    std::vector<KeywordTableGroup> another = inOrder(threeGroups(), {1, 0, 2});
    // One row alone gives a plain row line, so the top line goes from group back to row, now with
    // a key it hasn't shown before.
    KeywordTableGroup lone;
    lone.key = "lone";
    lone.phrase = "lone";
    lone.rows.push_back(keptRow(keywordRow("l1", "lone", "jp")));
    another.insert(another.begin(), lone);
    ASSERT_TRUE(view->showRows({}, another));
    ASSERT_EQ(view->body()->lineOf(0), top);
    EXPECT_EQ(cellOf(top, "rowCell"), "l1");
    EXPECT_EQ(cellOf(top, "groupCell"), "0 cells");
    ASSERT_NE(top->findChild<MarketLabel *>(), nullptr);
    EXPECT_EQ(top->findChild<MarketLabel *>()->code(), "jp");
    // The text l1 could also come from a new cell; only the log shows that refillCells wrote it
    // into the kept one.
    EXPECT_FALSE(cellsMadeFor.contains("l1")) << cellsMadeFor.join(", ").toStdString();
}

TEST(KeywordTableView, LeastWidthFitsAt600AndScrollsSidewaysAt400)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    options.pickingColumn = true;
    options.marketColumn = true;
    options.extraWidth = 120;
    options.cells = [](const KeywordRow &) {
        auto *cell = new QWidget;
        cell->setMinimumWidth(120);
        return QList<QWidget *>{cell};
    };
    auto *view = new KeywordTableView(&host, manyRows(20), options, window.widget());
    // The bare table below needs 272; the 120 of extra cells and 102 for the picking and market
    // columns make 494.
    EXPECT_EQ(view->leastWidth(), 494);
    view->setGeometry(0, 0, 600, 300);
    ASSERT_TRUE(window.show(QSize(600, 300)));
    EXPECT_EQ(view->sidewaysArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->sidewaysArea()->widget()->width(), view->sidewaysArea()->viewport()->width());

    // Below 494 the content stops shrinking and the bar takes up the difference: a viewport 400 px
    // wide would leave 94 px to scroll.
    view->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(view->sidewaysArea()->widget()->width(), 494);
    EXPECT_EQ(view->sidewaysArea()->horizontalScrollBar()->maximum(), 494 - view->sidewaysArea()->viewport()->width());
    EXPECT_GT(view->sidewaysArea()->horizontalScrollBar()->maximum(), 0);

    // Without picking, market and extra columns: 26 + 18 + 210 + 18.
    KeywordTableOptions bare;
    bare.pickingColumn = false;
    bare.marketColumn = false;
    // Never shown and without a parent: the least width comes from the options and needs no
    // layout.
    KeywordTableView narrow(&host, manyRows(1), bare);
    EXPECT_EQ(narrow.leastWidth(), 272);
}

TEST(KeywordTableView, ClicksSelectToggleAndPickByTheirModifiers)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    auto *view = new KeywordTableView(&host, manyRows(5), options, window.widget());
    view->setGeometry(0, 0, 600, 400);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    KeywordTableLine *two = lineShowing(*view, "phrase 2");
    ASSERT_NE(two, nullptr);
    // Half of the 42 px line height, and away from the box, star and copy button, which take their
    // own clicks.
    const QPoint onPhrase(200, 21);

    QTest::mouseClick(two, Qt::LeftButton, {}, onPhrase);
    EXPECT_EQ(host.selections, QList<std::optional<QString>>({QString("2")}));
    EXPECT_TRUE(two->isFilled());
    QTest::mouseClick(two, Qt::LeftButton, {}, onPhrase); // a second click clears
    EXPECT_EQ(host.selections.back(), std::nullopt);
    EXPECT_FALSE(two->isFilled());

    // The view hands over the whole shown order and the clicked keys; working out the range
    // between them is left to the host.
    QTest::mouseClick(two, Qt::LeftButton, Qt::ShiftModifier, onPhrase);
    ASSERT_EQ(host.ranges.size(), 1);
    EXPECT_EQ(host.ranges[0].first, QStringList({"0", "1", "2", "3", "4"}));
    EXPECT_EQ(host.ranges[0].second, QStringList({"2"}));
    QTest::mouseClick(two, Qt::LeftButton, Qt::ControlModifier, onPhrase);
    EXPECT_EQ(host.toggled, QList<QStringList>({{"2"}}));
    // Nothing is selected at this point, so the fill comes from the pick alone.
    EXPECT_TRUE(two->isFilled()); // picked
    EXPECT_EQ(two->pickBox()->value(), std::optional<bool>(true));
    EXPECT_EQ(host.selections.size(), 2); // neither changed the selection

    // The row's own box: Shift picks the range, otherwise it toggles; Control plays no part.
    QTest::mouseClick(two->pickBox(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(host.toggled.size(), 2);
    QTest::mouseClick(two->pickBox(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(host.ranges.size(), 2);

    QTest::mouseClick(two->star(), Qt::LeftButton);
    EXPECT_EQ(host.starred, QList<QStringList>({{"2"}}));
    QTest::mouseClick(two->copyButton(), Qt::LeftButton);
    EXPECT_EQ(host.copied, QList<QStringList>({{"2"}}));

    QTest::mouseClick(two, Qt::RightButton, {}, onPhrase);
    ASSERT_EQ(host.menus.size(), 1);
    // The menu gets the pointer's place in screen coordinates, not the line's own.
    EXPECT_EQ(host.menus[0].first, two->mapToGlobal(onPhrase));
    EXPECT_EQ(host.menus[0].second, QStringList({"2"}));
}

TEST(KeywordTableView, WithoutPickingModifiersSelectAndAnOpenActionReplacesSelection)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    options.pickingColumn = false;
    auto *plain = new KeywordTableView(&host, manyRows(3), options, window.widget());
    plain->setGeometry(0, 0, 600, 200);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    KeywordTableLine *one = lineShowing(*plain, "phrase 1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->pickBox(), nullptr);
    // With no picking column both clicks act as plain ones: the first selects row 1, the second
    // clears it.
    QTest::mouseClick(one, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 21));
    QTest::mouseClick(one, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 21));
    EXPECT_TRUE(host.ranges.isEmpty());
    EXPECT_TRUE(host.toggled.isEmpty());
    EXPECT_EQ(host.selections, QList<std::optional<QString>>({QString("1"), std::nullopt}));

    QStringList opened;
    options.rowOpenAction = [&](const KeywordRow &row) { opened.append(row.keyword.uid); };
    // Row 1 is already selected, so a plain click would clear it; the unchanged selection shows
    // that the open action took the click instead.
    host.selected = "1";
    auto *opening = new KeywordTableView(&host, manyRows(3), options, window.widget());
    opening->setGeometry(0, 200, 600, 200);
    opening->show();
    QApplication::processEvents();
    KeywordTableLine *selected = lineShowing(*opening, "phrase 1");
    ASSERT_NE(selected, nullptr);
    QTest::mouseClick(selected, Qt::LeftButton, {}, QPoint(200, 21));
    EXPECT_EQ(opened, QStringList({"1"}));
    EXPECT_EQ(host.selections.size(), 2);
    EXPECT_EQ(host.selected, std::optional<QString>("1"));
}

TEST(KeywordTableView, GroupLinesToggleStarPickAndShowTheirMarkets)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    // Both of pair's rows, one of five's and none of solo's, for a full, a partial and an empty
    // box.
    host.picked = {"p1", "p2", "f1"};
    QStringList toggledGroups;
    KeywordTableOptions options;
    options.groups = threeGroups();
    options.openGroups = {"five"};
    // Records the call and changes nothing, so five stays open and the entries keep their places
    // to the end of the test.
    options.groupToggle = [&](const KeywordTableGroup &group) { toggledGroups.append(group.key); };
    const auto rows = rowsOf(*options.groups);
    auto *view = new KeywordTableView(&host, rows, options, window.widget());
    view->setGeometry(0, 0, 700, 500);
    ASSERT_TRUE(window.show(QSize(700, 500)));
    ASSERT_TRUE(view->showsMarketColumn());
    const auto &lines = view->body()->lines();
    auto lineAt = [&](int entry) { return view->body()->lineOf(entry); };
    // r s1, g pair, g five, m f1..f5
    KeywordTableLine *solo = lineAt(0);
    KeywordTableLine *pair = lineAt(1);
    KeywordTableLine *five = lineAt(2);
    ASSERT_TRUE(solo && pair && five);
    // One row, two groups and five members make eight entries, 336 px high, which fit in the
    // window.
    EXPECT_GE(lines.size(), 8);
    EXPECT_EQ(solo->marketsText(), QString());
    EXPECT_EQ(pair->marketsText(), marketFlag("us") + " " + marketFlag("jp"));
    EXPECT_EQ(five->marketsText(), marketFlag("us") + " " + marketFlag("jp") + " +3");

    // Stars: full when every row is starred, half when some, outline when none.
    EXPECT_EQ(five->star()->state(), std::optional<bool>(true));
    EXPECT_EQ(pair->star()->state(), std::nullopt);
    EXPECT_EQ(solo->star()->state(), std::optional<bool>(false));
    // Boxes and fills: the pair is wholly picked, five partly.
    EXPECT_EQ(pair->pickBox()->value(), std::optional<bool>(true));
    EXPECT_TRUE(pair->isFilled());
    EXPECT_EQ(five->pickBox()->value(), std::nullopt);
    EXPECT_FALSE(five->isFilled());
    EXPECT_EQ(view->pickAllBox()->value(), std::nullopt);

    QTest::mouseClick(pair, Qt::LeftButton, {}, QPoint(300, 21));
    EXPECT_EQ(toggledGroups, QStringList({"pair"}));
    EXPECT_TRUE(host.selections.isEmpty());
    // pair is closed, yet both its keys are handed over and stand in the order, so a range treats
    // it as its two rows.
    QTest::mouseClick(pair, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 21));
    ASSERT_EQ(host.ranges.size(), 1);
    EXPECT_EQ(host.ranges[0].second, QStringList({"p1", "p2"}));
    EXPECT_EQ(host.ranges[0].first, QStringList({"s1", "p1", "p2", "f1", "f2", "f3", "f4", "f5"}));
    // Box, star, copy button and menu of a group act on all its rows at once, whether their lines
    // are shown or not.
    QTest::mouseClick(pair->pickBox(), Qt::LeftButton);
    EXPECT_EQ(host.toggled.back(), QStringList({"p1", "p2"}));
    QTest::mouseClick(pair->star(), Qt::LeftButton);
    EXPECT_EQ(host.starred.back(), QStringList({"p1", "p2"}));
    QTest::mouseClick(pair->copyButton(), Qt::LeftButton);
    EXPECT_EQ(host.copied.back(), QStringList({"p1", "p2"}));
    QTest::mouseClick(five, Qt::RightButton, {}, QPoint(300, 21));
    EXPECT_EQ(host.menus.back().second, QStringList({"f1", "f2", "f3", "f4", "f5"}));

    // A member line is a row line: a click selects its row.
    KeywordTableLine *member = lineAt(3);
    // Entry 3 comes after solo, pair and five, so it's five's first row, f1.
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->entry().member);
    QTest::mouseClick(member, Qt::LeftButton, {}, QPoint(300, 21));
    EXPECT_EQ(host.selections.back(), std::optional<QString>("f1"));
}

TEST(KeywordTableView, HeaderBoxFollowsThePicksAndEmptyTableSaysSo)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    auto *empty = new KeywordTableView(&host, {}, options, window.widget());
    empty->setGeometry(0, 0, 600, 200);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    // No rows count as none picked, not as all picked.
    EXPECT_EQ(empty->pickAllBox()->value(), std::optional<bool>(false));
    EXPECT_EQ(empty->emptyText(), "No keyword fits what is chosen.");
    EXPECT_TRUE(empty->lines().isEmpty());
    QTest::mouseClick(empty->pickAllBox(), Qt::LeftButton);
    EXPECT_EQ(host.pickAllCalls, 1);

    auto *view = new KeywordTableView(&host, manyRows(3), options, window.widget());
    view->setGeometry(0, 200, 600, 200);
    view->show();
    EXPECT_EQ(view->pickAllBox()->value(), std::optional<bool>(false));
    // Picks change on the host, not by a click in the view: one of three gives a partial box, then
    // all three a full one.
    host.togglePickedRows({"0"});
    EXPECT_EQ(view->pickAllBox()->value(), std::nullopt);
    host.togglePickedRows({"1", "2"});
    EXPECT_EQ(view->pickAllBox()->value(), std::optional<bool>(true));
}

TEST(KeywordTableView, CopyButtonShowsOnlyOnTheHoveredLine)
{
    ThemedWindow window(true, false);
    TableHostDouble host;
    KeywordTableOptions options;
    auto *view = new KeywordTableView(&host, manyRows(4), options, window.widget());
    view->setGeometry(0, 0, 600, 300);
    ASSERT_TRUE(window.show(QSize(600, 300)));
    KeywordTableLine *one = lineShowing(*view, "phrase 1");
    KeywordTableLine *two = lineShowing(*view, "phrase 2");
    ASSERT_TRUE(one && two);
    // Moves sent to the window rather than to a line go through Qt's own dispatch, which works out
    // the enter and leave events the hover depends on.
    QWindow *handle = window.widget()->windowHandle();
    QTest::mouseMove(handle, one->mapTo(window.widget(), QPoint(300, 21)));
    QApplication::processEvents();
    EXPECT_TRUE(one->isHovered());
    EXPECT_TRUE(one->copyButton()->isShown());
    EXPECT_FALSE(two->copyButton()->isShown());
    // Goes straight from one line to the next, so the first has to hide its button on leaving
    // while the second shows its own.
    QTest::mouseMove(handle, two->mapTo(window.widget(), QPoint(300, 21)));
    QApplication::processEvents();
    EXPECT_FALSE(one->copyButton()->isShown());
    EXPECT_TRUE(two->copyButton()->isShown());
}
