#pragma once

#include "app/ai/clients/ai_request.h"

namespace quorvel {

struct AiHttpFailure;

// The system text followed by the instruction that carries the schema.
QString withJsonSchemaInstruction(const AiRequest &request);
// The next weaker mode; text stays text.
AiJsonMode lowerJsonMode(AiJsonMode mode);
// Whether a 400/422 complains about the JSON setting (not about reasoning).
bool refusesStructuredOutput(const AiHttpFailure &failure);
// The model's reply text as one JSON object, or AiError badAnswer.
AiJson parseAiJsonReply(const QString &text, const QString &name, bool cut = false);
// What parseAiJsonReply gives for a reply text that is, as it came (a JSON string), one JSON
// object without a think block; none for any other text, which parseAiJsonReply reads.
// Replies run to megabytes: this one is read without turning it into UTF-16 and back.
std::optional<AiJson> plainJsonReply(const AiJson &text);

} // namespace quorvel
