#pragma once
// The text form of an action's answer for a person at a terminal.
#include <nlohmann/json.hpp>

#include <QString>

namespace quorvel {

// Lines joined by line feeds, none at the end; an empty list gives the empty text.
QString renderAnswer(const nlohmann::ordered_json &answer);

// The answer as JSON indented by two spaces, for --json.
QString answerJsonText(const nlohmann::ordered_json &answer);

} // namespace quorvel
