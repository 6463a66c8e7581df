/*
 * Paints fixed-height catalog rows in a scroll area and keeps one of them chosen. A row's place
 * follows from its index, rowHeight and the scroll bar's value, and painting, mark geometry and
 * mouse hits all rest on that arithmetic, so they must change together. setRows swaps the data and
 * restores the choice by key without a signal, while mouse and keys go through setCurrent, which
 * scrolls, repaints and emits currentChanged.
 */
#include "app/ui/catalog/catalog_list.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace quorvel {

namespace {

constexpr int sidePadding = 12;
constexpr int markGap = 6;
constexpr int markPadding = 7;
constexpr int markHeight = 18;

// One font object serves both measuring and drawing. A name cut with other metrics than those it
// is painted with would overrun its room or lose letters too early.
const QFont &nameFont()
{
    static const QFont font = LogicalFont(13, 600).font();
    return font;
}

const QFont &lineFont()
{
    static const QFont font = LogicalFont(12, 400).font();
    return font;
}

const QFont &markFont()
{
    static const QFont font = LogicalFont(11, 600).font();
    return font;
}

// Takes MarkBox::kind. The installed mark (1) has no case of its own and falls to the default, the
// quiet secondary colour.
PaletteRole markRole(int kind)
{
    switch (kind) {
    case 0:
        return PaletteRole::scoreHigh;
    case 2:
        return PaletteRole::target;
    default:
        return PaletteRole::textSecondary;
    }
}

} // namespace

CatalogList::CatalogList(CatalogMarkTexts marks, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_marks(std::move(marks))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
}

// The choice follows the key, not the index: if the chosen repository moves from row 2 to row 5,
// row 5 becomes current. When the key is gone the choice is -1. No currentChanged is emitted in
// either case, so a caller that depends on the row has to read current() afterwards.
void CatalogList::setRows(std::vector<CatalogListRow> rows)
{
    const QString key = currentKey();
    m_rows = std::move(rows);
    m_current = -1;
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (!key.isEmpty() && m_rows[row].key == key)
            m_current = row;
    updateRange();
    viewport()->update();
}

// Accepts -1 to clear the choice. Rows out of range and the row already chosen are ignored, so a
// repeated click emits nothing. The signal comes last, when m_current and the scroll position
// already hold the new state for the slots that read them.
void CatalogList::setCurrent(int row)
{
    if (row < -1 || row >= int(m_rows.size()) || row == m_current)
        return;
    m_current = row;
    if (row >= 0)
        scrollToRow(row);
    viewport()->update();
    emit currentChanged(row);
}

QString CatalogList::currentKey() const
{
    return m_current >= 0 ? m_rows[m_current].key : QString();
}

bool CatalogList::setCurrentKey(const QString &key)
{
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (m_rows[row].key == key) {
            setCurrent(row);
            return true;
        }
    return false;
}

// With the bar at 100, row 3 starts at 3 * 68 - 100 = 104. Rows above the viewport get a negative
// top.
QRect CatalogList::rowRect(int row) const
{
    return QRect(0, row * rowHeight - verticalScrollBar()->value(), viewport()->width(), rowHeight);
}

// Lays the marks out from the right edge inwards and returns them in that order, so the last one
// is the leftmost; shownName relies on this. The row must be valid, as it is not checked here.
std::vector<CatalogList::MarkBox> CatalogList::marksOf(int row) const
{
    std::vector<MarkBox> marks;
    const CatalogListRow &entry = m_rows[row];
    const QRect box = rowRect(row);
    const QFontMetrics metrics(markFont());
    int right = box.right() - sidePadding;
    const auto place = [&](bool shown, const QString &text, int kind) {
        if (!shown)
            return;
        const int width = metrics.horizontalAdvance(text) + 2 * markPadding;
        // QRect::right() is the last pixel inside, hence the + 1. In a row 340 wide, right starts
        // at 339 - 12 = 327; a mark 60 wide covers 268 to 327, and the next one ends at 261, which
        // leaves six free pixels between them.
        marks.push_back({QRect(right - width + 1, box.top() + 10, width, markHeight), text, kind});
        right -= width + markGap;
    };
    place(entry.update, m_marks.update, 2);
    place(entry.installed, m_marks.installed, 1);
    place(entry.trusted, m_marks.trusted, 0);
    return marks;
}

QRect CatalogList::markRect(int row, int mark) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    for (const MarkBox &box : marksOf(row))
        if (box.kind == mark)
            return box.box;
    return {};
}

QString CatalogList::shownName(int row) const
{
    const std::vector<MarkBox> marks = marksOf(row);
    const QRect box = rowRect(row);
    // The name may run up to the gap before the leftmost mark, or to the side padding when the row
    // has no marks.
    const int end = marks.empty() ? box.right() - sidePadding : marks.back().box.left() - markGap;
    return QFontMetrics(nameFont()).elidedText(m_rows[row].name, Qt::ElideRight, std::max(0, end - sidePadding));
}

QString CatalogList::shownDescription(int row) const
{
    QString line = m_rows[row].description;
    // The row has a single line for the description, so line breaks become spaces before the text
    // is measured and cut.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(lineFont())
        .elidedText(line, Qt::ElideRight, std::max(0, viewport()->width() - 2 * sidePadding));
}

QSize CatalogList::sizeHint() const
{
    return {320, rowHeight * 6};
}

void CatalogList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette &palette = paletteOf(this);
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, top / rowHeight);
    // Limits the loop to rows that touch the viewport. With the bar at 100 and a height of 400,
    // rows 100 / 68 = 1 to 500 / 68 = 7 are painted. An empty list gives last = -1, and the loop
    // does not run.
    const int last = std::min(int(m_rows.size()) - 1, (top + viewport()->height()) / rowHeight);
    const int width = viewport()->width();
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics lineMetrics(lineFont());
    for (int row = first; row <= last; ++row) {
        const CatalogListRow &entry = m_rows[row];
        const QRect box = rowRect(row);
        if (row == m_current) {
            QPainterPath path;
            path.addRoundedRect(QRectF(box).adjusted(2, 2, -2, -2), 10, 10);
            painter.fillPath(path, palette.colour(PaletteRole::selectedFill));
        }
        painter.setFont(nameFont());
        painter.setPen(palette.colour(PaletteRole::text));
        // drawText with a point places the baseline there, so the font's ascent is added to get
        // from the top of the line to it.
        painter.drawText(QPoint(sidePadding, box.top() + 10 + nameMetrics.ascent()), shownName(row));
        painter.setFont(markFont());
        for (const MarkBox &mark : marksOf(row)) {
            const QColor colour = palette.colour(markRole(mark.kind));
            QColor fill = colour;
            fill.setAlphaF(0.16);
            QPainterPath path;
            path.addRoundedRect(QRectF(mark.box), markHeight / 2.0, markHeight / 2.0);
            painter.fillPath(path, fill);
            painter.setPen(colour);
            painter.drawText(mark.box, Qt::AlignCenter, mark.text);
        }
        painter.setFont(lineFont());
        painter.setPen(palette.colour(PaletteRole::textSecondary));
        painter.drawText(QPoint(sidePadding, box.top() + 32 + lineMetrics.ascent()), shownDescription(row));
        painter.setPen(palette.colour(PaletteRole::muted));
        painter.drawText(QPoint(sidePadding, box.top() + 49 + lineMetrics.ascent()),
                         lineMetrics.elidedText(entry.detail, Qt::ElideRight, std::max(0, width - 2 * sidePadding)));
        // The separator is left out below the last row and on both sides of the chosen one, where
        // it would touch the rounded fill.
        if (row + 1 < int(m_rows.size()) && row != m_current && row + 1 != m_current) {
            painter.setPen(palette.colour(PaletteRole::border));
            painter.drawLine(QPoint(sidePadding, box.bottom()), QPoint(width - sidePadding, box.bottom()));
        }
    }
}

void CatalogList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int row = (int(event->position().y()) + verticalScrollBar()->value()) / rowHeight;
    if (row >= 0 && row < int(m_rows.size()))
        setCurrent(row);
}

void CatalogList::keyPressEvent(QKeyEvent *event)
{
    // With no rows the clamping below would produce indexes such as 0 or -1 that name no row, so
    // the key goes to the base class.
    if (m_rows.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int pageRows = std::max(1, viewport()->height() / rowHeight);
    switch (event->key()) {
    case Qt::Key_Down:
        // With nothing chosen m_current is -1, so Down picks row 0, and Up also lands there
        // through its clamp.
        setCurrent(std::min(int(m_rows.size()) - 1, m_current + 1));
        break;
    case Qt::Key_Up:
        setCurrent(std::max(0, m_current - 1));
        break;
    case Qt::Key_PageDown:
        setCurrent(std::min(int(m_rows.size()) - 1, m_current + pageRows));
        break;
    case Qt::Key_PageUp:
        setCurrent(std::max(0, m_current - pageRows));
        break;
    case Qt::Key_Home:
        setCurrent(0);
        break;
    case Qt::Key_End:
        setCurrent(int(m_rows.size()) - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CatalogList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

// The range depends on the row count and the viewport's height, so both setRows and resizeEvent
// call this. Ten rows in a height of 400 give 680 - 400 = 280; rows that all fit give 0. The
// scroll bar clamps its value to the new range.
void CatalogList::updateRange()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(m_rows.size()) * rowHeight - viewport()->height()));
}

// Moves no further than needed to show the whole row. With the bar at 0 and a height of 400, row 7
// spans 476 to 544, so the bar goes to 144; a row already in full view moves nothing.
void CatalogList::scrollToRow(int row)
{
    QScrollBar *bar = verticalScrollBar();
    const int top = row * rowHeight;
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight > bar->value() + viewport()->height())
        bar->setValue(top + rowHeight - viewport()->height());
}

} // namespace quorvel
