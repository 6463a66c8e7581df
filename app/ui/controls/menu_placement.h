#pragma once
// Where a popup menu goes in its view: below the anchor (above it when there is no room
// below and there is above), at the anchor's start edge, always 8 pixels inside the view
// less its insets.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace quorvel {

// An anchor by its distances from the view's four edges.
struct MenuAnchor
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static MenuAnchor ofRect(const QRect &rect, QSize view);
    QRect rectIn(QSize view) const;
    bool operator==(const MenuAnchor &) const = default;
};

struct MenuPlacementInput
{
    QSize view;
    QMargins insets;
    QRect anchor;
    QSize menu; // as the menu would like to be
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The largest menu the view allows: the view less its insets and 8 on every side.
QSize menuSizeLimit(QSize view, const QMargins &insets);
// The menu's box in view coordinates, its size cut to the limit.
QRect placeMenu(const MenuPlacementInput &input);

} // namespace quorvel
