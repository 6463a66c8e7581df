#pragma once
// The toolbar's Add button and the drop-down it opens in the window's overlay, holding
// what the content builder gives (the add line). The button and the drop-down are one
// tap group: a press on the button toggles, a press outside both closes, as does
// Escape, but only while the drop-down is the window's top layer (a menu or a dialog
// opened from it keeps it open).
#include "app/ui/core/overlay.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

class PillButton;

class AddPopover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dropGap = 6;
    static constexpr int mostWidth = 620;
    static constexpr int sideRoom = 32;
    static constexpr int padding = 12;

    using ContentBuilder = std::function<QWidget *(QWidget *parent)>;

    // With `openAtOnce` the drop-down opens when the popover is first shown, then
    // `onOpened` runs.
    AddPopover(bool compact, ContentBuilder content, bool openAtOnce, std::function<void()> onOpened,
               QWidget *parent = nullptr);
    ~AddPopover() override;

    PillButton *button() const { return m_button; }
    bool isOpen() const { return m_drop && m_drop->isVisible(); }
    OverlayLayer *dropDown() const { return m_drop; }
    QWidget *content() const { return m_content; }
    void setOpen(bool open);
    void toggle() { setOpen(!isOpen()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeDropDown();
    bool dropDownOnTop() const;

    PillButton *m_button = nullptr;
    ContentBuilder m_build;
    bool m_openAtOnce = false;
    std::function<void()> m_onOpened;
    QPointer<OverlayLayer> m_drop;
    QPointer<QWidget> m_content;
};

} // namespace quorvel
