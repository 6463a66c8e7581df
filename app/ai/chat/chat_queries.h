#pragma once

#include "app/core/controllers/chat_calls.h"
#include "app/core/db/chat_store.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quorvel {

// Newest change first, then newest creation.
struct ListChatsUseCase
{
    ChatStore *store = nullptr;
    QCoro::Task<std::vector<Chat>> operator()() const;
};

// The chat store's changes, each chat id once per turn of the event loop: five writes
// in one turn make one announcement, after their commits.
class ChatChangeStream : public QObject
{
    Q_OBJECT
public:
    explicit ChatChangeStream(ChatStore &store, QObject *parent = nullptr);

signals:
    void chatsChanged(const QStringList &chatIds);

private:
    void collect(const QString &chatId);
    QStringList m_pending;
};

struct ChatChangeStreamUseCase
{
    ChatStore *store = nullptr;
    std::unique_ptr<ChatChangeStream> operator()() const { return std::make_unique<ChatChangeStream>(*store); }
};

// None when the chat does not exist.
struct ChatWithMessagesUseCase
{
    ChatStore *store = nullptr;
    QCoro::Task<std::optional<ChatWithMessages>> operator()(QString chatId) const;
};

// Stores the user's text, trimmed, in the chat of the id; with no id, or an id no chat
// has any more, in a new chat titled from the text. Raises ChatGone when the chat goes
// between the look-up and the write.
struct AddUserMessageUseCase
{
    ChatStore *store = nullptr;
    QCoro::Task<ChatMessage> operator()(std::optional<QString> chatId, QString text,
                                        nlohmann::ordered_json context) const;
};

// A proposed or failed proposal becomes rejected (and may still be applied later); any
// other state, or no proposal of the id, changes nothing. Gives the stored record.
struct RejectChatProposalUseCase
{
    ChatStore *store = nullptr;
    QCoro::Task<std::optional<ChatProposal>> operator()(QString proposalId) const;
};

// Removes the chat with its messages and proposals, and announces it.
struct DeleteChatUseCase
{
    ChatStore *store = nullptr;
    QCoro::Task<void> operator()(QString chatId) const;
};

// What the chat's screens and controller ask of the stored chats.
struct ChatQueries
{
    ListChatsUseCase listChats;
    ChatChangeStreamUseCase changes;
    ChatWithMessagesUseCase chatWithMessages;
    AddUserMessageUseCase addUserMessage;
    RejectChatProposalUseCase rejectChatProposal;
    DeleteChatUseCase deleteChat;
};

ChatQueries chatQueriesOver(ChatStore &store);

} // namespace quorvel
