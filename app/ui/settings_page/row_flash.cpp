/*
 * Fades a tint behind a child widget: the constructor starts the animation, each new value asks
 * for a repaint, and the paint turns progress into opacity.
 */
#include "app/ui/settings_page/row_flash.h"

#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

double RowFlash::opacityAt(double fraction)
{
    if (fraction <= holdFraction)
        return startOpacity;
    if (fraction >= 1)
        return 0;
    static const CubicCurve easeOut{0, 0, 0.58, 1};
    // The time after the hold is stretched to 0 to 1 for the curve: a fraction of 0.65 gives 0.35
    // / 0.7 = 0.5.
    return startOpacity * (1 - easeOut.at((fraction - holdFraction) / (1 - holdFraction)));
}

RowFlash::RowFlash(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child), m_progress(duration)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(&m_progress, &Animation::valueChanged, this, qOverload<>(&QWidget::update));
    m_progress.animateTo(1);
}

void RowFlash::paintEvent(QPaintEvent *)
{
    const double alpha = opacity();
    if (alpha <= 0)
        return;
    QPainter painter(this);
    QColor tint = paletteText(this);
    tint.setAlphaF(float(alpha));
    painter.fillRect(rect(), tint);
}

} // namespace quorvel
