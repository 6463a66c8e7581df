#pragma once

#include "app/ai/chat/chat_answer.h"
#include "app/ai/chat/chat_round_request.h"
#include "app/core/controllers/chat_calls.h"
#include "app/core/db/chat_store.h"
#include "app/core/tasks/action_call_context.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace quorvel {

class CancelToken;

// The answer's limits.
inline constexpr int chatRoundsWithTools = 6;
inline constexpr int chatReadsPerRound = 5;
inline constexpr int chatStoreReadsPerAnswer = 10;
inline constexpr int chatReadTextLimit = 12000;

// The services an answer uses: the chat store, the tracked apps, the smart role's
// model, the actions and the paid modules a call would ask (a failure there is an
// OperationError).
struct AnswerServices
{
    ChatStore *store = nullptr;
    std::function<QCoro::Task<std::vector<TrackedApp>>()> listApps;
    std::function<QCoro::Task<AiJson>(AiRequest, std::shared_ptr<CancelToken>)> ask;
    std::function<QCoro::Task<nlohmann::ordered_json>(QString, nlohmann::ordered_json, ActionCallContext)> runAction;
    std::function<QStringList(QString, nlohmann::ordered_json)> paidModules;
};

// Answers the chat's last user message, unless an answer follows it already, and stores
// the answer, or the AI's failure as a failure message. A stop, or a chat deleted
// meanwhile, stores nothing.
QCoro::Task<void> answerChat(AnswerServices services, QString chatId, ChatMode mode,
                             std::shared_ptr<CancelToken> cancel, std::function<void(AnswerProgress)> progress);

// The refusal texts a read can get.
QString readOnlyInProposalsText();
QString noSuchReadText();
QString storeReadsUsedUpText();
QString paidModulesText(const QStringList &names);

} // namespace quorvel
