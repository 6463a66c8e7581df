/*
 * Reads and changes the AI part of an AppSettings record. The changing functions take the record
 * by value, alter their copy and return it, so nothing is stored until a caller saves the result.
 * Reads and writes of a role share one role-to-member mapping and so use the same field. Roles
 * name their connection by id alone, which is why a lookup confirms the connection exists and a
 * removal also clears the roles naming it.
 */
#include "app/ai/settings/ai_settings_records.h"

#include "app/ai/clients/ai_gateway.h"

#include <algorithm>

namespace quorvel {

namespace {

// Where a role's choice lives in the settings.
std::optional<AiRoleChoice> AppSettings::*roleMember(EAiRole role)
{
    switch (role) {
    case EAiRole::translation:
        return &AppSettings::aiTranslation;
    case EAiRole::fallback:
        return &AppSettings::aiFallback;
    case EAiRole::smart:
        break;
    }
    // The smart role breaks out of the switch to here, as would a value outside the enum.
    return &AppSettings::aiSmart;
}

std::optional<AiRoleChoice> &roleField(AppSettings &settings, EAiRole role)
{
    return settings.*roleMember(role);
}

} // namespace

std::optional<AiRoleChoice> roleChoiceOf(const AppSettings &settings, EAiRole role)
{
    return settings.*roleMember(role);
}

std::optional<AiRoleChoice> aiConnectionForRole(const AppSettings &settings, EAiRole role)
{
    auto choice = roleChoiceOf(settings, role);
    // A choice naming a missing connection reads as none; the stored choice is untouched.
    if (choice && !findAiConnection(settings, choice->connectionId))
        return std::nullopt;
    return choice;
}

AppSettings withConnection(AppSettings settings, const AiConnection &connection)
{
    auto &list = settings.aiConnections;
    const auto place = std::find_if(list.begin(), list.end(),
                                    [&connection](const AiConnection &each) { return each.id == connection.id; });
    // Overwriting in place keeps the connection's position in the list.
    if (place != list.end())
        *place = connection;
    else
        list.push_back(connection);
    return settings;
}

AppSettings withRoleChoice(AppSettings settings, EAiRole role, std::optional<AiRoleChoice> choice)
{
    roleField(settings, role) = std::move(choice);
    return settings;
}

AppSettings removeConnectionFromSettings(AppSettings settings, const QString &connectionId)
{
    std::erase_if(settings.aiConnections,
                  [&connectionId](const AiConnection &connection) { return connection.id == connectionId; });
    for (const EAiRole role : {EAiRole::smart, EAiRole::translation, EAiRole::fallback}) {
        auto &choice = roleField(settings, role);
        if (choice && choice->connectionId == connectionId)
            choice.reset();
    }
    return settings;
}

} // namespace quorvel
