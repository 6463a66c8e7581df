/*
 * Fills one rectangle worked out from the current width at each paint, and takes its fixed height
 * from the size hint.
 */
#include "app/ui/marks/divider.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>

namespace quorvel {

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRect Divider::lineRect() const
{
    // A widget 6 wide would give 6 - 8 = -2, so the width stops at 0.
    return QRect(horizontalInset, verticalInset, std::max(0, width() - 2 * horizontalInset), 1);
}

QSize Divider::sizeHint() const
{
    return QSize(2 * horizontalInset, 2 * verticalInset + 1);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(lineRect(), paletteBorder(this));
}

} // namespace quorvel
