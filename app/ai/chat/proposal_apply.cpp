/*
 * Applies one stored proposal: reads its row, runs the action, and writes the outcome back to the
 * same row. An unknown action and an OperationError both end as a saved failed state, while an
 * unknown id gives nullopt and writes nothing.
 */
#include "app/ai/chat/proposal_apply.h"

#include "app/ai/actions/tool_catalog.h"
#include "app/ai/clients/ai_error.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"

namespace quorvel {

QCoro::Task<std::optional<ChatProposal>>
ApplyChatProposalUseCase::operator()(QString proposalId, ActionCallContext::Progress progress) const
{
    auto reading = store->proposalById(proposalId);
    std::optional<ChatProposal> proposal = co_await reading;
    if (!proposal)
        co_return std::nullopt;
    // Only these two states end the call early, with the row returned as stored. A failed proposal
    // goes on, so pressing Apply again retries it.
    if (proposal->state == EChatProposalState::applied || proposal->state == EChatProposalState::invalid)
        co_return proposal;
    if (!findTool(proposal->actionName)) {
        proposal->state = EChatProposalState::failed;
        proposal->error = aiText("chat.noSuchAction", {{QStringLiteral("action"), proposal->actionName}});
        proposal->result.reset();
    } else {
        ActionCallContext context;
        context.origin = EActionOrigin::chat;
        // The user's press is the whole consent: nothing stops it halfway.
        context.token = std::make_shared<CancelToken>();
        if (progress)
            context.progress = std::move(progress);
        std::optional<OperationError> refused;
        nlohmann::ordered_json answer;
        try {
            auto running = runAction(proposal->actionName, proposal->arguments, context);
            answer = co_await running;
        } catch (const OperationError &error) {
            refused = error;
        }
        // Each outcome clears the field of the other one, so a retry that succeeds does not keep
        // the old error, nor a failure an old result.
        if (refused) {
            proposal->state = EChatProposalState::failed;
            proposal->error = refused->message();
            proposal->result.reset();
        } else {
            proposal->state = EChatProposalState::applied;
            proposal->result = QString::fromStdString(answer.dump());
            proposal->error.reset();
        }
    }
    // Both branches meet here. An exception that is not an OperationError never gets this far, so
    // nothing is written for it.
    proposal->updatedAt = appClock().now();
    auto saving = store->updateChatProposal(*proposal);
    co_await saving;
    co_return proposal;
}

} // namespace quorvel
