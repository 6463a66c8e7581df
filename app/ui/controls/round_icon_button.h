#pragma once
// A 36 × 36 round button with one icon: the accent form on the inverted fill, the others on
// a control fill (glass where glass applies). Without an action it is disabled: a muted
// icon and no input.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_icons.h"

namespace quorvel {

class ControlFill;
class HoverHint;

class RoundIconButton : public PressableControl
{
    Q_OBJECT
public:
    static constexpr double diameter = 36;
    static constexpr double iconSize = 16.56;

    RoundIconButton(AppIcon icon, QString hint, std::function<void()> action, bool accent = false,
                    QWidget *parent = nullptr);

    bool isAccent() const { return m_accent; }
    HoverHint *hint() const { return m_hint; }
    // The control fill under a non-accent button, else null.
    ControlFill *controlFill() const { return m_fill; }
    QColor iconColour() const;
    QRectF iconRect() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::circle(); }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class RoundIconFace;
    void paintFace(QPainter &painter, const QRectF &box) const;

    AppIcon m_icon;
    bool m_accent;
    QWidget *m_face;
    ControlFill *m_fill = nullptr;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel
