#pragma once

// The assistant chat beside the workspace: the header to pick or start a chat, the feed
// of the open chat and the composer. Everything shown comes from the chat's controller.

#include "app/core/db/chat_store.h"
#include "app/ui/chat/chat_messages.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/overlay.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quorvel {

class ChatComposer;
class ChatController;
class ChatFeed;
class ChatText;
class SquareIconButton;

struct ChatPanelActions
{
    // Opens the settings at their AI section.
    std::function<void(QWidget *context)> openAiSettings;
    AnswerMarkdown::LinkOpener openLink;
};

// One chat in the switcher: its title in up to two lines, its unread dot, and its time,
// which gives way to a delete button while the pointer is over the row.
class ChatListRow : public PressableControl
{
    Q_OBJECT
public:
    ChatListRow(const Chat &chat, bool unread, const QString &time, std::function<void()> open,
                std::function<void()> remove, QWidget *parent = nullptr);
    SquareIconButton *deleteButton() const { return m_delete; }
    QWidget *timeLabel() const;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(8); }
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ChatText *m_time;
    SquareIconButton *m_delete;
};

// The switcher's menu over the window: a new chat, then the other chats by age.
class ChatPickerLayer : public OverlayLayer
{
    Q_OBJECT
public:
    ChatPickerLayer(QWidget *anchor, ChatController *chat, std::function<void(const Chat &)> confirmDelete);
    QWidget *menu() const { return m_menu; }
    QList<ChatListRow *> rows() const;
    void dismiss();

protected:
    void relayout() override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
    QWidget *m_menu;
};

class ChatHeader : public QWidget
{
    Q_OBJECT
public:
    explicit ChatHeader(ChatController *chat, QWidget *parent = nullptr);
    QWidget *pickerButton() const { return m_picker; }
    SquareIconButton *newChatButton() const { return m_newChat; }
    SquareIconButton *closeButton() const { return m_close; }
    QString shownTitle() const;
    bool showsUnreadDot() const;
    void togglePicker();

private:
    void refresh();
    ChatController *m_chat;
    QWidget *m_picker;
    ChatText *m_title;
    QWidget *m_dot;
    SquareIconButton *m_newChat;
    SquareIconButton *m_close;
    QPointer<ChatPickerLayer> m_layer;
};

class ChatPanel : public QWidget
{
    Q_OBJECT
public:
    ChatPanel(ChatController *chat, ChatPanelActions actions, QWidget *parent = nullptr);
    ChatHeader *header() const { return m_header; }
    ChatFeed *feed() const { return m_feed; }
    ChatComposer *composer() const { return m_composer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatHeader *m_header;
    ChatFeed *m_feed;
    ChatComposer *m_composer;
};

// Asks whether to delete the chat; only a consent deletes it.
QCoro::Task<void> confirmDeleteChat(QWidget *context, ChatController *chat, Chat summary);

} // namespace quorvel
