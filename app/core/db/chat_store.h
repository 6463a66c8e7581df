#pragma once

#include "app/core/db/local_database.h"
#include "app/core/util/enums.h"

#include <QCoroTask>
#include <QObject>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quorvel {

// A message was written for a chat whose row is gone; nothing was written.
class ChatGone : public std::runtime_error
{
public:
    explicit ChatGone(const QString &chatId);
    QString chatId() const { return m_chatId; }

private:
    QString m_chatId;
};

struct Chat
{
    QString id;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const Chat &) const = default;
};

// One read the assistant made while answering.
struct ToolCall
{
    QString action;
    nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
    std::optional<QString> error;
    bool operator==(const ToolCall &) const = default;
};

struct ChatMode
{
    bool expert = false;
    bool tools = false;
    bool operator==(const ChatMode &) const = default;
};

struct ChatMessage
{
    QString id;
    QString chatId;
    qint64 position = 0;
    EChatRole role = EChatRole::user;
    QString content;
    nlohmann::ordered_json context = nlohmann::ordered_json::object(); // user messages
    std::vector<ToolCall> reads; // assistant messages
    std::optional<ChatMode> mode; // assistant messages
    QDateTime createdAt;
    bool operator==(const ChatMessage &) const = default;
};

struct ChatProposal
{
    QString id;
    QString chatId;
    QString messageId;
    qint64 position = 0;
    QString actionName;
    nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
    QString why;
    EChatProposalState state = EChatProposalState::proposed;
    std::optional<QString> result;
    std::optional<QString> error;
    QDateTime updatedAt;
    // Arguments compare by their JSON text, so key order counts.
    bool operator==(const ChatProposal &other) const;
};

// The payload column of a message, by role.
QString chatMessagePayload(EChatRole role, const nlohmann::ordered_json &context, const std::vector<ToolCall> &reads,
                           const ChatMode &mode);
ChatMessage chatMessageFromRow(const DBChatMessageItem &row);
ChatProposal chatProposalFromRow(const DBChatProposalItem &row);
DBChatProposalItem chatProposalToRow(const ChatProposal &proposal);

// The assistant's conversations; announces the id of every chat that changed.
class ChatStore : public QObject
{
    Q_OBJECT
public:
    explicit ChatStore(LocalDatabase &database, QObject *parent = nullptr);

    QCoro::Task<std::optional<Chat>> chatById(QString id);
    QCoro::Task<std::vector<ChatMessage>> messagesOf(QString chatId);
    QCoro::Task<std::vector<ChatProposal>> proposalsOf(QString chatId);
    QCoro::Task<std::optional<ChatProposal>> proposalById(QString id);
    // Newest change first.
    QCoro::Task<std::vector<Chat>> listChats();
    // One transaction: the new chat (when given), the message at the next position,
    // its proposals, the chat's time of change. None when the chat is gone.
    QCoro::Task<std::optional<qint64>> addChatMessage(QString chatId, DBChatMessageItemsCompanion message,
                                                      std::vector<DBChatProposalItem> proposals,
                                                      std::optional<Chat> newChat, QDateTime time);
    // Builds the message, adds it and announces the chat; fails when the chat is gone.
    QCoro::Task<ChatMessage> storeChatMessage(QString chatId, QString messageId, EChatRole role, QString content,
                                              nlohmann::ordered_json context, std::vector<ToolCall> reads,
                                              ChatMode mode, std::vector<ChatProposal> proposals,
                                              std::optional<Chat> newChat, QDateTime time);
    QCoro::Task<void> deleteChatRows(QString chatId);
    QCoro::Task<void> deleteChat(QString chatId);
    // Writes state, result, error and time of change only; announces its chat.
    QCoro::Task<void> updateChatProposal(ChatProposal proposal);

    // Runs inside the transaction of every added message, before the chat is looked up:
    // lets a test remove the chat between a caller's look-up and the write.
    void setBeforeAddHook(std::function<void(SqliteSession &)> hook) { m_beforeAdd = std::move(hook); }

signals:
    void changed(const QString &chatId);

private:
    void emitLater(const QString &chatId);
    LocalDatabase &m_database;
    std::function<void(SqliteSession &)> m_beforeAdd;
};

} // namespace quorvel
