/*
 * Turns mouse, keyboard and accessibility input into one action callback, and keeps the hover,
 * press and focus state that derived controls paint from. The ways to trigger it meet in activate,
 * which runs the action only if there is one and the control is enabled. updateInputForm keeps
 * cursor and focus policy in step with that same condition and must run whenever the action or the
 * enabled state changes.
 */
#include "app/ui/controls/pressable_control.h"

#include "app/ui/core/focus_halo_border.h"
#include "app/ui/core/theme_scope.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {

class PressableAccessible : public QAccessibleWidget
{
public:
    explicit PressableAccessible(PressableControl *control) : QAccessibleWidget(control, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A control without an action is reported as disabled even while the widget is enabled.
        state.disabled = state.disabled || !control()->hasAction();
        return state;
    }

    QStringList actionNames() const override
    {
        return control()->hasAction() && control()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            control()->click();
    }

private:
    PressableControl *control() const { return static_cast<PressableControl *>(widget()); }
};

// Qt asks with the object's class name and then with those of its base classes, so a derived
// control without a factory of its own is matched by the base name here.
QAccessibleInterface *accessiblePressable(const QString &className, QObject *object)
{
    if (className == QLatin1String("quorvel::PressableControl") && object && object->isWidgetType())
        return new PressableAccessible(static_cast<PressableControl *>(object));
    return nullptr;
}

} // namespace

PressableControl::PressableControl(std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_action(std::move(action))
{
    // A static initialiser runs once, so the first control installs the factory and later ones do
    // not add it again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessiblePressable);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_Hover);
    updateInputForm();
}

void PressableControl::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    updateInputForm();
    update();
}

void PressableControl::updateInputForm()
{
    const bool live = hasAction() && isEnabled();
    setCursor(live ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(live ? Qt::StrongFocus : Qt::NoFocus);
    // Dropping the press here keeps a button released later from running the action, and focus
    // must not stay on a control that can no longer be used.
    if (!live) {
        m_pressed = false;
        if (hasFocus())
            clearFocus();
    }
}

QRectF PressableControl::boxRect() const
{
    return QRectF(rect()).adjusted(haloMargin, haloMargin, -haloMargin, -haloMargin);
}

// The hover colour is laid once for hover and a second time for a press, so a translucent colour
// shows stronger while pressed.
void PressableControl::paintHoverLayers(QPainter &painter, const QPainterPath &shape) const
{
    if (!isEnabled() || !hasAction() || !(isHovered() || isPressed()))
        return;
    painter.fillPath(shape, paletteHover(this));
    if (isPressed())
        painter.fillPath(shape, paletteHover(this));
}

void PressableControl::paintFocusHalo(QPainter &painter) const
{
    if (!showsFocusHalo())
        return;
    const QRectF box = boxRect();
    // The radius never exceeds half the height: a radius of 10 on a box 16 high becomes 8.
    const double radius = boxShape().isCircle() ? box.height() / 2 : std::min(boxShape().radius(), box.height() / 2);
    const FocusHaloBorder border({paletteStrongBorder(this).rgba(), 1, true}, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    border.paint(painter, box);
    painter.restore();
}

void PressableControl::click()
{
    activate();
}

void PressableControl::activate()
{
    if (hasAction() && isEnabled())
        m_action();
}

void PressableControl::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
}

void PressableControl::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

void PressableControl::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void PressableControl::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PressableControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hasAction()) {
        setPressed(true);
        event->accept();
        return;
    }
    // A press with another button, or without an action, gets QWidget's handling, which lets it go
    // on to the parent.
    QWidget::mousePressEvent(event);
}

void PressableControl::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging off the control while pressed takes the press back, as a stock button does.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
    QWidget::mouseMoveEvent(event);
}

void PressableControl::mouseReleaseEvent(QMouseEvent *event)
{
    // A release whose press was taken back or never began here does not trigger anything.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The press ends before the action runs, so the action finds the control no longer pressed.
    setPressed(false);
    if (rect().contains(event->position().toPoint()))
        activate();
    event->accept();
}

void PressableControl::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Repeats of a held key are left out, so holding it runs the action once.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat() &&
        hasAction()) {
        m_haloShown = true;
        activate();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PressableControl::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus gained by keyboard shows the halo; focus from a mouse click does not.
    m_haloShown = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void PressableControl::focusOutEvent(QFocusEvent *event)
{
    m_haloShown = false;
    update();
    QWidget::focusOutEvent(event);
}

void PressableControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        updateInputForm();
    QWidget::changeEvent(event);
}

} // namespace quorvel
