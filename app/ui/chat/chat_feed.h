#pragma once

#include "app/ui/chat/chat_messages.h"
#include "app/ui/core/value_builder.h"

#include <QScrollArea>

namespace quorvel {

class ChatController;

// The open chat's messages, newest at the bottom: the welcome of an empty chat, one item
// per message kept by its id, then the running answer's row or the row of a question left
// without an answer. It stays scrolled to the bottom unless the user scrolled up. A long chat
// shows its newest items first; scrolling to the top, or the wheel up at the top, brings
// the earlier ones in pages.
class ChatFeed : public QScrollArea
{
    Q_OBJECT
public:
    ChatFeed(ChatController *chat, ChatFeedActions actions, QWidget *parent = nullptr);

    // Enough to fill the panel's height with short messages: only what is near the view
    // is laid out, and each message is a widget.
    static constexpr int pageSize = 20;

    ValueBuilder *list() const { return m_list; }
    bool followsBottom() const { return m_followBottom; }
    // How many of the newest messages are laid out.
    int shownMessages() const { return m_shown; }
    void showEarlier();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void buildFeed(BuildScope &scope);

    ChatController *m_chat;
    ChatFeedActions m_actions;
    ValueBuilder *m_list;
    bool m_followBottom = true;
    int m_shown = pageSize;
    std::optional<QString> m_chatShown;
    std::optional<int> m_keepFromBottom;
};

} // namespace quorvel
