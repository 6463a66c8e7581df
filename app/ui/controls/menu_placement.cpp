/*
 * Works out where a popup menu goes, in view coordinates: placeMenu limits its size to the view
 * less insets and a margin of 8, tries below the anchor, then above, and last pulls the result
 * inside those bounds.
 */
#include "app/ui/controls/menu_placement.h"

#include <algorithm>

namespace quorvel {

namespace {
constexpr int viewMargin = 8;
}

MenuAnchor MenuAnchor::ofRect(const QRect &rect, QSize view)
{
    return {rect.left(), rect.top(), view.width() - (rect.left() + rect.width()),
            view.height() - (rect.top() + rect.height())};
}

QRect MenuAnchor::rectIn(QSize view) const
{
    return QRect(left, top, view.width() - left - right, view.height() - top - bottom);
}

QSize menuSizeLimit(QSize view, const QMargins &insets)
{
    return QSize(std::max(0, view.width() - insets.left() - insets.right() - 2 * viewMargin),
                 std::max(0, view.height() - insets.top() - insets.bottom() - 2 * viewMargin));
}

QRect placeMenu(const MenuPlacementInput &input)
{
    const QSize limit = menuSizeLimit(input.view, input.insets);
    const int w = std::clamp(input.menu.width(), 0, limit.width());
    const int h = std::clamp(input.menu.height(), 0, limit.height());
    const QRect &a = input.anchor;
    const int anchorBottom = a.top() + a.height();
    const int anchorRight = a.left() + a.width();
    const int gap = a.height() > 1 ? 4 : 0;

    const int lowest = input.view.height() - input.insets.bottom() - viewMargin;
    const int highest = input.insets.top() + viewMargin;
    int y = anchorBottom + gap;
    // View 600 high, no insets, anchor from 540 to 570, menu 200 high: 574 + 200 passes 592, and
    // 336 is still below the top limit of 8, so y is 336.
    if (y + h > lowest && a.top() - gap - h >= highest)
        y = a.top() - gap - h;
    int x = input.direction == Qt::RightToLeft ? anchorRight - w : a.left();

    const int leftmost = input.insets.left() + viewMargin;
    // The inner max keeps the upper bound from falling below the lower one when space runs out, as
    // std::clamp requires.
    x = std::clamp(x, leftmost, std::max(leftmost, input.view.width() - input.insets.right() - viewMargin - w));
    y = std::clamp(y, highest, std::max(highest, lowest - h));
    return QRect(x, y, w, h);
}

} // namespace quorvel
