#pragma once
// The app's on/off switch: a 44 × 20 track with a 24 × 16 thumb that slides over 150 ms on
// the ease-out curve. It holds no value of its own: every activation asks `onChanged` for
// the negation of the value it was given, and only a new value from the caller moves it.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"

namespace quorvel {

class ToggleSwitch : public PressableControl
{
    Q_OBJECT
public:
    static constexpr QSizeF trackSize{44, 20};
    static constexpr QSizeF thumbSize{24, 16};
    static constexpr double trackInset = 2;
    static constexpr std::chrono::milliseconds duration{150};
    static CubicCurve slideCurve() { return {0, 0, 0.58, 1}; }

    ToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    // The caller's new value: the thumb and the colours move to it.
    void setValue(bool value);

    // 0 at the left end, 1 at the right end, as drawn now.
    double thumbProgress() const { return m_slide.value(); }
    QRectF trackRect() const { return boxRect(); }
    QRectF thumbRect() const;
    QRgb thumbColour() const;
    QRgb trackColour() const { return m_track.current(); }
    QRgb outlineColour() const { return m_outline.current(); }

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::pill(); }
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRgb targetTrack() const;
    QRgb targetOutline() const;

    bool m_value;
    std::function<void(bool)> m_onChanged;
    Animation m_slide;
    AnimatedColour m_track;
    AnimatedColour m_outline;
};

} // namespace quorvel
