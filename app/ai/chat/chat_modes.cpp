/*
 * Keeps the chat modes, one per connection and model, as a single JSON object in the preferences,
 * and works out the mode for the smart role and the extra prompt size each mode brings. Reading is
 * strict: one malformed entry makes the whole read throw.
 */
#include "app/ai/chat/chat_modes.h"

#include "app/ai/chat/chat_system_text.h"
#include "app/ai/clients/ai_services.h"
#include "app/core/prefs/preferences_access.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel {

namespace {

const QString chatModesPreference = QStringLiteral("chatModes");

} // namespace

// Connection c1 with model m2 gives "c1/m2", so two models on one connection keep separate modes.
QString chatModesKey(const AiRoleChoice &choice)
{
    return choice.connectionId + QLatin1Char('/') + choice.model;
}

ChatModes readChatModes(const PreferencesAccess &preferences)
{
    ChatModes modes;
    const std::optional<QString> text = preferences.textValue(chatModesPreference);
    if (!text)
        return modes;
    // With exceptions turned off, a parse failure gives a discarded value, reported below together
    // with JSON that is not an object.
    const auto json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw std::runtime_error("The stored chat modes do not read: not a JSON object");
    for (const auto &[key, value] : json.items()) {
        // The contains checks must come first, because operator[] on a const JSON value requires
        // the key to exist.
        const bool readable = value.is_object() && value.contains("expert") && value["expert"].is_boolean() &&
            value.contains("tools") && value["tools"].is_boolean();
        if (!readable)
            throw std::runtime_error("The stored chat modes do not read: the mode of " + key + " is not one");
        modes[QString::fromStdString(key)] = ChatMode{value["expert"].get<bool>(), value["tools"].get<bool>()};
    }
    return modes;
}

void writeChatModes(PreferencesAccess &preferences, const ChatModes &modes)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto &[key, mode] : modes)
        json[key.toStdString()] = {{"expert", mode.expert}, {"tools", mode.tools}};
    preferences.setText(chatModesPreference, QString::fromStdString(json.dump()));
}

// Rewrites the whole map with one entry changed. If the stored text does not read, the exception
// leaves it untouched.
void storeChatMode(PreferencesAccess &preferences, const QString &key, const ChatMode &mode)
{
    ChatModes modes = readChatModes(preferences);
    modes[key] = mode;
    writeChatModes(preferences, modes);
}

// A stored choice wins over the defaults, which are both off for a local service and both on
// otherwise, also when no smart role is set.
ChatMode chatModeForSmartRole(const AppSettings &settings, const ChatModes &modes)
{
    if (!settings.aiSmart)
        return ChatMode{true, true};
    if (const auto found = modes.find(chatModesKey(*settings.aiSmart)); found != modes.end())
        return found->second;
    for (const AiConnection &connection : settings.aiConnections)
        if (connection.id == settings.aiSmart->connectionId && aiKindOf(connection.service) == EAiKind::local)
            return ChatMode{false, false};
    return ChatMode{true, true};
}

// Builds the system text with neither mode and with each alone, and returns a quarter of the added
// characters: 1000 without and 1800 with expert gives 200.
ModeCost estimateModeCost(const std::vector<TrackedApp> &apps)
{
    const auto length = [&apps](bool expert, bool tools) {
        return chatSystemText(apps, ChatMode{expert, tools}).size();
    };
    const qsizetype none = length(false, false);
    return ModeCost{int((length(true, false) - none) / 4), int((length(false, true) - none) / 4)};
}

} // namespace quorvel
