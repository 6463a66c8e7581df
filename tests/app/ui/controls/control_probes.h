#pragma once
// A shown window in one of the four themes on a manual clock, and pixel probes of what it
// draws.
#include "app/core/util/clock.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace quorvel::test {

// A window filled with the theme's page background; the app's clock is a manual clock
// while it lives.
class ThemedWindow
{
public:
    ThemedWindow(bool dark, bool glass);
    ~ThemedWindow();
    QWidget *widget() { return &m_window; }
    // Shows the window at the size and waits until it is exposed; false when it never is.
    bool show(QSize size = QSize(240, 80));
    // Moves the clock on and runs the animation frames.
    void advance(qint64 msecs);
    // The window as drawn now.
    QImage grab();
    // The colour drawn at a point of a child, in the child's coordinates.
    QRgb pixelOf(const QWidget *child, QPointF point);

private:
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Clock> m_previous;
    QWidget m_window;
};

// The colour `top` laid over the opaque `bottom`.
QRgb over(QRgb top, QRgb bottom);
// Every channel within the tolerance.
bool nearColour(QRgb a, QRgb b, int tolerance = 2);
QString colourText(QRgb colour);
// Saves the image as NAME.png in $QUORVEL_SHOT_DIR when that is set, to look at by eye.
void saveShot(const QImage &image, const QString &name);

} // namespace quorvel::test
