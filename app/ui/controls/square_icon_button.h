#pragma once
// A square button with one icon and no fill: the icon is 0.52 of the side, the corners 0.3
// of it; hovering shows the hover colour. Without an action it is disabled: a muted icon
// (unless a colour is given) and no input.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_icons.h"

#include <optional>

namespace quorvel {

class HoverHint;

class SquareIconButton : public PressableControl
{
    Q_OBJECT
public:
    SquareIconButton(AppIcon icon, QString hint, std::function<void()> action, double side,
                     std::optional<QColor> colour = std::nullopt, QWidget *parent = nullptr);

    double side() const { return m_side; }
    HoverHint *hint() const { return m_hint; }
    AppIcon icon() const { return m_icon; }
    QColor iconColour() const;
    QRectF iconRect() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(0.3 * m_side); }
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    double m_side;
    std::optional<QColor> m_colour;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel
