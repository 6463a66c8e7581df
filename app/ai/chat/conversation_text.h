#pragma once

// The words a chat's request gives the model for what it cannot see: the window of a
// message, the conversation before the question, one message, a proposal's state.

#include "app/core/db/chat_store.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace quorvel {

// The most characters of earlier messages a request carries, newest first.
inline constexpr int conversationLimit = 12000;

// A message's stored screen context in words; "no app is open" without an app.
QString screenContextText(const nlohmann::ordered_json &context);
QString proposalStateText(const ChatProposal &proposal);
// Empty for a failure: failure notes never reach the model.
QString chatMessageText(const ChatMessage &message, const std::vector<ChatProposal> &proposals);
// The messages, oldest first, within the limit counted from the newest; a cut one starts
// with "[Earlier messages are left out.]". Empty when nothing is left to show.
QString conversationText(const std::vector<ChatMessage> &messages, const std::vector<ChatProposal> &proposals);

} // namespace quorvel
