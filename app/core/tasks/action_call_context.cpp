/*
 * Builds the context under which the chat calls an action, folding the action's count, total and
 * step into one progress text.
 */
#include "app/core/tasks/action_call_context.h"

namespace quorvel {

ActionCallContext chatToolContext(std::shared_ptr<CancelToken> chatToken,
                                  std::function<void(const QString &)> chatProgress)
{
    ActionCallContext context;
    context.origin = EActionOrigin::chat;
    context.token = std::move(chatToken);
    context.progress = [chatProgress = std::move(chatProgress)](std::optional<int> done, std::optional<int> total,
                                                                std::optional<QString> step) {
        // A total of 0 falls through to the step text; when neither is usable, the chat hears
        // nothing.
        if (done && total && *total > 0)
            chatProgress(QString::number(*done) + QLatin1Char('/') + QString::number(*total));
        else if (step && !step->isEmpty())
            chatProgress(*step);
    };
    return context;
}

} // namespace quorvel
