/*
 * Lays out a scrolling table by keeping widgets only for cells near the view and moving them as
 * the offsets change. The inputs become running sums of row tops and column lefts, which lookup,
 * layout and painting all read. The first show creates two scroll axes, four clipping areas and an
 * overlay; until then events find no axis and do little. After that a key moves an axis, whose
 * offset signal lays out the cells again and repaints, while a resize or new inputs first
 * recompute the ranges. The pointer takes a separate path that repaints only hover bands and sets
 * the cursor.
 */
#include "app/ui/controls/grid_table.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/hover_row_painter.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
const CubicCurve easeOut{0, 0, 0.58, 1};
constexpr double defaultColumnStep = 80;

// Row -1, the header, becomes 0 in the upper half, so no key needs a negative number: row 2,
// column 3 gives 3 above and 3 below. layoutCells undoes this by taking 1 off the upper half.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row + 1)) << 32) | quint32(column);
}

// A see-through box that clips the cells of one quarter of the table. It takes the pointer,
// so the cells in it get their clicks; what a cell leaves goes on to the table.
QWidget *makeArea(QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setAttribute(Qt::WA_NoSystemBackground);
    area->setMouseTracking(true);
    return area;
}
} // namespace

// The animation only runs a fraction from 0 to 1, and the handler turns it into an offset between
// m_from and m_target. It rests at 1, the end of a move.
GridScroll::GridScroll(QObject *parent) : QObject(parent), m_move(moveDuration, easeOut, 1)
{
    m_move.jumpTo(1);
    connect(&m_move, &Animation::valueChanged, this, [this](double t) {
        m_offset = m_from + (m_target - m_from) * t;
        emit offsetChanged(m_offset);
    });
}

void GridScroll::setMaximum(double maximum)
{
    m_maximum = std::max(0.0, maximum);
    // A move whose target falls outside the new range ends where it stands: at offset 100 on the
    // way to 300, a maximum of 200 leaves it at 100, not 200.
    if (m_offset > m_maximum || m_target > m_maximum)
        jumpTo(std::min(m_offset, m_maximum));
}

void GridScroll::animateTo(double target)
{
    target = std::clamp(target, 0.0, m_maximum);
    // A key pressed at the end of the range stops here, since the limited target equals the
    // offset. A move still running is restarted instead, from where it is, even for the same
    // target.
    if (target == m_target && !m_move.isRunning() && target == m_offset)
        return;
    // Both ends are set before the timeline goes back to 0, because its handler reads them; at 0
    // it yields m_from, the present offset, so a move turned round midway does not jump.
    m_from = m_offset;
    m_target = target;
    m_move.jumpTo(0);
    m_move.animateTo(1);
}

void GridScroll::jumpTo(double offset)
{
    m_from = m_target = m_offset = std::clamp(offset, 0.0, m_maximum);
    m_move.jumpTo(1);
    emit offsetChanged(m_offset);
}

// Drawn over the cells: the header's line, the divider after the pinned columns, and the
// fade into the ground above a floating bar.
class GridOverlay : public QWidget
{
public:
    explicit GridOverlay(GridTable *table) : QWidget(table), m_table(table)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor border = paletteBorder(m_table);
        const double contentWidth = std::min<double>(width(), m_table->columnLeft(m_table->columnCount()));
        painter.fillRect(QRectF(0, GridTable::headerRowHeight - 1, contentWidth, 1), border);
        const int pinned = m_table->pinnedCount();
        if (pinned > 0) {
            const double x = m_table->columnLeft(pinned) - 1;
            const double offset = m_table->m_vertical ? m_table->m_vertical->offset() : 0;
            // The divider ends with the last row: three rows of 46 at offset 0 end it at 40 + 138
            // = 178, if the table is that high.
            const double bottom =
                std::min<double>(height(), GridTable::headerRowHeight + m_table->bodyHeight() - offset);
            painter.fillRect(QRectF(x, 0, 1, bottom), border);
        }
        if (const auto band = m_table->fadeBand()) {
            QColor ground = paletteGround(m_table);
            QColor clear = ground;
            clear.setAlpha(0);
            QLinearGradient fade(0, band->first, 0, band->second);
            fade.setColorAt(0, clear);
            fade.setColorAt(1, ground);
            painter.fillRect(QRectF(0, band->first, width(), band->second - band->first), fade);
            painter.fillRect(QRectF(0, band->second, width(), height() - band->second), ground);
        }
    }

private:
    GridTable *m_table;
};

GridTable::GridTable(GridTableInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("QvGridTable"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    normaliseInputs();
}

GridTable::~GridTable() = default;

void GridTable::setInputs(GridTableInputs inputs)
{
    m_inputs = std::move(inputs);
    normaliseInputs();
    // A key holds just a position, so a cell left in place would be kept for new content.
    clearCells();
    // updateRanges comes first because it pulls the offsets back into a smaller range; layoutCells
    // then follows even when no offset moved and so no signal came.
    if (m_vertical) {
        updateRanges();
        layoutCells();
        update();
    }
}

void GridTable::normaliseInputs()
{
    // Negative widths and counts are taken as 0.
    for (double &width : m_inputs.columnWidths)
        width = std::max(0.0, width);
    m_inputs.pinnedColumnCount = std::max(0, m_inputs.pinnedColumnCount);
    m_inputs.rowCount = std::max(0, m_inputs.rowCount);
    if (m_inputs.selectedRow && (*m_inputs.selectedRow < 0 || *m_inputs.selectedRow >= m_inputs.rowCount))
        m_inputs.selectedRow.reset();
    // One entry more than rows: a section row followed by two ordinary ones gives 0, 34, 80, 126,
    // the last being the body height. Heights are summed here but asked again from isSectionRow
    // later, so its answers must not change until the next setInputs.
    m_rowTops.resize(m_inputs.rowCount + 1);
    double top = 0;
    for (int row = 0; row < m_inputs.rowCount; ++row) {
        m_rowTops[row] = top;
        top += rowHeightOf(row);
    }
    m_rowTops[m_inputs.rowCount] = top;
    m_columnLefts.resize(columnCount() + 1);
    double left = 0;
    for (int column = 0; column < columnCount(); ++column) {
        m_columnLefts[column] = left;
        left += m_inputs.columnWidths[column];
    }
    m_columnLefts[columnCount()] = left;
}

int GridTable::pinnedCount() const
{
    return std::min(m_inputs.pinnedColumnCount, columnCount());
}

double GridTable::columnWidth(int column) const
{
    return m_inputs.columnWidths.value(column);
}

double GridTable::rowHeightOf(int row) const
{
    return m_inputs.isSectionRow && m_inputs.isSectionRow(row) ? sectionRowHeight : rowHeight;
}

double GridTable::bodyHeight() const
{
    return m_rowTops.value(m_inputs.rowCount);
}

double GridTable::trailingSpace() const
{
    return floatingBarInset(this);
}

std::optional<std::pair<double, double>> GridTable::fadeBand() const
{
    const double inset = floatingBarInset(this);
    if (inset <= 0)
        return std::nullopt;
    const double h = std::max(1, height());
    // With a height of 400 and an inset of 60 the band runs from 338 to 378. With an inset of 10
    // the first stop is at 388, so the second is held there too instead of coming before it.
    const double stop1 = std::clamp((h - inset - 2) / h, 0.0, 1.0);
    const double stop2 = std::clamp((h - 22) / h, stop1, 1.0);
    return std::make_pair(stop1 * h, stop2 * h);
}

void GridTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A set m_vertical also marks that this setup is done; later shows stop here.
    if (m_vertical)
        return;
    // The state of a table lives from its first show.
    m_vertical = new GridScroll(this);
    m_horizontal = new GridScroll(this);
    m_headerPinned = makeArea(this);
    m_headerScrolling = makeArea(this);
    m_bodyPinned = makeArea(this);
    m_bodyScrolling = makeArea(this);
    m_overlay = new GridOverlay(this);
    for (QWidget *area : {m_headerPinned, m_headerScrolling, m_bodyPinned, m_bodyScrolling, m_overlay})
        area->show();
    for (QWidget *area : {m_headerPinned, m_headerScrolling, m_bodyPinned, m_bodyScrolling})
        area->installEventFilter(this);
    const auto moved = [this] {
        layoutCells();
        update();
    };
    connect(m_vertical, &GridScroll::offsetChanged, this, moved);
    connect(m_horizontal, &GridScroll::offsetChanged, this, moved);
    updateRanges();
    layoutCells();
}

void GridTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_vertical)
        return;
    updateRanges();
    layoutCells();
}

void GridTable::updateRanges()
{
    const double pinnedWidth = columnLeft(pinnedCount());
    const int w = width();
    const int h = height();
    const int pinned = int(std::min<double>(pinnedWidth, w));
    m_headerPinned->setGeometry(0, 0, pinned, int(headerRowHeight));
    m_headerScrolling->setGeometry(pinned, 0, std::max(0, w - pinned), int(headerRowHeight));
    m_bodyPinned->setGeometry(0, int(headerRowHeight), pinned, std::max(0, h - int(headerRowHeight)));
    m_bodyScrolling->setGeometry(pinned, int(headerRowHeight), std::max(0, w - pinned),
                                 std::max(0, h - int(headerRowHeight)));
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_vertical->setMaximum(headerRowHeight + bodyHeight() + trailingSpace() - h);
    m_horizontal->setMaximum(columnLeft(columnCount()) - w);
}

int GridTable::rowAtBodyY(double y) const
{
    // The last row whose top is at or above y.
    const auto end = m_rowTops.begin() + m_inputs.rowCount;
    const auto it = std::upper_bound(m_rowTops.begin(), end, y);
    // A y above the first row, or no rows, gives -1, while a y below the body still gives the last
    // row, so callers check both ends themselves.
    return int(it - m_rowTops.begin()) - 1;
}

int GridTable::columnAtX(double x) const
{
    const auto end = m_columnLefts.begin() + columnCount();
    const auto it = std::upper_bound(m_columnLefts.begin(), end, x);
    return int(it - m_columnLefts.begin()) - 1;
}

QRect GridTable::cellRect(int row, int column) const
{
    // Positions are within the cell's own area, so the header height is not added and the pinned
    // width is taken off. With widths 100, 80, 80, one pinned column and an offset of 30, column 2
    // lies at 180 - 100 - 30 = 50.
    const double top = row < 0 ? 0 : m_rowTops[row] - m_vertical->offset();
    const double height = row < 0 ? headerRowHeight : rowHeightOf(row);
    const bool pinned = column < pinnedCount();
    const double left =
        pinned ? columnLeft(column) : columnLeft(column) - columnLeft(pinnedCount()) - m_horizontal->offset();
    // Rounds outward, so at a fractional offset neighbours may share a pixel line rather than
    // leave a gap.
    return QRectF(left, top, columnWidth(column), height).toAlignedRect();
}

void GridTable::layoutCells()
{
    if (!m_vertical)
        return;
    const int pinned = pinnedCount();
    const double bodyViewHeight = std::max(0.0, height() - headerRowHeight);
    // Visible rows, and one more on each side.
    int firstRow = 0;
    int lastRow = -1;
    if (m_inputs.rowCount > 0) {
        // Ordinary rows at offset 100 in a view of 360: row 2 is the first seen and row 9 the
        // last, so rows 1 to 10 are kept. The bottom, 460, is exactly the top of row 10, hence the
        // half pixel taken off.
        firstRow = std::max(0, rowAtBodyY(m_vertical->offset()) - 1);
        // The last pixel line shown, not the first one below.
        lastRow = std::min(m_inputs.rowCount - 1, rowAtBodyY(m_vertical->offset() + bodyViewHeight - 0.5) + 1);
    }
    int firstColumn = pinned;
    int lastColumn = pinned - 1;
    if (columnCount() > pinned) {
        const double start = columnLeft(pinned) + m_horizontal->offset();
        const double viewWidth = std::max(0.0, width() - columnLeft(pinned));
        firstColumn = std::max(pinned, columnAtX(start) - 1);
        lastColumn = std::min(columnCount() - 1, columnAtX(start + viewWidth - 0.5) + 1);
    }
    // Header cells ignore the row range and pinned cells the column range, so neither is dropped
    // by scrolling along that axis.
    const auto wanted = [&](int row, int column) {
        const bool rowShown = row < 0 || (row >= firstRow && row <= lastRow);
        const bool columnShown = column < pinned || (column >= firstColumn && column <= lastColumn);
        return rowShown && columnShown;
    };
    // Cells that scrolled away go.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int row = int(it.key() >> 32) - 1;
        const int column = int(it.key() & 0xffffffffu);
        // An entry whose widget was destroyed elsewhere has a null pointer; it goes too, and place
        // can build the cell again.
        if (!wanted(row, column) || !it.value()) {
            delete it.value().data();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    const auto place = [&](int row, int column) {
        // This adds an empty entry for a missing cell, so it must be taken out again when the
        // builder gives none; the builder is then asked anew at the next layout.
        QPointer<QWidget> &cell = m_cells[cellKey(row, column)];
        if (!cell) {
            QWidget *made = row < 0 ? (m_inputs.headerCell ? m_inputs.headerCell(column) : nullptr)
                                    : (m_inputs.cell ? m_inputs.cell(row, column) : nullptr);
            if (!made) {
                m_cells.remove(cellKey(row, column));
                return;
            }
            ++m_built;
            QWidget *area = row < 0 ? (column < pinned ? m_headerPinned : m_headerScrolling)
                                    : (column < pinned ? m_bodyPinned : m_bodyScrolling);
            // A new parent hides a widget, so show has to come after.
            made->setParent(area);
            made->installEventFilter(this);
            made->show();
            cell = made;
        }
        // Kept cells are placed again as well, because the offsets may have moved since.
        cell->setGeometry(cellRect(row, column));
    };
    for (int column = 0; column < pinned; ++column)
        place(-1, column);
    for (int column = firstColumn; column <= lastColumn; ++column)
        place(-1, column);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < pinned; ++column)
            place(row, column);
        for (int column = firstColumn; column <= lastColumn; ++column)
            place(row, column);
    }
    m_overlay->update();
}

void GridTable::clearCells()
{
    for (const QPointer<QWidget> &cell : std::as_const(m_cells))
        delete cell.data();
    m_cells.clear();
}

QWidget *GridTable::cellAt(int row, int column) const
{
    return m_cells.value(cellKey(row, column));
}

void GridTable::paintEvent(QPaintEvent *)
{
    if (!m_vertical)
        return;
    QPainter painter(this);
    const double offset = m_vertical->offset();
    const double contentWidth = std::min<double>(width(), columnLeft(columnCount()));
    painter.save();
    // The first row may be partly scrolled under the header and must not be painted there.
    painter.setClipRect(QRectF(0, headerRowHeight, width(), height() - headerRowHeight));
    const double bodyViewHeight = height() - headerRowHeight;
    if (m_inputs.rowCount > 0) {
        const int first = std::max(0, rowAtBodyY(offset));
        const int last = std::min(m_inputs.rowCount - 1, rowAtBodyY(offset + bodyViewHeight));
        for (int row = first; row <= last; ++row) {
            const QRectF box(0, headerRowHeight + m_rowTops[row] - offset, contentWidth, rowHeightOf(row));
            // A section row keeps its own ground even when it is the selected one.
            if (m_inputs.isSectionRow && m_inputs.isSectionRow(row))
                painter.fillRect(box, paletteFaintFill(this));
            else if (m_inputs.selectedRow == row)
                painter.fillRect(box, paletteSelectedFill(this));
        }
    }
    painter.restore();
    // hoverBand builds the same painter from the same values; if they differ, the area repainted
    // no longer matches the row drawn.
    const HoverRowPainter hover{m_pointer, offset, m_inputs.rowCount, m_inputs.isSectionRow, paletteHover(this)};
    hover.paint(painter, QSizeF(size()));
}

void GridTable::keyPressEvent(QKeyEvent *event)
{
    if (!m_vertical) {
        event->ignore();
        return;
    }
    const int pinned = pinnedCount();
    const double columnStep = pinned < columnCount() ? columnWidth(pinned) : defaultColumnStep;
    // A page leaves one row in common: a height of 400 moves by 400 - 40 - 46 = 314. A very low
    // table still moves by a row.
    const double pageStep = std::max(rowHeight, height() - headerRowHeight - rowHeight);
    // From where a move under way is going, so repeated keys add up.
    const double v = m_vertical->target();
    const double h = m_horizontal->target();
    switch (event->key()) {
    case Qt::Key_Left:
        m_horizontal->animateTo(h - columnStep);
        break;
    case Qt::Key_Right:
        m_horizontal->animateTo(h + columnStep);
        break;
    case Qt::Key_Up:
        m_vertical->animateTo(v - rowHeight);
        break;
    case Qt::Key_Down:
        m_vertical->animateTo(v + rowHeight);
        break;
    case Qt::Key_PageUp:
        m_vertical->animateTo(v - pageStep);
        break;
    case Qt::Key_PageDown:
        m_vertical->animateTo(v + pageStep);
        break;
    case Qt::Key_Home:
        m_vertical->animateTo(0);
        break;
    case Qt::Key_End:
        m_vertical->animateTo(m_vertical->maximum());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void GridTable::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void GridTable::mouseMoveEvent(QMouseEvent *event)
{
    followPointer(event->position());
    QWidget::mouseMoveEvent(event);
}

bool GridTable::eventFilter(QObject *watched, QEvent *event)
{
    // The areas and cells lie over the whole table: the pointer over them is followed from
    // their moves and from each cell it enters (a cell, or a child of one, may keep its moves).
    if (event->type() == QEvent::MouseMove)
        followPointer(mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition()));
    else if (event->type() == QEvent::Enter)
        followPointer(mapFromGlobal(static_cast<QEnterEvent *>(event)->globalPosition()));
    // The base returns false, so the watched widget still gets the event.
    return QWidget::eventFilter(watched, event);
}

void GridTable::followPointer(QPointF at)
{
    // Only the hover layer follows the pointer: no cell is built or laid out, and only the
    // band it leaves and the band it enters are drawn again.
    if (m_pointer == at)
        return;
    // Taken while m_pointer still holds the old position.
    const QRect before = hoverBand();
    m_pointer = at;
    updateCursor();
    const QRect after = hoverBand();
    if (before != after) {
        update(before);
        update(after);
    }
}

QRect GridTable::hoverBand() const
{
    if (!m_vertical)
        return {};
    const HoverRowPainter hover{m_pointer, m_vertical->offset(), m_inputs.rowCount, m_inputs.isSectionRow, QColor()};
    const std::optional<QRectF> band = hover.hoverRect(QSizeF(size()));
    return band ? band->toAlignedRect() : QRect();
}

void GridTable::leaveEvent(QEvent *event)
{
    // Before the reset, because hoverBand needs the old position.
    update(hoverBand());
    m_pointer.reset();
    QWidget::leaveEvent(event);
}

void GridTable::updateCursor()
{
    bool overRow = false;
    if (m_pointer && m_vertical && m_pointer->y() >= headerRowHeight) {
        const double y = m_pointer->y() - headerRowHeight + m_vertical->offset();
        const int row = rowAtBodyY(y);
        // rowAtBodyY gives the last row for the empty space below the body as well, so the body
        // height is checked too.
        overRow = row >= 0 && y < bodyHeight() && !(m_inputs.isSectionRow && m_inputs.isSectionRow(row));
    }
    setCursor(overRow ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace quorvel
