#pragma once
// The design canvas of the onboarding's screens: 1280 × 800 design units drawn at a scale
// taken from the window, so the screens keep their proportions from a small laptop to a
// large monitor without growing past 1440 × 900 units.
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace quorvel {

inline constexpr QSizeF onboardingDesignSize{1280, 800};
inline constexpr QSizeF onboardingCanvasCap{1440, 900};
inline constexpr double onboardingScaleMin = 0.85;
inline constexpr double onboardingScaleMax = 1.2;

// The smaller of the window's width / 1280 and height / 800, clamped to 0.85 … 1.2.
double onboardingCanvasScale(const QSizeF &window);
// The canvas in design units for the space given: the space over the scale, capped.
QSizeF onboardingCanvasSize(const QSizeF &available, double scale);
// The canvas's box in the space, in logical pixels: its size times the scale, centred.
QRectF onboardingCanvasBox(const QSizeF &available, double scale);

// Lays one piece on the canvas: the piece is made for the scale and the canvas size, and
// made anew when either changes; it fills the canvas's box, centred in this widget.
class OnboardingCanvas : public QWidget
{
    Q_OBJECT
public:
    using Make = std::function<QWidget *(double scale, QSizeF canvas, QWidget *parent)>;
    explicit OnboardingCanvas(Make make, QWidget *parent = nullptr);

    double scale() const { return m_scale; }
    QSizeF canvasSize() const { return m_canvas; }
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    Make m_make;
    QWidget *m_content = nullptr;
    double m_scale = 0;
    QSizeF m_canvas;
};

} // namespace quorvel
