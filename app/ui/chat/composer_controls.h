#pragma once

// The controls of the chat's composer: the notice shown instead of it when the chat cannot
// ask the model, the chip of what the AI sees, and the switches of the chat's modes.

#include "app/core/controllers/chat_calls.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class ChatText;
class HoverHint;
class IconMark;
class PillButton;

// Says why the chat cannot ask (the AI off, no model, no key) with a way to the settings.
class ChatNotReadyNotice : public QWidget
{
    Q_OBJECT
public:
    ChatNotReadyNotice(const ChatReadiness &readiness, std::function<void()> openSettings, QWidget *parent = nullptr);
    QString title() const;
    QString note() const;
    PillButton *settingsButton() const { return m_button; }

private:
    ChatText *m_title;
    ChatText *m_note;
    PillButton *m_button;
};

class ChatContextChip : public QWidget
{
    Q_OBJECT
public:
    explicit ChatContextChip(QWidget *parent = nullptr);
    void setContext(const QString &label, bool withData);
    QString label() const;
    bool withData() const { return m_withData; }
    AppIcon eye() const;
    HoverHint *hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconMark *m_eye;
    ChatText *m_label;
    HoverHint *m_hint;
    bool m_withData = true;
};

class ChatModeSwitch : public PressableControl
{
    Q_OBJECT
public:
    static constexpr int side = 26;

    ChatModeSwitch(AppIcon icon, std::function<void()> onTap, QWidget *parent = nullptr);
    void setState(bool on, const QString &tooltip);
    bool isOn() const { return m_on; }
    HoverHint *hint() const { return m_hint; }
    QColor iconColour() const;
    QRgb currentFill() const { return m_fill.current(); }
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(7); }
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    bool m_on = false;
    bool m_started = false;
    AnimatedColour m_fill;
    HoverHint *m_hint;
};

} // namespace quorvel
