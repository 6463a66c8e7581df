// The grid table beside a QTableView whose delegate paints the same cells, in one run, at
// 1280 × 800: a heavy user's keyword table of 1,500 rows (a section every 50) × 18 columns
// (3 pinned; text, number, sparkline and gauge cells), and 10,000 × 30. Each frame is the
// scroll step and a render of the whole widget; a pointer move is the move event and the
// repaint of what it dirtied, with the cells built during the moves counted.

#include "app/ui/controls/grid_table.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/score_painters.h"
#include "app/ui/plots/sparkline_painter.h"
#include "bench/bench_reporter.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvel;

namespace {

constexpr QSize windowSize(1280, 800);

// What one cell shows, painted the same way by our cell widget and the reference delegate.
void paintCell(QPainter &painter, const QRect &box, int row, int column, bool header)
{
    painter.setPen(QColor(0xE6E6E6));
    if (header) {
        painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         column == 0 ? QStringLiteral("Keyword") : QStringLiteral("Market %1").arg(column));
        return;
    }
    // The column number alone picks the kind of cell, so a screen mixes all four: of 18 columns,
    // 0, 4, 8, 12 and 16 are text, and 3, 7, 11 and 15 are gauges.
    switch (column % 4) {
    case 0:
        painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("keyword phrase %1").arg(row));
        break;
    case 1:
        painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
                         QString::number((row * 37 + column * 11) % 1000));
        break;
    case 2: {
        // Built for the first sparkline and kept, so later cells measure the painting and not the
        // making of the list.
        static const SeriesValues values{12, 10, std::nullopt, 9, 7, 8, 4, 5};
        painter.save();
        painter.translate(box.left() + 8, box.center().y() - 11);
        SparklinePainter{values, 0xFF4F9BFF}.paint(painter, QSizeF(84, 22));
        painter.restore();
        break;
    }
    default:
        painter.save();
        painter.translate(box.left() + 8, box.center().y() - 12);
        // Row and column fix the share, which runs from 0 to 0.99: row 60, column 3 gives 0.63,
        // and row 98, column 3 wraps to 0.01.
        RingGaugePainter{((row + column) % 100) / 100.0, 0xFF3DD598, 0x33FFFFFF}.paint(painter, QSizeF(24, 24));
        painter.restore();
        break;
    }
}

// One cell of our table as a widget of its own. It hands paintCell its own rect(), where the
// delegate hands over the cell's place in the view.
class PaintedCell : public QWidget
{
public:
    PaintedCell(int row, int column, bool header) : m_row(row), m_column(column), m_header(header) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCell(painter, rect(), m_row, m_column, m_header);
    }

private:
    int m_row, m_column;
    bool m_header;
};

struct Shape
{
    int rows;
    int columns;
};

// Both tables take their widths from here, so they lay out the same columns. 18 columns come to
// 220 + 17 × 110 = 2090 pixels, more than the window's 1280, so some lie outside it.
QList<double> columnWidths(int columns)
{
    QList<double> widths;
    for (int c = 0; c < columns; ++c)
        widths.append(c == 0 ? 220 : 110);
    return widths;
}

struct OurTable
{
    explicit OurTable(Shape shape)
    {
        ThemeScope::install(&window, buildAppTheme(true, false));
        GridTableInputs in;
        in.columnWidths = columnWidths(shape.columns);
        in.pinnedColumnCount = 3;
        in.rowCount = shape.rows;
        in.isSectionRow = [](int row) { return row % 50 == 0; };
        // The row of -1 is never read: paintCell returns from its header branch before it uses the
        // row.
        in.headerCell = [](int column) { return new PaintedCell(-1, column, true); };
        in.cell = [](int row, int column) { return new PaintedCell(row, column, false); };
        table = new GridTable(in, &window);
        table->setGeometry(QRect(QPoint(), windowSize));
        window.resize(windowSize);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    GridTable *table;
};

// Gives the view little more than its row and column counts. data() can stay empty because
// CellDelegate works out each cell from its index and does not call the base class's paint.
class CellModel : public QAbstractTableModel
{
public:
    explicit CellModel(Shape shape) : m_shape(shape) {}
    int rowCount(const QModelIndex &) const override { return m_shape.rows; }
    int columnCount(const QModelIndex &) const override { return m_shape.columns; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    Shape m_shape;
};

class CellDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, QColor(255, 255, 255, 15));
        // Marks rows 0, 50, 100 and so on, the same rows OurTable names in isSectionRow; the two
        // conditions must change together.
        if (index.row() % 50 == 0)
            painter->fillRect(option.rect, QColor(255, 255, 255, 8));
        paintCell(*painter, option.rect, index.row(), index.column(), false);
        painter->restore();
    }
};

struct ReferenceTable
{
    explicit ReferenceTable(Shape shape) : model(shape)
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        // With pixel scrolling the bar's value counts pixels, so referenceScroll's step of 46 is
        // one row; scrolling per item would make it 46 rows.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(46);
        view.verticalHeader()->hide();
        view.horizontalHeader()->setFixedHeight(40);
        const QList<double> widths = columnWidths(shape.columns);
        for (int c = 0; c < shape.columns; ++c)
            view.setColumnWidth(c, int(widths[c]));
        // Qt delivers moves with no button pressed, as pointerMoves sends them, only to widgets
        // that track the mouse.
        view.setMouseTracking(true);
        view.resize(windowSize);
        view.show();
        QApplication::processEvents();
    }
    // The view only points at the model and the delegate. It is declared last so that it is
    // destroyed first, while both still exist.
    CellModel model;
    CellDelegate delegate;
    QTableView view;
};

QImage &frameImage()
{
    static QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void render(QWidget &widget)
{
    QPainter painter(&frameImage());
    widget.render(&painter);
}

void ourScroll(benchmark::State &state, Shape shape, bool page)
{
    OurTable table(shape);
    GridScroll *scroll = table.table->verticalScroll();
    // A page is 800 - 86 = 714 pixels, about 15.5 rows of 46. referenceScroll uses the same two
    // steps, and the ratio compares like with like only while they agree.
    const double step = page ? windowSize.height() - 86 : 46;
    for (auto _ : state) {
        double next = scroll->offset() + step;
        if (next > scroll->maximum())
            next = 0;
        scroll->jumpTo(next);
        render(table.window);
    }
}

void referenceScroll(benchmark::State &state, Shape shape, bool page)
{
    ReferenceTable table(shape);
    QScrollBar *bar = table.view.verticalScrollBar();
    const int step = page ? windowSize.height() - 86 : 46;
    for (auto _ : state) {
        // 1,500 rows of 46 pixels are 69,000 pixels, so paging passes the end after about 95
        // frames, and the bar then goes back to 0.
        int next = bar->value() + step;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        render(table.view);
    }
}

void BM_Ours_ArrowDown(benchmark::State &state)
{
    ourScroll(state, {1500, 18}, false);
}
void BM_Reference_ArrowDown(benchmark::State &state)
{
    referenceScroll(state, {1500, 18}, false);
}
void BM_Ours_PageDown(benchmark::State &state)
{
    ourScroll(state, {1500, 18}, true);
}
void BM_Reference_PageDown(benchmark::State &state)
{
    referenceScroll(state, {1500, 18}, true);
}
void BM_Ours_ArrowDown_10000x30(benchmark::State &state)
{
    ourScroll(state, {10000, 30}, false);
}
void BM_Reference_ArrowDown_10000x30(benchmark::State &state)
{
    referenceScroll(state, {10000, 30}, false);
}

// A move to the next row, and the repaint of the region it dirtied.
template <typename Move>
void pointerMoves(benchmark::State &state, QWidget &target, QWidget &painted, Move onMove)
{
    int i = 0;
    for (auto _ : state) {
        // Steps down 14 rows and starts over: y runs 70, 116, 162 and so on to 668, so each move
        // lands in another row than the last.
        const QPointF at(600, 60 + 46 * (i++ % 14) + 10);
        QMouseEvent move(QEvent::MouseMove, at, target.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        onMove();
        // Reaches 92 pixels, two rows, above and below the pointer. The reference sends viewport
        // positions, which leave out the 40 pixel header, and the margin takes that up: for y =
        // 116 the band is 24 to 208, and the view's rows 1 and 2 lie at about 86 to 178.
        const QRect band(0, int(at.y()) - 92, painted.width(), 184);
        QPainter painter(&frameImage());
        painted.render(&painter, band.topLeft(), QRegion(band));
    }
}

void BM_Ours_PointerMove(benchmark::State &state)
{
    OurTable table({1500, 18});
    // Notes the cells built during setup, so that the counter below reports only those made during
    // the moves, as a total over all iterations.
    const int built = table.table->builtCellCount();
    pointerMoves(state, *table.table, table.window, [] {});
    state.counters["cells built"] = double(table.table->builtCellCount() - built);
}
void BM_Reference_HoverRepaint(benchmark::State &state)
{
    ReferenceTable table({1500, 18});
    pointerMoves(state, *table.view.viewport(), table.view, [] {});
}

// Each benchmark is registered under its function's name, and main repeats these names as strings
// to form the pairs, so a renamed function must be renamed there too.
BENCHMARK(BM_Ours_ArrowDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_ArrowDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_PageDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_PageDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_PointerMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_HoverRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ArrowDown_10000x30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_ArrowDown_10000x30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::printf("The grid table beside QTableView (goals: scrolling within 1.5x, a pointer move within 1x):\n");
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"arrow down frame", "BM_Ours_ArrowDown", "BM_Reference_ArrowDown", Ratio::Time},
            {"page down frame", "BM_Ours_PageDown", "BM_Reference_PageDown", Ratio::Time},
            {"pointer move", "BM_Ours_PointerMove", "BM_Reference_HoverRepaint", Ratio::Time},
            {"arrow down, 10,000 x 30", "BM_Ours_ArrowDown_10000x30", "BM_Reference_ArrowDown_10000x30", Ratio::Time},
        });
}
