/*
 * Draws a column label with an optional sort arrow and works out where both go from the current
 * size. Painting and the public geometry share one chain: contentBox() sets the room, shownLabel()
 * cuts the text to it, labelRect() places the text and arrowRect() follows the label. A tap runs
 * the action but leaves the arrow alone; that changes when the caller passes the new state to
 * setSort().
 */
#include "app/ui/controls/sortable_header.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
const LogicalFont &labelFont()
{
    static const LogicalFont font(11, 600);
    return font;
}
} // namespace

SortableHeader::SortableHeader(QString label, bool active, bool ascending, std::function<void()> tapAction,
                               bool rightAligned, QWidget *parent)
    : PressableControl(std::move(tapAction), parent)
    , m_label(std::move(label))
    , m_active(active)
    , m_ascending(ascending)
    , m_rightAligned(rightAligned)
{
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SortableHeader::setSort(bool active, bool ascending)
{
    if (active == m_active && ascending == m_ascending)
        return;
    m_active = active;
    m_ascending = ascending;
    update();
}

QColor SortableHeader::labelColour() const
{
    return m_active ? paletteText(this) : paletteTextSecondary(this);
}

QRectF SortableHeader::contentBox() const
{
    // Only a clickable header has the inner space around its rounded hover box.
    const QRectF box = boxRect();
    // These insets add up to the 4 across and 8 down in sizeHint(); change them together, or the
    // label is cut at its preferred size.
    return hasAction() ? box.adjusted(2, 4, -2, -4) : box;
}

QString SortableHeader::shownLabel() const
{
    // A header narrower than its arrow would give negative room, hence the floor at 0.
    const double room = std::max(0.0, contentBox().width() - arrowRoom());
    const QFontMetricsF metrics(labelFont().font());
    QString label = m_label;
    label.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The metrics measure the unscaled font, so the room is converted first: at a scale of 0.5, a
    // room of 50 becomes 100.
    return metrics.elidedText(label, Qt::ElideRight, room / labelFont().scale());
}

QRectF SortableHeader::labelRect() const
{
    const QRectF content = contentBox();
    const double width = labelFont().horizontalAdvance(shownLabel());
    const double height = labelFont().height();
    // At the right, the arrow's room is kept free beyond the label: with the content ending at 97
    // and a label of 40, the label runs from 41 to 81 and the arrow from 83 to 97. An inactive
    // header keeps no room, so its label ends at 97.
    const double left = m_rightAligned ? content.right() - arrowRoom() - width : content.left();
    return QRectF(left, content.center().y() - height / 2, width, height);
}

QRectF SortableHeader::arrowRect() const
{
    if (!m_active)
        return {};
    const QRectF label = labelRect();
    return QRectF(label.right() + arrowGap, contentBox().center().y() - arrowSize / 2, arrowSize, arrowSize);
}

QSize SortableHeader::sizeHint() const
{
    const double insetsAcross = hasAction() ? 4 : 0;
    const double insetsDown = hasAction() ? 8 : 0;
    // Arrow space is counted even when inactive, so the preferred width stays the same as the sort
    // moves between columns.
    const double width = insetsAcross + labelFont().horizontalAdvance(m_label) + arrowGap + arrowSize;
    const double height = insetsDown + std::max(arrowSize, labelFont().height());
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

void SortableHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One hover layer for hovered and pressed alike, unlike paintHoverLayers(), which doubles it
    // on a press.
    if (isEnabled() && hasAction() && (isHovered() || isPressed()))
        painter.fillPath(boxShape().path(boxRect()), paletteHover(this));
    const LogicalFont &font = labelFont();
    const QRectF label = labelRect();
    painter.setPen(labelColour());
    font.drawText(painter, QPointF(label.left(), label.top() + font.ascent()), shownLabel());
    if (m_active)
        paintIcon(painter, m_ascending ? AppIcon::sortUp : AppIcon::sortDown, arrowRect(), paletteText(this));
    paintFocusHalo(painter);
}

} // namespace quorvel
