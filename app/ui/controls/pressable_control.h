#pragma once
// What every clickable control of the app shares: an optional action run by a click, Space
// or Enter; hover and pressed states; keyboard focus, with a focus halo around the control's
// box while the focus came from the keyboard (a click or the window's first focus shows
// none); the click cursor only with an action. Assistive tools see a button named by the
// accessible name. The box lies inside a margin left free for the
// halo. A disabled control, or one without an action, takes no input.
#include "app/ui/core/surface_shape.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class PressableControl : public QWidget
{
    Q_OBJECT
public:
    // Room around the box for the focus halo.
    static constexpr int haloMargin = 3;

    bool hasAction() const { return bool(m_action); }
    // Runs the action as a click would; nothing when disabled or without one.
    void click();
    void setAction(std::function<void()> action);
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // The control has focus that the keyboard gave or used.
    bool showsFocusHalo() const { return m_haloShown && hasFocus(); }
    // The control's box: the widget less the halo margin.
    QRectF boxRect() const;

protected:
    explicit PressableControl(std::function<void()> action, QWidget *parent = nullptr);

    // The box's outline; the halo follows it.
    virtual SurfaceShape boxShape() const { return SurfaceShape::pill(); }
    // The halo in the strong border colour around the box, while the control has focus.
    void paintFocusHalo(QPainter &painter) const;
    // While the control answers input: the hover colour over the shape once when hovered,
    // twice when pressed, so each state shows.
    void paintHoverLayers(QPainter &painter, const QPainterPath &shape) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void activate();
    void setPressed(bool pressed);
    void setHovered(bool hovered);
    void updateInputForm();

    std::function<void()> m_action;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_haloShown = false;
};

} // namespace quorvel
