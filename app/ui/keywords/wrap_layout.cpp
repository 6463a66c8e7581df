/*
 * Lays items out in lines, starting a new one when the next item does not fit. One routine,
 * arrange, does both the measuring for heightForWidth and the placing for setGeometry, so the two
 * cannot disagree on where lines break. Items that report themselves empty take no room and no
 * gap.
 */
#include "app/ui/keywords/wrap_layout.h"

#include <QWidget>

namespace quorvel {

WrapLayout::WrapLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , m_across(horizontalSpacing)
    , m_down(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // QLayout leaves its items to the subclass. Deleting an item does not delete the widget it
    // stands for.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void WrapLayout::clear()
{
    while (QLayoutItem *item = takeAt(0)) {
        // Later, not now: the clear may come from a click of the very widget.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // Without this the parent could go on using sizes worked out for the removed items.
    invalidate();
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    // The preferred size is everything on one line, with gaps only between items: widths 40 and 60
    // with a gap of 8 give 108.
    int width = 0;
    int height = 0;
    bool any = false;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (any ? m_across : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        any = true;
    }
    const QMargins m = contentsMargins();
    return any ? QSize(width + m.left() + m.right(), height + m.top() + m.bottom()) : QSize(0, 0);
}

QSize WrapLayout::minimumSize() const
{
    // Since lines can break between any two items, the largest single item sets the minimum.
    QSize size(0, 0);
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    if (size.isEmpty())
        return QSize(0, 0);
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    bool any = false;
    // The items of the line being laid, with their offsets, placed once the line is full.
    QList<std::pair<QLayoutItem *, QRect>> line;
    const auto placeLine = [&] {
        // x still holds the gap after the last item, so it is taken off first. In an area of 200,
        // x = 116 with a gap of 8 means a line of 108 and 46 of room on the left.
        const int room = m_centred ? std::max(0, (area.width() - (x - m_across)) / 2) : 0;
        for (const auto &[item, box] : line) {
            // QRect::right() is one less than left plus width, hence the + 1 when mirroring.
            const int left =
                rightToLeft ? area.right() + 1 - room - box.x() - box.width() : area.left() + room + box.x();
            item->setGeometry(QRect(QPoint(left, area.top() + box.y()), box.size()));
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is narrowed to it.
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(area.width(), 1), QWIDGETSIZE_MAX));
        // The test x > 0 keeps the first item of a line from wrapping, which would leave a blank
        // line above it.
        if (x > 0 && x + size.width() > area.width()) {
            // The line is placed before x is reset, because centring reads it.
            if (place)
                placeLine();
            x = 0;
            y += lineHeight + m_down;
            lineHeight = 0;
        }
        if (place)
            line.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + m_across;
        lineHeight = std::max(lineHeight, size.height());
        any = true;
    }
    // The last line is never closed by a wrap, so it is placed here.
    if (place)
        placeLine();
    return any ? y + lineHeight + m.top() + m.bottom() : 0;
}

} // namespace quorvel
