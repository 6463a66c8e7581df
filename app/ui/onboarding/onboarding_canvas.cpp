/*
 * Scales the design canvas from the top-level window, sizes it from this widget's own space, and
 * on a resize remakes the content if either result has changed, else only sets its geometry.
 */
#include "app/ui/onboarding/onboarding_canvas.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double onboardingCanvasScale(const QSizeF &window)
{
    const double scale =
        std::min(window.width() / onboardingDesignSize.width(), window.height() / onboardingDesignSize.height());
    // A 1920 x 1080 window gives min(1.5, 1.35) = 1.35, which is held to 1.2.
    return std::clamp(scale, onboardingScaleMin, onboardingScaleMax);
}

QSizeF onboardingCanvasSize(const QSizeF &available, double scale)
{
    return QSizeF(std::min(available.width() / scale, onboardingCanvasCap.width()),
                  std::min(available.height() / scale, onboardingCanvasCap.height()));
}

QRectF onboardingCanvasBox(const QSizeF &available, double scale)
{
    const QSizeF box = onboardingCanvasSize(available, scale) * scale;
    // At 1.2, a space 1920 wide holds a box of 1440 * 1.2 = 1728, which leaves 96 on each side.
    return QRectF(QPointF((available.width() - box.width()) / 2, (available.height() - box.height()) / 2), box);
}

OnboardingCanvas::OnboardingCanvas(Make make, QWidget *parent) : QWidget(parent), m_make(std::move(make)) {}

void OnboardingCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void OnboardingCanvas::rebuild()
{
    const QWidget *screen = window();
    const double scale = onboardingCanvasScale(screen ? QSizeF(screen->size()) : QSizeF(size()));
    const QSizeF canvas = onboardingCanvasSize(QSizeF(size()), scale);
    // The margins let rounding noise and changes of up to half a unit pass without a rebuild,
    // which would lose the content's widget state.
    const bool changed = !m_content || std::abs(scale - m_scale) > 1e-9 ||
        std::abs(canvas.width() - m_canvas.width()) > 0.5 || std::abs(canvas.height() - m_canvas.height()) > 0.5;
    m_scale = scale;
    m_canvas = canvas;
    if (changed) {
        delete m_content;
        m_content = m_make(scale, canvas, this);
        if (m_content)
            m_content->show();
    }
    if (m_content)
        m_content->setGeometry(onboardingCanvasBox(QSizeF(size()), scale).toAlignedRect());
}

} // namespace quorvel
