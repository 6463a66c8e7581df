/*
 * Paints an icon and a label side by side at a fixed size taken from sizeHint. Measuring and
 * painting build the same font and use the same constants, so a change to one must be made in the
 * other or the label is cut off.
 */
#include "app/ui/settings_agents/connected_mark.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

ConnectedMark::ConnectedMark(QString label, QWidget *parent) : QWidget(parent), m_label(std::move(label))
{
    setObjectName(QStringLiteral("connectedMark"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ConnectedMark::sizeHint() const
{
    const LogicalFont font(labelPixels, 500);
    const double width = iconSide + gap + font.horizontalAdvance(m_label, this);
    // Rounded up so that no part of the text is lost: a label 50.3 wide gives 16 + 6 + 50.3 =
    // 72.3, hence 73.
    return {int(std::ceil(width)), int(std::ceil(std::max<double>(iconSide, font.height(this))))};
}

void ConnectedMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    paintIcon(painter, AppIcon::checkCircle, QRectF(0, middle - iconSide / 2.0, iconSide, iconSide),
              paletteScoreHigh(this));
    const LogicalFont font(labelPixels, 500);
    painter.setPen(paletteTextSecondary(this));
    // Centres the text box, then goes down by the ascent. With a height of 20, a font height of 16
    // and an ascent of 13 the baseline is 10 - 8 + 13 = 15.
    const double baseline = middle - font.height(this) / 2 + font.ascent(this);
    font.drawText(painter, QPointF(iconSide + gap, baseline), m_label);
}

} // namespace quorvel
