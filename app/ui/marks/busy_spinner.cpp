/*
 * Each frame takes its angle from the clock, not a counter, so a late frame skips ahead instead of
 * slowing the turn.
 */
#include "app/ui/marks/busy_spinner.h"

#include "app/core/util/clock.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>

namespace quorvel {

using namespace std::chrono_literals;

BusySpinner::BusySpinner(int side, QWidget *parent) : QWidget(parent), m_frame(this)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each elapsed wait starts the next, so the chain ends once hidden or under reduced motion,
    // after one last repaint; only the next show starts it again.
    connect(&m_frame, &ClockWait::elapsed, this, [this] {
        update();
        if (isVisible() && !reducedMotion())
            m_frame.start(16ms);
    });
}

QColor BusySpinner::paletteTextSecondaryOf(const QWidget *widget)
{
    return paletteTextSecondary(widget);
}

void BusySpinner::showEvent(QShowEvent *)
{
    if (!reducedMotion())
        m_frame.start(16ms);
}

void BusySpinner::hideEvent(QHideEvent *)
{
    m_frame.stop();
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 250 ms the start angle is -90 degrees, a quarter turn clockwise.
    const qint64 ms = reducedMotion() ? 0 : appClock().now().toMSecsSinceEpoch() % 1000;
    painter.setPen(QPen(colour(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles are sixteenths of a degree, counter-clockwise.
    painter.drawArc(QRectF(1, 1, width() - 2, height() - 2), int(-ms * 360 / 1000) * 16, 270 * 16);
}

} // namespace quorvel
