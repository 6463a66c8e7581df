#pragma once

// The background of every popup menu: frosted glass tinted with the overlay surface, blur 6,
// the popover shadows, radius 14 in the glass look and 10 otherwise, a one-pixel border;
// the entries inset by 5, and inside it the hover colour is the selected fill.

#include <QWidget>

namespace quorvel {

class FrostedGlass;

class MenuSurface : public QWidget
{
    Q_OBJECT

public:
    explicit MenuSurface(QWidget *child, QWidget *parent = nullptr);

    FrostedGlass *glass() const { return m_glass; }
    QWidget *child() const { return m_child; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void takeLook();

    QWidget *m_child;
    QWidget *m_inset;
    FrostedGlass *m_glass;
    bool m_taking = false;
};

} // namespace quorvel
