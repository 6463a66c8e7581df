#pragma once

#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/task_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// How an agent action is called: from where, with which stop, and where its progress goes.
struct ActionCallContext
{
    using Progress =
        std::function<void(std::optional<int> done, std::optional<int> total, std::optional<QString> step)>;

    EActionOrigin origin = EActionOrigin::agent;
    std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>();
    Progress progress = [](std::optional<int>, std::optional<int>, std::optional<QString>) {};
};

// The context of an action the chat calls: the chat's token, and progress shown to the
// chat as "3/10" when a count and a total are known, else as the step text (an empty
// one is not passed on).
ActionCallContext chatToolContext(std::shared_ptr<CancelToken> chatToken,
                                  std::function<void(const QString &)> chatProgress);

} // namespace quorvel
