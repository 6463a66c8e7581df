#pragma once

#include "app/core/controllers/chat_calls.h"
#include "app/core/db/chat_store.h"
#include "app/core/tasks/action_call_context.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace quorvel {

// Runs a proposed action for the user who pressed its Apply. The row is read again first,
// so a proposal applied elsewhere (or found invalid) is never run twice; an OperationError
// of the action makes it failed with its message; any other failure leaves it as it was
// and propagates.
struct ApplyChatProposalUseCase
{
    ChatStore *store = nullptr;
    std::function<QCoro::Task<nlohmann::ordered_json>(QString, nlohmann::ordered_json, ActionCallContext)> runAction;

    QCoro::Task<std::optional<ChatProposal>> operator()(QString proposalId, ActionCallContext::Progress progress) const;
};

} // namespace quorvel
