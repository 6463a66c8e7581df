/*
 * Draws a one-pixel line inside a widget of the same height, asking the theme for its colour at
 * each paint.
 */
#include "app/ui/settings_page/row_divider.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>

namespace quorvel {

RowDivider::RowDivider(int indent, QWidget *parent) : QWidget(parent), m_indent(indent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRect RowDivider::lineRect() const
{
    // At a width of 100 and an indent of 62 the line is 20 wide; a narrower row stops at zero.
    return QRect(m_indent, 0, std::max(0, width() - m_indent - rightInset), 1);
}

void RowDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(lineRect(), paletteBorder(this));
}

} // namespace quorvel
