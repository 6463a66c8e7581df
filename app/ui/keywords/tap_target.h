#pragma once
// A small round tap target of the keyword rows: runs its action on a click released inside
// it, shows the hand only while it has an action, and knows when the pointer is over it.
// Without an action it is disabled and takes no click.
#include <QWidget>

#include <functional>

namespace quorvel {

class HoverHint;

class TapTarget : public QWidget
{
    Q_OBJECT
public:
    bool hasAction() const { return bool(m_action); }
    void setAction(std::function<void()> action);
    bool isHovered() const { return m_hovered; }
    HoverHint *hint() const { return m_hint; }
    void setHintText(const QString &text);
    // The keys held at the last click: an owner reads them inside its action.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

protected:
    TapTarget(QSize size, std::function<void()> action, QWidget *parent);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateInputForm();

    std::function<void()> m_action;
    HoverHint *m_hint = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
    Qt::KeyboardModifiers m_clickModifiers;
};

} // namespace quorvel
