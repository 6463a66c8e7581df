// The grid table on a shown window with the manual clock and real keys and pointer moves:
// key targets as one table, the hover band, row grounds and the divider as pixel probes,
// the fade above a floating bar, and which cells exist.
#include "control_probes.h"
#include "window_input.h"

#include "app/ui/controls/grid_table.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/hover_row_painter.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Builds inputs whose labels read "row:column", so a cell can be told by its text. The counter
// goes up for body cells only, not for headers, and it is held by pointer, so it must outlive the
// table. Callers that need rows of one height clear isSectionRow afterwards.
GridTableInputs inputs(int rows, QList<double> widths, int pinned, int *built = nullptr)
{
    GridTableInputs in;
    in.columnWidths = std::move(widths);
    in.pinnedColumnCount = pinned;
    in.rowCount = rows;
    in.headerCell = [](int column) { return new QLabel(QStringLiteral("H%1").arg(column)); };
    in.cell = [built](int row, int column) -> QWidget * {
        if (built)
            ++*built;
        return new QLabel(QStringLiteral("%1:%2").arg(row).arg(column));
    };
    // Rows 50, 100, 150 and so on are section rows, 34 high where a plain row is 46. Row 0 is left
    // out, so a table starts with plain rows and the first fifty tops are simple multiples of 46.
    in.isSectionRow = [](int row) { return row % 50 == 0 && row > 0; };
    return in;
}

QList<double> widths(int count, double width = 120)
{
    // The round brackets pick the constructor taking a count and a value; braces would be read as
    // a list of elements.
    return QList<double>(count, width);
}

// A cell that counts the presses it gets and keeps the pointer's moves to itself, as a
// button with its own hover look does.
class PressedCell : public QWidget
{
public:
    explicit PressedCell(QStringList *pressed, QString name) : m_pressed(pressed), m_name(std::move(name))
    {
        // Without tracking, Qt sends moves to a widget only while a button is held, and the
        // handler below would see no plain hover moves.
        setMouseTracking(true);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed->append(m_name);
        // An accepted press stops here and does not go on to the parent, so one click adds one
        // name.
        event->accept();
    }
    // An accepted move does not propagate to the table either. The table therefore can't count on
    // moves bubbling up from its cells to know which row is under the pointer.
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }

private:
    QStringList *m_pressed;
    QString m_name;
};

} // namespace

// The arithmetic behind the table: the body starts at 40, and a row is found from the pointer's y
// less 40 plus the scroll. At y 150 unscrolled that is 110, in row 2 (92 to 138), whose top is
// drawn at 40 + 92 = 132. Scrolled by 30 it becomes 140, past the 138 that three rows take, so
// there is no band.
TEST(HoverRowPainter, TheRowUnderThePointerBelowTheHeader)
{
    const auto sectionAt = [](int section) { return [section](int row) { return row == section; }; };
    const struct
    {
        const char *name;
        std::optional<QPointF> pointer;
        std::optional<double> scroll;
        // An empty function stands for a table without section rows, so the painter must cope with
        // one. In the last case row 0 is a section of 34, which puts row 1 at 40 + 34 = 74.
        std::function<bool(int)> section;
        std::optional<QRectF> expected;
    } cases[] = {
        {"third row, cut at the bottom", QPointF(10, 150), 0, {}, QRectF(0, 132, 300, 46)},
        {"scrolled by 30", QPointF(10, 120), 30, {}, QRectF(0, 102, 300, 46)},
        {"scrolled past the last row", QPointF(10, 150), 30, {}, std::nullopt},
        {"over a section row", QPointF(10, 60), 0, sectionAt(0), std::nullopt},
        {"over the header", QPointF(10, 39), 0, {}, std::nullopt},
        {"no pointer", std::nullopt, 0, {}, std::nullopt},
        {"scroll not attached", QPointF(10, 60), std::nullopt, {}, std::nullopt},
        {"below a section row", QPointF(10, 40 + 34 + 10), 0, sectionAt(0), QRectF(0, 74, 300, 46)},
    };
    for (const auto &c : cases) {
        const HoverRowPainter painter{c.pointer, c.scroll, 3, c.section, Qt::red};
        // The rectangle comes back whole even where it leaves the area: 132 + 46 is 178 in an area
        // 160 high. Only the painting is clipped.
        EXPECT_EQ(painter.hoverRect(QSizeF(300, 160)), c.expected) << c.name;
        // Drawn: the band, clipped to the body and the area.
        QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(p, QSizeF(300, 160));
        p.end();
        if (c.expected) {
            // Two pixels on either side of the top edge pin the band's start: for the first case y
            // 134 is red and y 130 is untouched.
            EXPECT_EQ(image.pixel(5, int(c.expected->top()) + 2), QColor(Qt::red).rgba()) << c.name;
            EXPECT_EQ(image.pixel(5, int(c.expected->top()) - 2), 0u) << c.name;
        } else {
            EXPECT_EQ(image.pixel(5, 100), 0u) << c.name;
        }
    }
}

// Expected distances follow from a header of 40 and rows of 46. Page down moves by the height less
// 86, one header and one row: 400 - 86 = 314. At height 120 that would be 34, less than a row, so
// it moves 46. End gives 40 + 9200 - 400 = 8840. Right moves by the first column after the pinned
// ones, or by 80 when there is none.
TEST(GridTable, KeysMoveToTheirTargets)
{
    const struct
    {
        const char *name;
        QList<int> keys;
        int height;
        int pinned;
        QList<double> widths;
        double vertical;
        double horizontal;
    } cases[] = {
        {"down", {Qt::Key_Down}, 400, 1, widths(8), 46, 0},
        {"down twice adds up", {Qt::Key_Down, Qt::Key_Down}, 400, 1, widths(8), 92, 0},
        {"up at the start stays", {Qt::Key_Up}, 400, 1, widths(8), 0, 0},
        {"page down: height less 86", {Qt::Key_PageDown}, 400, 1, widths(8), 314, 0},
        {"page down in a short view: 46", {Qt::Key_PageDown}, 120, 1, widths(8), 46, 0},
        {"end", {Qt::Key_End}, 400, 1, widths(8), 40 + 200 * 46 - 400, 0},
        {"end then page down stays", {Qt::Key_End, Qt::Key_PageDown}, 400, 1, widths(8), 40 + 200 * 46 - 400, 0},
        {"end then home", {Qt::Key_End, Qt::Key_Home}, 400, 1, widths(8), 0, 0},
        {"right: the first scrolling column", {Qt::Key_Right}, 400, 1, {100, 150, 120, 120, 120, 120, 120}, 0, 150},
        {"all pinned: 80", {Qt::Key_Right}, 400, 8, widths(8), 0, 80},
        {"pinned past the count: 80", {Qt::Key_Right}, 400, 12, widths(8), 0, 80},
        {"left at the start stays", {Qt::Key_Left}, 400, 1, widths(8), 0, 0},
    };
    for (const auto &c : cases) {
        ThemedWindow window(true, false);
        GridTableInputs in = inputs(200, c.widths, c.pinned);
        // With section rows the three at 50, 100 and 150 would take 12 less each, and the end
        // would fall 36 short of the 200 * 46 in the table above.
        in.isSectionRow = {};
        auto *table = new GridTable(in, window.widget());
        table->setGeometry(0, 0, 500, c.height);
        ASSERT_TRUE(window.show(QSize(500, c.height)));
        // The clock stands still between the keys, so the offset is still 0 at the second one. Two
        // Downs give 92 only because each key adds to the target and not to the offset.
        for (const int key : c.keys)
            QTest::keyClick(table, Qt::Key(key));
        EXPECT_EQ(table->verticalScroll()->target(), c.vertical) << c.name;
        EXPECT_EQ(table->horizontalScroll()->target(), c.horizontal) << c.name;
        // The move takes 140 ms on the ease-out curve.
        window.advance(70);
        // The curve's value at half the time, about 0.68, since ease-out is quicker at the start.
        // One Down is then near 31.5 of its 46, which a linear move (23) would fail.
        const double halfway = CubicCurve{0, 0, 0.58, 1}.at(0.5);
        if (c.keys.size() == 1 && c.vertical > 0)
            EXPECT_NEAR(table->verticalScroll()->offset(), c.vertical * halfway, 0.01) << c.name;
        // The second 70 ms completes the 140, and now the offset has to equal the target exactly,
        // with no remainder left by the curve.
        window.advance(70);
        EXPECT_EQ(table->verticalScroll()->offset(), c.vertical) << c.name;
        EXPECT_EQ(table->horizontalScroll()->offset(), c.horizontal) << c.name;
    }
}

TEST(GridTable, ReleasesAndKeysBeforeTheFirstShowDoNothing)
{
    ThemedWindow window(true, false);
    auto *table = new GridTable(inputs(100, widths(6), 1), window.widget());
    EXPECT_EQ(table->verticalScroll(), nullptr) << "the state comes at first show";
    // The event is sent straight to the table and handled before sendEvent returns, so it can live
    // on the stack. A key event starts out accepted; reading false afterwards shows that it was
    // ignored and not swallowed.
    QKeyEvent early(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &early);
    EXPECT_FALSE(early.isAccepted());
    table->setGeometry(0, 0, 400, 300);
    ASSERT_TRUE(window.show(QSize(400, 300)));
    EXPECT_EQ(table->objectName(), QStringLiteral("QvGridTable"));
    EXPECT_TRUE(table->columnWidthCache().isEmpty());
    // A release with no press before it must not scroll: only presses move the target.
    QTest::keyRelease(table, Qt::Key_Down);
    EXPECT_EQ(table->verticalScroll()->target(), 0);
    // A click gives the table the keys.
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_TRUE(table->hasFocus());
}

TEST(GridTable, HoverSectionSelectedRowsAndTheDividerAsDrawn)
{
    ThemedWindow window(false, false);
    GridTableInputs in = inputs(120, widths(6), 2);
    in.selectedRow = 3;
    int built = 0;
    // Replaces the labels of the helper, whose text could lie under a probe. This counter then
    // also tells whether later pointer moves create cells.
    in.cell = [&built](int, int) -> QWidget * {
        ++built;
        return new QWidget; // a clear cell: the grounds show through
    };
    auto *table = new GridTable(in, window.widget());
    table->setGeometry(0, 0, 600, 400);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    const Palette &palette = paletteOf(table);
    const QRgb ground = palette.rgba(PaletteRole::background);
    // The window y of a row's middle, for example 40 + 138 + 23 = 201 for row 3. The scroll offset
    // is not taken off, so it holds only while the table is at the top.
    const auto rowY = [&](int row) { return int(40 + table->rowTop(row) + table->rowHeightOf(row) / 2); };

    EXPECT_TRUE(
        nearColour(window.pixelOf(table, QPointF(300, rowY(3))), over(palette.rgba(PaletteRole::selectedFill), ground)))
        << "the selected row";
    EXPECT_TRUE(nearColour(window.pixelOf(table, QPointF(300, rowY(1))), ground)) << "a plain row";
    // The divider is the last pixel column of the pinned part, 239 to 240. The other probes use x
    // 300, the middle of the third column, to stay clear of it.
    EXPECT_TRUE(
        nearColour(window.pixelOf(table, QPointF(239.5, rowY(1))), over(palette.rgba(PaletteRole::border), ground)))
        << "the divider after two pinned columns of 120";
    EXPECT_TRUE(nearColour(window.pixelOf(table, QPointF(300, 39.5)), over(palette.rgba(PaletteRole::border), ground)))
        << "the header line";

    // Taken after the first paints, so that cells made for showing the table are not charged to
    // the moves below.
    const int before = built;
    QTest::mouseMove(table, QPoint(300, rowY(5)));
    ASSERT_TRUE(spinUntil([&] { return table->pointerPosition().has_value(); }));
    EXPECT_TRUE(
        nearColour(window.pixelOf(table, QPointF(300, rowY(5))), over(palette.rgba(PaletteRole::hover), ground)))
        << "the hovered row";
    EXPECT_EQ(table->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(table, QPoint(300, 20));
    QTest::qWait(5);
    EXPECT_EQ(table->cursor().shape(), Qt::ArrowCursor) << "over the header";
    // Moving onto the header has to take the band off row 5 again, not just leave it where the
    // pointer last was.
    EXPECT_TRUE(nearColour(window.pixelOf(table, QPointF(300, rowY(5))), ground));
    EXPECT_EQ(built, before) << "a pointer move builds no cell";

    // A section row: the faint fill, and no hover on it.
    table->verticalScroll()->jumpTo(table->rowTop(50) - 100);
    // Half of the section row's 34 is 17, which gives 157 here. The offset is read back from the
    // scroll, so the probe follows where the table really stands.
    const int sectionY = int(40 + table->rowTop(50) - table->verticalScroll()->offset() + 17);
    QTest::mouseMove(table, QPoint(300, sectionY));
    QTest::qWait(5);
    EXPECT_TRUE(
        nearColour(window.pixelOf(table, QPointF(300, sectionY)), over(palette.rgba(PaletteRole::faintFill), ground)));
}

TEST(GridTable, ClicksAtACellReachItAndTheHoverRowFollowsThePointerOverTheCells)
{
    ThemedWindow window(false, false);
    GridTableInputs in = inputs(40, widths(6), 2);
    QStringList pressed;
    in.headerCell = [&pressed](int column) { return new PressedCell(&pressed, QStringLiteral("H%1").arg(column)); };
    in.cell = [&pressed](int row, int column) {
        return new PressedCell(&pressed, QStringLiteral("%1:%2").arg(row).arg(column));
    };
    auto *table = new GridTable(in, window.widget());
    table->setGeometry(0, 0, 600, 400);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    const Palette &palette = paletteOf(table);
    const QRgb ground = palette.rgba(PaletteRole::background);
    const auto rowY = [&](int row) { return int(40 + table->rowTop(row) + table->rowHeightOf(row) / 2); };

    // A pinned cell, a scrolling one and a header, each pressed where the window shows it.
    for (const auto &[row, column] : {std::pair{2, 1}, std::pair{4, 3}, std::pair{-1, 4}})
        clickInWindow(table->cellAt(row, column));
    EXPECT_EQ(pressed, (QStringList{"2:1", "4:3", "H4"}));

    // Over the cells the hover band follows the pointer from row to row.
    for (const int row : {5, 6, 2}) {
        moveInWindow(table, QPoint(300, rowY(row)));
        ASSERT_TRUE(spinUntil([&] {
            // The pointer is at x 300 but the probe at x 10, in a pinned column: the band has to
            // span the pinned part as well as the scrolling one.
            return nearColour(window.pixelOf(table, QPointF(10, rowY(row))),
                              over(palette.rgba(PaletteRole::hover), ground));
        })) << "row "
            << row;
        // A row other than the hovered one must be plain. In the second round that is row 5, the
        // one just left, which shows that the old band is cleared.
        EXPECT_TRUE(nearColour(window.pixelOf(table, QPointF(10, rowY(row == 5 ? 6 : 5))), ground)) << "row " << row;
        EXPECT_EQ(table->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(GridTable, FadesAboveAFloatingBarAndLeavesRoomAfterTheLastRow)
{
    for (const bool underBar : {true, false}) {
        ThemedWindow window(true, false);
        auto *holder = new QWidget(window.widget());
        holder->setGeometry(0, 0, 500, 400);
        auto *table = new GridTable(inputs(200, widths(5), 1));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        if (underBar)
            layout->addWidget(new FloatingBarMarker(table));
        else
            layout->addWidget(table);
        ASSERT_TRUE(window.show(QSize(500, 400)));
        const QRgb ground = paletteGround(table).rgba();
        // The farthest offset is header plus body less the view, plus 64 of room when a bar floats
        // over the table. With three section rows the body is 197 * 46 + 3 * 34 = 9164, so the
        // maximum is 8868 under a bar and 8804 without.
        const double end = 40 + table->bodyHeight() + (underBar ? 64 : 0) - 400;
        EXPECT_EQ(table->verticalScroll()->maximum(), end);
        if (!underBar) {
            EXPECT_FALSE(table->fadeBand());
            continue;
        }
        ASSERT_TRUE(table->fadeBand());
        EXPECT_EQ(*table->fadeBand(), (std::pair<double, double>(334, 378)));
        // A selected-looking probe: paint the rows so there is content to fade.
        const QImage shot = window.grab();
        // Returns the pixel's whole colour, not an alpha. Equal to the ground means that nothing
        // of the divider is left there.
        const auto alphaOfContent = [&](int y) {
            // The header line is content drawn in the border colour at every height below:
            // take the divider column, which runs down through the rows.
            const QRgb at = shot.pixel(119, y);
            return at;
        };
        EXPECT_NE(alphaOfContent(330), ground) << "whole above the band";
        EXPECT_EQ(alphaOfContent(380), ground) << "gone below the band";
        // 356 is the middle of the band from 334 to 378, so the divider must be neither whole nor
        // gone.
        const QRgb middle = alphaOfContent(356);
        EXPECT_NE(middle, ground);
        EXPECT_NE(middle, alphaOfContent(330)) << "fading inside the band";
    }
}

TEST(GridTable, OnlyVisibleCellsAndOneAroundExistAndOffsetsSurviveARebuild)
{
    ThemedWindow window(true, false);
    int built = 0;
    GridTableInputs in = inputs(1500, widths(18, 100), 3, &built);
    // Needed for the jump below: with section rows, the 13 before row 700 would bring its top to
    // 32044 and not 46 * 700 = 32200.
    in.isSectionRow = {};
    auto *table = new GridTable(in, window.widget());
    table->setGeometry(0, 0, 800, 500);
    ASSERT_TRUE(window.show(QSize(800, 500)));
    // 460 of body: rows 0..9 visible, 10 with the one after; columns 3..7 scroll into
    // view after the pinned 300, 8 with the one after.
    EXPECT_NE(table->cellAt(10, 0), nullptr);
    EXPECT_EQ(table->cellAt(11, 0), nullptr);
    EXPECT_NE(table->cellAt(0, 8), nullptr);
    EXPECT_EQ(table->cellAt(0, 9), nullptr);
    // Eleven rows by nine columns, plus nine headers, makes 108 of the 27000 body cells. The extra
    // row and column come only after the view here, because nothing lies before row 0.
    EXPECT_EQ(table->liveCellCount(), 11 * 9 + 9) << "body and header cells";

    table->verticalScroll()->jumpTo(46 * 700);
    table->horizontalScroll()->jumpTo(450);
    EXPECT_EQ(table->cellAt(0, 0), nullptr);
    EXPECT_NE(table->cellAt(699, 0), nullptr) << "one row before the first visible";
    EXPECT_NE(table->cellAt(700, 1), nullptr);

    GridTableInputs again = inputs(1500, widths(18, 100), 3, &built);
    again.isSectionRow = {};
    again.selectedRow = 702;
    // New inputs of the same shape with another selected row: the cells may be made again, but the
    // scroll must not jump back to the start.
    table->setInputs(again);
    EXPECT_EQ(table->verticalScroll()->offset(), 46 * 700);
    EXPECT_EQ(table->horizontalScroll()->offset(), 450);
    EXPECT_NE(table->cellAt(700, 1), nullptr);
}

TEST(GridTable, BadInputsDoNotBreakIt)
{
    const struct
    {
        const char *name;
        GridTableInputs in;
    } cases[] = {
        {"no columns", inputs(10, {}, 0)},
        {"negative widths and pinned count", inputs(10, {-50, 80, -1}, -3)},
        {"no rows", inputs(0, widths(4), 1)},
        {"selected row out of range",
         [] {
             // An immediately called lambda, because the field has to be changed inside an
             // initializer.
             GridTableInputs in = inputs(5, widths(4), 1);
             in.selectedRow = 99;
             return in;
         }()},
    };
    for (const auto &c : cases) {
        ThemedWindow window(true, false);
        auto *table = new GridTable(c.in, window.widget());
        table->setGeometry(0, 0, 300, 200);
        ASSERT_TRUE(window.show(QSize(300, 200)));
        // Keys on both axes, with End first, so the later ones start from the far end of whatever
        // range the inputs give.
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left})
            QTest::keyClick(table, key);
        // Longer than the 140 ms of a move, so the offsets read below are at rest.
        window.advance(200);
        EXPECT_GE(table->verticalScroll()->offset(), 0) << c.name;
        // Together with the check above this also demands a maximum of at least 0. With no rows
        // the content is the 40 of the header in a view of 200, and a plain difference would give
        // -160.
        EXPECT_LE(table->verticalScroll()->offset(), table->verticalScroll()->maximum()) << c.name;
        EXPECT_LE(table->horizontalScroll()->offset(), table->horizontalScroll()->maximum()) << c.name;
        EXPECT_GE(table->horizontalScroll()->offset(), 0) << c.name;
        // Nothing is compared here: hovering and painting with these inputs only have to come
        // through without a crash.
        QTest::mouseMove(table, QPoint(100, 100));
        window.grab();
    }
}
