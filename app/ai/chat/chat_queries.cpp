/*
 * Runs the reads and writes of stored chats as coroutines over one chat store, and folds the
 * store's change signals into batches of chat ids. Each use case carries just a pointer to the
 * store, so the store has to outlive the use cases and the tasks they start. Times and new ids are
 * made here and handed to the store with the record.
 */
#include "app/ai/chat/chat_queries.h"

#include "app/ai/chat/chat_title.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"

#include <QHash>
#include <QTimer>

namespace quorvel {

QCoro::Task<std::vector<Chat>> ListChatsUseCase::operator()() const
{
    auto listing = store->listChats();
    co_return co_await listing;
}

ChatChangeStream::ChatChangeStream(ChatStore &store, QObject *parent) : QObject(parent)
{
    connect(&store, &ChatStore::changed, this, &ChatChangeStream::collect);
}

void ChatChangeStream::collect(const QString &chatId)
{
    if (m_pending.contains(chatId))
        return;
    // The first id of a batch starts the timer; ids that come before it fires join the same list.
    // Changes of a, b and a again make one signal with [a, b].
    const bool first = m_pending.isEmpty();
    m_pending << chatId;
    if (!first)
        return;
    QTimer::singleShot(0, this, [this]() {
        // The list is emptied before the signal goes out, so a change made by a receiver starts a
        // new batch instead of being dropped as already pending.
        const QStringList ids = std::exchange(m_pending, {});
        emit chatsChanged(ids);
    });
}

QCoro::Task<std::optional<ChatWithMessages>> ChatWithMessagesUseCase::operator()(QString chatId) const
{
    auto finding = store->chatById(chatId);
    std::optional<Chat> chat = co_await finding;
    if (!chat)
        co_return std::nullopt;
    ChatWithMessages loaded{*chat, {}, {}};
    auto messages = store->messagesOf(chatId);
    loaded.messages = co_await messages;
    auto proposals = store->proposalsOf(chatId);
    loaded.proposals = co_await proposals;
    // A proposal names its message: the message's own id text, not a copy of it.
    QHash<QString, qsizetype> messageAt;
    messageAt.reserve(qsizetype(loaded.messages.size()));
    for (std::size_t i = 0; i < loaded.messages.size(); ++i)
        messageAt.insert(loaded.messages[i].id, qsizetype(i));
    // A proposal whose message is not among the loaded ones keeps its own id text.
    for (ChatProposal &proposal : loaded.proposals)
        if (const auto found = messageAt.constFind(proposal.messageId); found != messageAt.constEnd())
            proposal.messageId = loaded.messages[std::size_t(found.value())].id;
    co_return loaded;
}

QCoro::Task<ChatMessage> AddUserMessageUseCase::operator()(std::optional<QString> chatId, QString text,
                                                           nlohmann::ordered_json context) const
{
    const QString trimmed = text.trimmed();
    // One reading of the clock serves the new chat's two times and the message, so they agree
    // exactly.
    const QDateTime now = appClock().now();
    std::optional<Chat> found;
    if (chatId) {
        auto finding = store->chatById(*chatId);
        found = co_await finding;
    }
    std::optional<Chat> newChat;
    QString id;
    if (found) {
        id = found->id;
    } else {
        // An id that no chat has is not taken over: the new chat gets a fresh one.
        id = newUniqueId();
        newChat = Chat{id, chatTitleOf(trimmed), now, now};
    }
    auto storing = store->storeChatMessage(id, newUniqueId(), EChatRole::user, trimmed, std::move(context), {},
                                           ChatMode{true, true}, {}, newChat, now);
    co_return co_await storing;
}

QCoro::Task<std::optional<ChatProposal>> RejectChatProposalUseCase::operator()(QString proposalId) const
{
    auto finding = store->proposalById(proposalId);
    std::optional<ChatProposal> proposal = co_await finding;
    if (!proposal)
        co_return std::nullopt;
    // Returns before the state and the time are touched, so nothing is written and updatedAt
    // stays.
    if (proposal->state != EChatProposalState::proposed && proposal->state != EChatProposalState::failed)
        co_return proposal;
    proposal->state = EChatProposalState::rejected;
    proposal->updatedAt = appClock().now();
    auto saving = store->updateChatProposal(*proposal);
    co_await saving;
    co_return proposal;
}

QCoro::Task<void> DeleteChatUseCase::operator()(QString chatId) const
{
    auto deleting = store->deleteChat(chatId);
    co_await deleting;
}

ChatQueries chatQueriesOver(ChatStore &store)
{
    return ChatQueries{{&store}, {&store}, {&store}, {&store}, {&store}, {&store}};
}

} // namespace quorvel
