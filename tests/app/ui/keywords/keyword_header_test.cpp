// The sortable header cells over the workspace's order: presses on the cells sort and
// flip the rows, every cell follows the order, and the table's own keyword and market
// headers are such cells, drawn with the arrow on the sorted one.
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::TableHostDouble;
using quorvel::test::ThemedWindow;

namespace {

// The volume goes into the built-in numbers, which the Volume column sorts by in these tests.
KeywordRow numbered(const char *uid, const char *phrase, const char *market, int volume)
{
    KeywordRow row = keywordRow(uid, phrase, market);
    row.builtIn.volume = volume;
    return row;
}

// Three phrases whose alphabetical and volume orders differ; no favorites.
KeywordWorkspace *workspaceOf(QObject *parent)
{
    auto *workspace = new KeywordWorkspace(parent);
    KeywordTable table;
    table.app.id = "a";
    table.app.markets = {"us", "de"};
    // The rows are handed over as budget app, coupon, allowance, which is neither the alphabetical
    // order nor the one by volume (70, 40, 10), so an order left as it came would be noticed.
    table.rows = {numbered("b", "budget app", "us", 40), numbered("c", "coupon", "de", 70),
                  numbered("a", "allowance", "us", 10)};
    workspace->setTable(table);
    // Only favoritesFirst is changed; the rest stays at the defaults, which the first step below
    // expects to be volume with the highest on top.
    KeywordSort sort;
    sort.favoritesFirst = false;
    workspace->setSort(sort);
    // Works the order out at once; otherwise it would wait for the event loop, and the first look
    // at the rows could come too early.
    workspace->recomputeNow();
    return workspace;
}

QStringList shownPhrases(const KeywordWorkspace &workspace)
{
    QStringList phrases;
    for (const KeywordRow &row : workspace.shownRows())
        phrases.append(row.keyword.phrase);
    return phrases;
}

void press(SortableHeader *cell)
{
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    // Several passes, so that work queued during one pass is carried out in a later one.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // the order is worked out at the end of the turn
}

// A pixel of the cell's arrow box far from the cell's background.
bool arrowInked(ThemedWindow &window, const SortableHeader *cell)
{
    // A cell that is not sorted can have an empty arrow box, which counts as no arrow.
    const QRectF box = cell->arrowRect();
    if (box.isEmpty())
        return false;
    // The background is sampled near the cell's corner. The scan then goes through the arrow box
    // in steps of 1 and stops at the first pixel that differs by more than the tolerance of 40.
    const QRgb background = window.pixelOf(cell, QPointF(1, 1));
    for (double y = box.top(); y < box.bottom(); y += 1)
        for (double x = box.left(); x < box.right(); x += 1)
            if (!quorvel::test::nearColour(window.pixelOf(cell, QPointF(x, y)), background, 40))
                return true;
    return false;
}

} // namespace

TEST(KeywordHeaderCell, NumberLabelsNameTheMainSourceWhenItIsNotTheBuiltInOne)
{
    // No source name stands for the built-in numbers and leaves the plain word; a given name is
    // added after " · ".
    EXPECT_EQ(numberColumnLabel(NumberKind::volume, std::nullopt), "Volume");
    EXPECT_EQ(numberColumnLabel(NumberKind::difficulty, std::nullopt), "Difficulty");
    EXPECT_EQ(numberColumnLabel(NumberKind::volume, QString("AS")), "Volume · AS");
}

TEST(KeywordHeaderCell, PressesSortFlipAndMoveTheArrow)
{
    ThemedWindow window(false, false);
    KeywordWorkspace *workspace = workspaceOf(window.widget());
    auto *row = new QHBoxLayout(window.widget());
    SortableHeader *keyword = keywordHeaderCell(*workspace, "Keyword", KeywordColumn::keyword, {}, false);
    SortableHeader *volume = keywordHeaderCell(*workspace, "Volume", KeywordColumn::volume, "How much it is searched");
    // Despite the variable's name this is a column of the source "as", not of the built-in source,
    // whose id further down is "ours". It is given a fixed width of 90, and the other two cells
    // share what is left.
    SortableHeader *ours = sourceHeaderCell(*workspace, "Volume · AS", "as", NumberKind::volume, {}, 90);
    for (QWidget *cell :
         {static_cast<QWidget *>(keyword), static_cast<QWidget *>(volume), static_cast<QWidget *>(ours)})
        row->addWidget(cell);
    ASSERT_TRUE(window.show(QSize(520, 40)));
    EXPECT_EQ(ours->width(), 90);
    EXPECT_EQ(keyword->width(), volume->width()); // equal shares of the rest

    struct Step
    {
        const char *name;
        SortableHeader *pressed;
        SortableHeader *active;
        bool ascending;
        QStringList phrases; // none to check: the source has no numbers here
    };
    // The steps build on each other, so their order matters. A newly pressed column starts in its
    // own direction, A first for keyword and most first for numbers, whatever the last column had:
    // volume ends ascending, and the source still starts descending. Keyword descending and volume
    // descending show the same phrases, so only the active cell tells them apart.
    const std::vector<Step> steps = {
        {"the start: volume, most first", nullptr, volume, false, {"coupon", "budget app", "allowance"}},
        {"keyword: A first", keyword, keyword, true, {"allowance", "budget app", "coupon"}},
        {"keyword again: flipped", keyword, keyword, false, {"coupon", "budget app", "allowance"}},
        {"volume: its own default", volume, volume, false, {"coupon", "budget app", "allowance"}},
        {"volume again", volume, volume, true, {"allowance", "budget app", "coupon"}},
        {"a source: most first", ours, ours, false, {}},
        {"the source again", ours, ours, true, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.pressed)
            press(step.pressed);
        // All the cells are checked after each press, so a cell that stayed active after losing
        // the order would fail too.
        for (SortableHeader *cell : {keyword, volume, ours}) {
            EXPECT_EQ(cell->isActive(), cell == step.active);
            if (cell == step.active)
                EXPECT_EQ(cell->isAscending(), step.ascending);
        }
        // The workspace holds the order and the cells follow it, so both must agree on the
        // direction.
        EXPECT_EQ(workspace->sort().sortAscending, step.ascending);
        if (!step.phrases.isEmpty())
            EXPECT_EQ(shownPhrases(*workspace), step.phrases);
        // Time is moved on before the pixels are read, so the arrow is looked at after any
        // transition.
        window.advance(300);
        EXPECT_TRUE(arrowInked(window, step.active));
    }
    // After the two presses on the source's cell the order names both the kind of number and the
    // source id, as one source can have a volume and a difficulty.
    EXPECT_EQ(workspace->sort().sortSource, (SourcePick{NumberKind::volume, "as"}));

    // A change made elsewhere reaches the cells too.
    workspace->setKeywordSort(KeywordColumn::keyword);
    // No press() here, so the recompute is called directly instead of running the event loop.
    workspace->recomputeNow();
    EXPECT_TRUE(keyword->isActive());
    EXPECT_FALSE(ours->isActive());
}

TEST(KeywordHeaderCell, TheTablesKeywordAndMarketHeadersSortTheWorkspace)
{
    // The table's host hands out cells over the workspace.
    struct Host : TableHostDouble
    {
        KeywordWorkspace *workspace = nullptr;
        QWidget *headerCell(KeywordHeaderColumn column, const QString &label) override
        {
            return keywordTableHeaderCell(*workspace, column, label);
        }
    };
    ThemedWindow window(true, false);
    Host host;
    // Must be set before the view is built, since headerCell dereferences it when the view asks
    // for its headers.
    host.workspace = workspaceOf(window.widget());
    auto *view = new KeywordTableView(&host, host.workspace->shownRows().copied(), {}, window.widget());
    view->setGeometry(0, 0, 700, 300);
    ASSERT_TRUE(window.show(QSize(700, 300)));
    const auto cells = view->findChildren<SortableHeader *>();
    ASSERT_EQ(cells.size(), 2);
    // The two cells are told apart by label, so the test does not depend on the order findChildren
    // returns them in; their places on screen are compared separately.
    SortableHeader *keyword = cells[0]->shownLabel() == "Keyword" ? cells[0] : cells[1];
    SortableHeader *market = keyword == cells[0] ? cells[1] : cells[0];
    EXPECT_EQ(market->shownLabel(), "Country");
    EXPECT_EQ(market->width(), KeywordTableLine::marketWidth);
    EXPECT_LT(keyword->geometry().right(), market->geometry().left());
    // The workspace starts sorted by volume, for which this table has no header cell, so no arrow
    // is due on keyword.
    EXPECT_FALSE(keyword->isActive());
    EXPECT_TRUE(keyword->arrowRect().isEmpty());

    press(market);
    EXPECT_TRUE(market->isActive());
    EXPECT_TRUE(market->isAscending());
    // The order is read from the workspace, since the view was handed its rows before the press.
    QStringList markets;
    for (const KeywordRow &row : host.workspace->shownRows())
        markets.append(row.keyword.marketCode);
    EXPECT_EQ(markets, QStringList({"de", "us", "us"}));
    press(keyword);
    window.advance(300);
    EXPECT_FALSE(market->isActive());
    EXPECT_TRUE(keyword->isActive());
    EXPECT_TRUE(arrowInked(window, keyword));
    // The arrow must have left the old cell as well as reached the new one.
    EXPECT_FALSE(arrowInked(window, market));
    EXPECT_EQ(shownPhrases(*host.workspace), QStringList({"allowance", "budget app", "coupon"}));
}

TEST(KeywordHeaderCell, ExtraColumnsNameTheirSourceCutToTheirWidthWithTheWholeNameInTheTooltip)
{
    ThemedWindow window(false, false);
    KeywordWorkspace *workspace = workspaceOf(window.widget());
    // 300 wide letters go far beyond the greatest column width, so this name must be cut.
    const QString longName = QString(300, QLatin1Char('m'));
    // Built-in columns are headed by the kind of number, other sources by their own name for
    // volume and difficulty alike; the tooltip then tells the two apart. "tells" is empty for the
    // built-in cases because that check is skipped for them.
    const struct
    {
        const char *what;
        ExtraNumberColumn column;
        QString label; // the whole header text
        QString tooltipStart; // the tooltip's first line
        bool cut; // the header shows the label cut with an ellipsis
        const char *tells; // what the tooltip says the column holds
    } cases[] = {
        {"built-in volume", {"ours", "Built-in", "B", NumberKind::volume}, "Volume", "The built-in volume", false, ""},
        {"built-in difficulty",
         {"ours", "Built-in", "B", NumberKind::difficulty},
         "Difficulty",
         "The built-in difficulty",
         false,
         ""},
        {"a module's volume", {"volumes", "Volumes", "V", NumberKind::volume}, "Volumes", "Volumes", false, "demand"},
        {"the same module's difficulty",
         {"volumes", "Volumes", "V", NumberKind::difficulty},
         "Volumes",
         "Volumes",
         false,
         "difficulty"},
        {"a formula's volume",
         {"formula:f1", "Quick score", "Q", NumberKind::volume},
         "Quick score",
         "Quick score",
         false,
         "demand"},
        {"a one-letter name", {"x", "X", "X", NumberKind::volume}, "X", "X", false, "demand"},
        {"a module of a long name", {"long", longName, "M", NumberKind::volume}, longName, longName, true, "demand"},
        {"a formula of a long name",
         {"formula:f2", longName, "M", NumberKind::difficulty},
         longName,
         longName,
         true,
         "difficulty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeywordListColumnsInputs inputs;
        inputs.context = window.widget();
        inputs.workspace = workspace;
        // One extra column per case, so its place among the headers can be worked out from its
        // kind alone.
        inputs.shownExtras = {c.column};
        const KeywordListColumns columns(window.widget(), inputs);
        ASSERT_EQ(columns.numbers().extras.size(), 1u);
        const NumberColumnWidths::Extra &extra = columns.numbers().extras.front();
        EXPECT_EQ(extra.label, c.label);
        // The text's chip width plus 12, kept within 76 and 160: the one-letter "X" ends at 76 and
        // the 300-letter name at 160.
        EXPECT_EQ(extra.width, std::clamp(labelChipWidth(window.widget(), c.label) + 12, 76, 160));
        if (c.label.size() == 1)
            EXPECT_EQ(extra.width, 76);
        if (c.cut)
            EXPECT_EQ(extra.width, 160);
        // Rank, move, the main volume, then the extra volume or the main difficulty first.
        const QList<QWidget *> headers = columns.headers();
        // Positions 0 to 2 are rank, move and main volume, so an extra volume is at 3. For an
        // extra difficulty the main difficulty takes 3 and the extra one follows at 4.
        const qsizetype at = c.column.kind == NumberKind::volume ? 3 : 4;
        ASSERT_GT(headers.size(), at);
        auto *header = qobject_cast<SortableHeader *>(headers[at]);
        ASSERT_NE(header, nullptr);
        // The headers get their real width only once laid out, so they are put in a shown row
        // without margins or spacing, which would otherwise add to the measured space.
        auto *host = new QWidget(window.widget());
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (QWidget *cell : headers)
            row->addWidget(cell);
        host->show();
        host->adjustSize();
        EXPECT_EQ(header->width(), extra.width);
        // U+2026 is the ellipsis. A cut label must end with it and differ from the whole name; an
        // uncut one must equal the name exactly.
        EXPECT_EQ(header->shownLabel().endsWith(QChar(0x2026)), c.cut) << header->shownLabel().toStdString();
        EXPECT_EQ(header->shownLabel() == c.label, !c.cut);
        const HoverHint *hint = header->findChild<HoverHint *>();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->text().startsWith(c.tooltipStart)) << hint->text().toStdString();
        // The tooltip names the source whole and says which of its numbers the column holds.
        if (c.column.sourceId != QStringLiteral("ours"))
            EXPECT_TRUE(hint->text().contains(c.column.sourceName + QStringLiteral(" — ") + QLatin1String(c.tells)))
                << hint->text().toStdString();
        // The layout made the header cells children of this widget, so they go with it. Left
        // alive, the row would stay in the window shared by all cases.
        delete host;
    }
}
