/*
 * Keeps chats, their messages and the action proposals made in them, and converts between rows and
 * records. JSON that does not parse or has the wrong shape surfaces as RowReadError. A new message
 * goes from storeChatMessage, which builds the payload, to addChatMessage, which checks the chat,
 * numbers the message and writes everything in one transaction. Storing, deleting and updating end
 * with a queued `changed` signal; addChatMessage and deleteChatRows send none themselves.
 */
#include "app/core/db/chat_store.h"

#include "platform/json/bounded_json.h"

#include "app/core/records/field_value.h"

#include <QCoroFuture>
#include <QSet>

namespace quorvel {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}
// Throws a JSON type error for anything but a string; chatMessageFromRow catches it and reports a
// RowReadError.
QString qtext(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

nlohmann::ordered_json parsePayload(const QString &text)
{
    try {
        return parseStoredJson(text);
    } catch (const BoundedJsonError &error) {
        throw RowReadError(std::string("Unreadable JSON in a chat row: ") + error.what());
    }
}

Chat chatOfRow(const DBChatItem &row)
{
    return Chat{row.id, row.title, row.createdAt, row.updatedAt};
}

} // namespace

ChatGone::ChatGone(const QString &chatId)
    : std::runtime_error(("The chat " + chatId + " is gone").toStdString())
    , m_chatId(chatId)
{}

// Arguments are compared as dumped text, so key order counts and 1 differs from 1.0.
bool ChatProposal::operator==(const ChatProposal &other) const
{
    return id == other.id && chatId == other.chatId && messageId == other.messageId && position == other.position &&
        actionName == other.actionName && arguments.dump() == other.arguments.dump() && why == other.why &&
        state == other.state && result == other.result && error == other.error && updatedAt == other.updatedAt;
}

// The payload's shape depends on the role: a user's message holds the context itself, an
// assistant's holds "reads" and "mode", another role an empty object. It is an object in every
// case, as chatMessageFromRow demands; a context that is not one is stored as {}.
QString chatMessagePayload(EChatRole role, const nlohmann::ordered_json &context, const std::vector<ToolCall> &reads,
                           const ChatMode &mode)
{
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    if (role == EChatRole::user) {
        if (context.is_object())
            payload = context;
    } else if (role == EChatRole::assistant) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto &read : reads) {
            nlohmann::ordered_json item = {{"action", utf8(read.action)}, {"arguments", read.arguments}};
            if (read.error)
                item["error"] = utf8(*read.error);
            list.push_back(item);
        }
        payload["reads"] = list;
        payload["mode"] = {{"expert", mode.expert}, {"tools", mode.tools}};
    }
    return QString::fromStdString(payload.dump());
}

ChatMessage chatMessageFromRow(const DBChatMessageItem &row)
{
    ChatMessage message;
    message.id = row.id;
    message.chatId = row.chatId;
    message.position = row.position;
    message.role = enumFromName<EChatRole>(row.role);
    message.content = row.content;
    message.createdAt = row.createdAt;
    const auto payload = parsePayload(row.payload);
    if (!payload.is_object())
        throw RowReadError("The payload of a chat message is not a JSON object");
    if (message.role == EChatRole::user) {
        message.context = payload;
    } else if (message.role == EChatRole::assistant) {
        try {
            // A payload without "reads" gives an empty list and a read without "arguments" an
            // empty object, but "action" must be there: at() throws when it is missing.
            for (const auto &read : payload.value("reads", nlohmann::ordered_json::array())) {
                ToolCall call;
                call.action = qtext(read.at("action"));
                call.arguments = read.value("arguments", nlohmann::ordered_json::object());
                if (read.contains("error") && !read["error"].is_null())
                    call.error = qtext(read["error"]);
                message.reads.push_back(call);
            }
            // Without "mode" the message keeps its default; a flag missing inside it reads as
            // false.
            if (payload.contains("mode"))
                message.mode = ChatMode{payload["mode"].value("expert", false), payload["mode"].value("tools", false)};
        } catch (const nlohmann::json::exception &error) {
            throw RowReadError(std::string("A chat message's reads do not read: ") + error.what());
        }
    }
    return message;
}

ChatProposal chatProposalFromRow(const DBChatProposalItem &row)
{
    ChatProposal proposal;
    proposal.id = row.id;
    proposal.chatId = row.chatId;
    proposal.messageId = row.messageId;
    proposal.position = row.position;
    proposal.actionName = row.actionName;
    proposal.arguments = parsePayload(row.arguments);
    if (!proposal.arguments.is_object())
        throw RowReadError("The arguments of a chat proposal are not a JSON object");
    proposal.why = row.why;
    proposal.state = enumFromName<EChatProposalState>(row.state);
    proposal.result = row.result;
    proposal.error = row.error;
    proposal.updatedAt = row.updatedAt;
    return proposal;
}

DBChatProposalItem chatProposalToRow(const ChatProposal &p)
{
    // Filled by position, so the order has to match the fields of DBChatProposalItem; two texts
    // swapped would still compile.
    return DBChatProposalItem{
        p.id,  p.chatId,          p.messageId, p.position, p.actionName, QString::fromStdString(p.arguments.dump()),
        p.why, enumName(p.state), p.result,    p.error,    p.updatedAt};
}

ChatStore::ChatStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

// Queued, so listeners run from the event loop after the writer has gone on. The store is the
// context object: if it is destroyed first, Qt drops the call.
void ChatStore::emitLater(const QString &chatId)
{
    QMetaObject::invokeMethod(
        this, [this, chatId]() { emit changed(chatId); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<Chat>> ChatStore::chatById(QString id)
{
    auto pending = m_database.run([id](SqliteSession &s) -> std::optional<Chat> {
        auto row = s.selectOne<DBChatItem>(columnEquals(QStringLiteral("id"), id));
        if (!row)
            return std::nullopt;
        return chatOfRow(*row);
    });
    co_return co_await pending;
}

QCoro::Task<std::vector<ChatMessage>> ChatStore::messagesOf(QString chatId)
{
    auto pending = m_database.run([chatId](SqliteSession &s) {
        const auto rows = s.selectRows<DBChatMessageItem>(columnEquals(QStringLiteral("chat_id"), chatId),
                                                          QStringLiteral("\"position\" ASC"));
        std::vector<ChatMessage> messages;
        messages.reserve(rows.size());
        for (const auto &row : rows) {
            messages.push_back(convertStoredRow(row, chatMessageFromRow));
            // Every row names the chat asked for: one shared text instead of a copy per row.
            messages.back().chatId = chatId;
        }
        return messages;
    });
    co_return co_await pending;
}

QCoro::Task<std::vector<ChatProposal>> ChatStore::proposalsOf(QString chatId)
{
    auto pending = m_database.run([chatId](SqliteSession &s) {
        const auto rows = s.selectRows<DBChatProposalItem>(columnEquals(QStringLiteral("chat_id"), chatId),
                                                           QStringLiteral("\"position\" ASC"));
        std::vector<ChatProposal> proposals;
        proposals.reserve(rows.size());
        // The chat's id and the few action names are held once for all the chat's proposals.
        QSet<QString> actionNames;
        for (const auto &row : rows) {
            ChatProposal proposal = convertStoredRow(row, chatProposalFromRow);
            proposal.chatId = chatId;
            // insert() returns the element already held when an equal name is in the set, so 40
            // proposals with 3 action names keep 3 texts.
            proposal.actionName = *actionNames.insert(proposal.actionName);
            proposals.push_back(std::move(proposal));
        }
        return proposals;
    });
    co_return co_await pending;
}

QCoro::Task<std::optional<ChatProposal>> ChatStore::proposalById(QString id)
{
    auto pending = m_database.run([id](SqliteSession &s) -> std::optional<ChatProposal> {
        auto row = s.selectOne<DBChatProposalItem>(columnEquals(QStringLiteral("id"), id));
        if (!row)
            return std::nullopt;
        return convertStoredRow(*row, chatProposalFromRow);
    });
    co_return co_await pending;
}

QCoro::Task<std::vector<Chat>> ChatStore::listChats()
{
    auto pending = m_database.run([](SqliteSession &s) {
        std::vector<Chat> chats;
        for (const auto &row : s.selectRows<DBChatItem>({}, QStringLiteral("\"updated_at\" DESC, \"created_at\" DESC")))
            chats.push_back(chatOfRow(row));
        return chats;
    });
    co_return co_await pending;
}

QCoro::Task<std::optional<qint64>> ChatStore::addChatMessage(QString chatId, DBChatMessageItemsCompanion message,
                                                             std::vector<DBChatProposalItem> proposals,
                                                             std::optional<Chat> newChat, QDateTime time)
{
    // The parameters and the hook are copied into the job, so it does not reach into the store
    // from the database thread.
    auto pending = m_database.run([=, beforeAdd = m_beforeAdd](SqliteSession &s) {
        return s.transaction([&]() -> std::optional<qint64> {
            // Runs inside the transaction and ahead of the check, so the check sees what it
            // changed, and a throw from it stops the add.
            if (beforeAdd)
                beforeAdd(s);
            // A new chat is inserted with its first message, so neither is stored without the
            // other. The message goes under chatId, so that must equal newChat->id. For an
            // existing chat the lookup finds out whether it was deleted meanwhile; the empty
            // result leaves before a message is written.
            if (newChat) {
                s.insertRow(DBChatItem{newChat->id, newChat->title, newChat->createdAt, newChat->updatedAt});
            } else if (!s.selectOne<DBChatItem>(columnEquals(QStringLiteral("id"), chatId))) {
                return std::nullopt;
            }
            const auto last = s.query(QStringLiteral("SELECT MAX(\"position\") FROM \"d_b_chat_message_items\" "
                                                     "WHERE \"chat_id\" = ?"),
                                      {chatId});
            // MAX over no rows yields one row holding null, so the first message gets 1; after a
            // highest position of 4 the next gets 5. Reading and inserting share the transaction,
            // so the number still holds when it is used.
            qint64 position = 0;
            if (!last.rows.empty())
                if (auto v = std::get_if<qint64>(&last.rows[0][0]))
                    position = *v;
            ++position;
            // storeChatMessage leaves chat id and position unset, since the position is known only
            // here.
            s.insertCompanion(withChatAndPosition(message, chatId, position));
            for (const auto &proposal : proposals)
                s.insertRow(proposal);
            // Only updatedAt is set, so the title stays; the new time moves the chat up in
            // listChats. It also replaces the updatedAt a new chat came with.
            DBChatItemsCompanion touched;
            touched.set<&DBChatItem::updatedAt>(time);
            s.updateRows(touched, columnEquals(QStringLiteral("id"), chatId));
            return position;
        });
    });
    co_return co_await pending;
}

QCoro::Task<ChatMessage> ChatStore::storeChatMessage(QString chatId, QString messageId, EChatRole role, QString content,
                                                     nlohmann::ordered_json context, std::vector<ToolCall> reads,
                                                     ChatMode mode, std::vector<ChatProposal> proposals,
                                                     std::optional<Chat> newChat, QDateTime time)
{
    const QString payload = chatMessagePayload(role, context, reads, mode);
    DBChatMessageItemsCompanion message;
    message.set<&DBChatMessageItem::id>(messageId)
        .set<&DBChatMessageItem::role>(enumName(role))
        .set<&DBChatMessageItem::content>(content)
        .set<&DBChatMessageItem::payload>(payload)
        .set<&DBChatMessageItem::createdAt>(time);
    // Proposals are written as they come: their chatId, messageId and position have to be filled
    // in by the caller.
    std::vector<DBChatProposalItem> rows;
    for (const auto &proposal : proposals)
        rows.push_back(chatProposalToRow(proposal));
    auto adding = addChatMessage(chatId, message, rows, newChat, time);
    const auto position = co_await adding;
    // Thrown before emitLater, so a chat that is gone sends no signal.
    if (!position)
        throw ChatGone(chatId);
    emitLater(chatId);
    // Goes through the same conversion as messagesOf, without reading the row back.
    co_return chatMessageFromRow(
        DBChatMessageItem{messageId, chatId, *position, enumName(role), content, payload, time});
}

QCoro::Task<void> ChatStore::deleteChatRows(QString chatId)
{
    // Proposals and messages go before their chat, and the transaction keeps a failure halfway
    // from leaving part of them. An unknown id deletes nothing.
    auto pending = m_database.run([chatId](SqliteSession &s) {
        s.transaction([&] {
            s.deleteRows(chatProposalsTableSchema(), columnEquals(QStringLiteral("chat_id"), chatId));
            s.deleteRows(chatMessagesTableSchema(), columnEquals(QStringLiteral("chat_id"), chatId));
            s.deleteRows(chatsTableSchema(), columnEquals(QStringLiteral("id"), chatId));
        });
    });
    co_await pending;
}

QCoro::Task<void> ChatStore::deleteChat(QString chatId)
{
    auto deleting = deleteChatRows(chatId);
    co_await deleting;
    emitLater(chatId);
}

QCoro::Task<void> ChatStore::updateChatProposal(ChatProposal proposal)
{
    // Names four columns only; arguments, why and the ids stay as stored, whatever the given
    // proposal holds.
    DBChatProposalItemsCompanion change;
    change.set<&DBChatProposalItem::state>(enumName(proposal.state))
        .set<&DBChatProposalItem::result>(proposal.result)
        .set<&DBChatProposalItem::error>(proposal.error)
        .set<&DBChatProposalItem::updatedAt>(proposal.updatedAt);
    auto pending = m_database.run([change, id = proposal.id](SqliteSession &s) {
        return s.updateRows(change, columnEquals(QStringLiteral("id"), id));
    });
    co_await pending;
    emitLater(proposal.chatId);
}

} // namespace quorvel
