#pragma once

#include "app/core/controllers/chat_calls.h"
#include "app/core/db/chat_store.h"
#include "app/core/settings/app_settings.h"

#include <QString>

#include <map>
#include <vector>
#include <optional>

namespace quorvel {

class PreferencesAccess;

// The modes are kept per model in "chatModes": a JSON object keyed by the Smart role's
// connection id, "/" and its model, each value {"expert": …, "tools": …}.
using ChatModes = std::map<QString, ChatMode>;

QString chatModesKey(const AiRoleChoice &choice);
// Empty when unset; a text that is not an object of such objects is a std::runtime_error.
ChatModes readChatModes(const PreferencesAccess &preferences);
void writeChatModes(PreferencesAccess &preferences, const ChatModes &modes);
// Writes one model's mode, keeping the others.
void storeChatMode(PreferencesAccess &preferences, const QString &key, const ChatMode &mode);

// Both on without a Smart choice; else the stored mode of its model; else both off for a
// model on this computer (small local models lose their way in the long instructions)
// and both on for the others.
ChatMode chatModeForSmartRole(const AppSettings &settings, const ChatModes &modes);

// What each switch adds to the instructions for these apps, in tokens of 4 characters.
ModeCost estimateModeCost(const std::vector<TrackedApp> &apps);

} // namespace quorvel
