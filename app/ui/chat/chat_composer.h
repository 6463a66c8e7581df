#pragma once

#include "app/ui/core/value_builder.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class ChatContextChip;
class ChatController;
class ChatModeSwitch;
class ComposerField;
class RoundIconButton;

// The box the user writes in: the field over a row of the context chip, the two mode
// switches and the send or stop button. A border in the strong colour shows the focus.
class ComposerBox : public QWidget
{
    Q_OBJECT
public:
    explicit ComposerBox(ChatController *chat, QWidget *parent = nullptr);

    // Takes the controller's values again.
    void refresh();
    // Sends the field's text when it can go: the field empties, the focus stays in it.
    void send();

    ComposerField *field() const { return m_field; }
    ChatContextChip *chip() const { return m_chip; }
    ChatModeSwitch *expertSwitch() const { return m_expert; }
    ChatModeSwitch *toolsSwitch() const { return m_tools; }
    RoundIconButton *sendButton() const { return m_send; }
    RoundIconButton *stopButton() const { return m_stop; }
    bool showsFocusBorder() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString modeTip(bool expert) const;

    ChatController *m_chat;
    ComposerField *m_field;
    ChatContextChip *m_chip;
    ChatModeSwitch *m_expert;
    ChatModeSwitch *m_tools;
    RoundIconButton *m_send;
    RoundIconButton *m_stop;
};

// The composer, or the notice of why the chat cannot ask in its place.
class ChatComposer : public SharedValueListBuilder
{
    Q_OBJECT
public:
    ChatComposer(ChatController *chat, std::function<void()> openAiSettings, QWidget *parent = nullptr);
    // Null while the notice shows.
    ComposerBox *box() const;

private:
    void buildComposer(BuildScope &scope);
    ChatController *m_chat;
    std::function<void()> m_openAiSettings;
};

} // namespace quorvel
