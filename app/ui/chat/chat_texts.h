#pragma once

// The chat's short lines: what an action is called, its arguments in words, what a read
// or a running answer does, what the AI sees of the window, and the note of an answer
// made without part of its help. The app names come from the tracked apps given.

#include "app/core/controllers/chat_calls.h"
#include "app/core/records/domain_records.h"
#include "app/core/records/screen_context.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

using ChatApps = QHash<QString, TrackedApp>;

// The action's title; the name itself when the table has none.
QString agentToolTitle(const QString &action, const texts::Translations &texts);
// One argument's value in words: apps by name, markets by country, stores and charts by
// label, lists and maps item by item.
QString describeActionArgument(const QString &key, const nlohmann::ordered_json &value, const ChatApps &apps,
                               const texts::Translations &texts);
// The title and the values of the arguments that say where the action acts, " · " between.
QString proposalSummaryLine(const QString &action, const nlohmann::ordered_json &arguments, const ChatApps &apps,
                            const texts::Translations &texts);

struct ChatReadLine
{
    QString text;
    bool failed = false;
};

ChatReadLine chatReadLine(const ToolCall &read, const ChatApps &apps, const texts::Translations &texts);
QString answerProgressText(const std::optional<AnswerProgress> &progress, const ChatApps &apps,
                           const texts::Translations &texts);
QString screenContextLine(const ScreenContext &context, const texts::Translations &texts);
// The context a user message was stored with, read back for its line.
ScreenContext screenContextFromJson(const nlohmann::ordered_json &json);
QString workspaceSectionLabel(const QString &section, bool idea, const texts::Translations &texts);
// None with both switches on.
std::optional<QString> chatModeNote(const ChatMode &mode, const texts::Translations &texts);

} // namespace quorvel
