#pragma once

#include "app/core/db/chat_store.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

// The stored answer of an applied proposal as a JSON object; none without one, for text
// that is not JSON, or JSON of another kind.
std::optional<nlohmann::ordered_json> chatProposalResultMap(const ChatProposal &proposal);
// One line of what the applied action did ("3 added", "file …", a task's text, "done").
QString chatProposalOutcome(const ChatProposal &proposal, const texts::Translations &texts);
// The ids of the tasks the answer names, in its order.
QStringList chatProposalTaskIds(const ChatProposal &proposal);

} // namespace quorvel
