#pragma once

#include "app/ai/clients/ai_request.h"
#include "app/core/db/chat_store.h"
#include "app/core/records/domain_records.h"

#include <optional>
#include <vector>

namespace quorvel {

// What one read gave: the text the model sees (empty for a refusal) and its record.
struct ReadResult
{
    QString text;
    ToolCall call;
};

// Everything one round's request is made of.
struct ChatRoundInput
{
    ChatMode mode;
    std::vector<TrackedApp> apps; // read once per answer, as the sidebar orders them
    std::optional<QString> appsText; // the apps_list result, with tools on
    std::vector<ChatMessage> earlier; // the messages before the question
    std::vector<ChatProposal> proposals; // all of the chat's
    ChatMessage question;
    std::vector<ReadResult> reads; // done so far in this answer
    QStringList problems; // of the last round's proposals
    bool lastRound = false;
};

// The JSON schema the answer follows: reply, with tools on also reads and proposals,
// whose arguments travel as a text holding a JSON object.
AiJson chatAnswerSchema(const ChatMode &mode);

// The shape an answer is checked against before it is read: the schema sent, save that
// an entry's arguments may also come as the JSON object itself, as models without the
// schema's strict mode write them.
AiJson chatAnswerShape(const ChatMode &mode);

// The request of one round for the smart role.
AiRequest chatRoundRequest(const ChatRoundInput &input);

} // namespace quorvel
