/*
 * Builds the AI section of the settings in two steps. aiSectionGroups turns the screen state and
 * the settings into plain entries, one group for the roles and one for the connections;
 * buildAiSection wraps them as a SettingsSection whose groups function rebuilds them at each call.
 * Titles, badges and descriptions are thus computed from the current values and not stored.
 */
#include "app/ai/settings/ai_section_entries.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_labels.h"
#include "app/ai/settings/ai_settings_records.h"

#include <QPointer>

namespace quorvel {

namespace {

// Sets the order of the role rows and of the role names in a connection's description.
const EAiRole allRoles[] = {EAiRole::smart, EAiRole::translation, EAiRole::fallback};

QString roleNote(EAiRole role)
{
    switch (role) {
    case EAiRole::translation:
        return aiText("settings.ai.translationNote");
    case EAiRole::fallback:
        return aiText("settings.ai.fallbackNote");
    case EAiRole::smart:
        break;
    }
    return aiText("settings.ai.smartNote");
}

// The kind stays at its default here; buildAiSection tells notes from tiles by it.
AiSectionEntry noteEntry(const char *key, const char *textKey)
{
    AiSectionEntry entry;
    entry.key = QString::fromUtf8(key);
    entry.description = aiText(textKey);
    return entry;
}

AiSectionEntry roleEntry(const AiSettingsState &state, const AppSettings &settings, EAiRole role)
{
    AiSectionEntry entry;
    entry.kind = AiSectionEntryKind::role;
    entry.key = QStringLiteral("ai/role/") + enumName(role);
    entry.title = aiRoleLabel(role);
    entry.description = roleNote(role);
    entry.unfolded = state.selectedRole.value() == role;
    const auto choice = aiConnectionForRole(settings, role);
    // A role without a usable choice gets no badge. Translation then reads "same as smart", the
    // other roles read "none".
    if (!choice) {
        entry.trailing = aiText(role == EAiRole::translation ? "settings.ai.sameAsSmart" : "settings.ai.none");
        return entry;
    }
    const AiConnection connection = *findAiConnection(settings, choice->connectionId);
    entry.trailing =
        choice->model.isEmpty() ? connection.name : connection.name + QStringLiteral(" · ") + choice->model;
    // The first match wins, from what blocks a request to what the last one brought: a connection
    // lacking both key and model shows the missing key, and a cached result appears only when
    // nothing is missing and no check is running.
    if (lacksKey(connection))
        entry.badge = ConnectionStatus{aiText("settings.connections.status.noKey"), ConnectionStatusKind::warn};
    else if (serviceNeedsModel(connection.service) && choice->model.trimmed().isEmpty())
        // Nothing can be asked without a model: not a failure of the connection.
        entry.badge = ConnectionStatus{aiText("settings.connections.status.noModel"), ConnectionStatusKind::warn};
    else if (state.rolesChecking.value().contains(role))
        entry.badge = ConnectionStatus{aiText("settings.ai.asking"), ConnectionStatusKind::none};
    else
        entry.badge = connectionStatus(cachedRoleResult(state, role));
    return entry;
}

// The description joins the parts that apply. A saved OpenAI connection named "Work", with a
// stored key and used by two roles, gives the service, the key note and both role names; one named
// "OpenAI" leaves out the service. A draft shows just service and address, without a badge.
AiSectionEntry connectionEntry(const AiSettingsState &state, const AppSettings &settings,
                               const AiConnection &connection, bool isDraft)
{
    AiSectionEntry entry;
    entry.kind = AiSectionEntryKind::connection;
    entry.key = QStringLiteral("ai/connection/") + connection.id;
    entry.title = connection.name;
    entry.isNew = isDraft;
    entry.unfolded = state.selectedConnectionId.value() == connection.id;
    QStringList parts;
    const QString label = aiProviderLabel(connection.service);
    if (connection.name != label)
        parts << label;
    if (!connection.address.trimmed().isEmpty())
        parts << connection.address.trimmed();
    // Besides the services of kind service, two local ones can hold a key. For the rest a key time
    // is not shown.
    const bool takesKey = aiKindOf(connection.service) == EAiKind::service ||
        connection.service == EAiService::lmStudio || connection.service == EAiService::otherLocal;
    if (!isDraft && takesKey && connection.keySavedAt)
        parts << aiText("settings.connections.keySaved");
    if (!isDraft) {
        QStringList roles;
        for (const EAiRole role : allRoles)
            if (const auto choice = aiConnectionForRole(settings, role);
                choice && choice->connectionId == connection.id)
                roles << aiRoleLabel(role);
        parts << (roles.isEmpty() ? aiText("settings.connections.unused") : roles.join(QStringLiteral(" · ")));
        entry.badge = lacksKey(connection)
            ? ConnectionStatus{aiText("settings.connections.status.noKey"), ConnectionStatusKind::warn}
            : connectionStatus(cachedConnectionResult(state, connection));
    }
    entry.description = parts.join(QStringLiteral(" · "));
    return entry;
}

} // namespace

std::vector<AiSectionGroup> aiSectionGroups(const AiSettingsState &state, const AppSettings &settings)
{
    AiSectionGroup roles;
    roles.heading = aiText("settings.ai.rolesTitle");
    // Manual mode comes first, so its note also appears when there are no connections. In both
    // note cases the foot stays empty, while the connections group below is built regardless.
    if (settings.aiMode == EAiMode::manual) {
        roles.entries.push_back(noteEntry("ai/manual", "settings.ai.manualNote"));
    } else if (settings.aiConnections.empty()) {
        roles.entries.push_back(noteEntry("ai/noConnections", "settings.ai.noConnections"));
    } else {
        for (const EAiRole role : allRoles)
            roles.entries.push_back(roleEntry(state, settings, role));
        roles.foot = aiText("settings.ai.rolesFoot");
    }

    AiSectionGroup connections;
    connections.heading = aiText("settings.connections.title");
    for (const AiConnection &connection : settings.aiConnections)
        connections.entries.push_back(connectionEntry(state, settings, connection, false));
    // The draft is not in the settings yet, so it is added after the stored connections and marked
    // as new.
    if (const auto &draft = state.draftConnection.value())
        connections.entries.push_back(connectionEntry(state, settings, *draft, true));
    AiSectionEntry add;
    add.kind = AiSectionEntryKind::add;
    add.key = QStringLiteral("ai/add");
    add.title = aiText("settings.connections.add");
    add.description = aiText("settings.connections.addNote");
    add.unfolded = state.addPanelOpen.value();
    connections.entries.push_back(add);
    connections.foot = aiText("settings.connections.foot", {{QStringLiteral("place"), credentialPlaceText()}});
    return {roles, connections};
}

SettingsSection buildAiSection(const AiSettingsState &state, std::function<ScreenPiece(const AiSectionEntry &)> rowOf,
                               ScreenPiece modeSwitch)
{
    SettingsSection section;
    section.id = ESettingsSection::ai;
    section.title = aiText("settings.sections.ai");
    section.icon = QStringLiteral("auto_awesome");
    section.intro = aiText("settings.intros.ai");
    section.extra = std::move(modeSwitch);
    // The groups function may be called after the state object is gone. The QPointer becomes null
    // then and the function returns no groups, where a plain reference would dangle.
    QPointer<const AiSettingsState> alive(&state);
    section.groups = [alive, rowOf = std::move(rowOf)] {
        std::vector<SettingsGroup> groups;
        if (!alive)
            return groups;
        // The settings are asked for at each call, so an edit shows up the next time the groups
        // are built without making a new section.
        for (const AiSectionGroup &source : aiSectionGroups(*alive, alive->currentSettings())) {
            SettingsGroup group;
            group.heading = source.heading;
            group.foot = source.foot;
            // An empty rowOf is allowed and gives each entry a default ScreenPiece; calling it
            // unchecked would throw std::bad_function_call.
            for (const AiSectionEntry &entry : source.entries)
                group.entries.push_back({entry.key, entry.title, entry.description,
                                         rowOf ? rowOf(entry) : ScreenPiece(),
                                         // The tiles begin with their icon; the notes do not.
                                         entry.kind != AiSectionEntryKind::note, false});
            groups.push_back(std::move(group));
        }
        return groups;
    };
    return section;
}

} // namespace quorvel
