/*
 * Holds the open/closed state of the AI section's tiles and turns kept checks into badges. User
 * actions go through the toggle functions, which set the shared values of AiSettingsState; those
 * changes, like changes in the store and the gateway, end in the one signal sectionChanged. The
 * coroutines guard the state with a QPointer where they write to it after a wait, since the page
 * may close or the object be destroyed meanwhile. Kept check results are shown only while they
 * still match the current connection and choice.
 */
#include "app/ai/settings/ai_settings_state.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_labels.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/unique_id.h"

#include <QPointer>

namespace quorvel {

AiSettingsState::AiSettingsState(SettingsStore *settings, AiGateway *gateway, ErrorNotice showErrorNotice,
                                 QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_gateway(gateway)
    , m_showErrorNotice(std::move(showErrorNotice))
{
    // The value closed is left out of this list, so setting it does not raise sectionChanged.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &selectedRole, &selectedConnectionId, &addPanelOpen, &draftConnection, &foundLocal, &rolesChecking})
        connect(value, &SharedValueBase::changed, this, &AiSettingsState::sectionChanged);
    if (m_settings)
        connect(m_settings, &SettingsStore::settingsChanged, this, &AiSettingsState::sectionChanged);
    if (m_gateway)
        connect(m_gateway, &AiGateway::checksChanged, this, &AiSettingsState::sectionChanged);
}

AppSettings AiSettingsState::currentSettings() const
{
    // With no store the section works on a default-constructed record.
    return m_settings ? m_settings->current() : AppSettings();
}

void AiSettingsState::showErrorNotice(const QString &text) const
{
    if (m_showErrorNotice)
        m_showErrorNotice(text);
}

void toggleAddPanel(AiSettingsState &state)
{
    state.draftConnection.set(std::nullopt);
    state.selectedConnectionId.set(std::nullopt);
    state.addPanelOpen.set(!state.addPanelOpen.value());
}

void toggleConnectionTile(AiSettingsState &state, const QString &id)
{
    // Toggling the selected tile folds it: with "a" selected, "a" gives none and "b" gives "b".
    const std::optional<QString> next =
        state.selectedConnectionId.value() == id ? std::nullopt : std::optional<QString>(id);
    // The draft survives only when its own tile is the one being unfolded. Folding that tile makes
    // next none, which differs from the draft's id, so the draft is dropped as well.
    if (const auto &draft = state.draftConnection.value(); draft && std::optional<QString>(draft->id) != next)
        state.draftConnection.set(std::nullopt);
    state.addPanelOpen.set(false);
    state.selectedConnectionId.set(next);
}

void toggleRoleTile(AiSettingsState &state, EAiRole role)
{
    state.selectedRole.set(state.selectedRole.value() == role ? std::nullopt : std::optional<EAiRole>(role));
}

void clearConnectionSelection(AiSettingsState &state, const QString &id)
{
    // Draft and selection are matched by id separately, so a tile the user has since opened for
    // another connection stays open.
    if (const auto &draft = state.draftConnection.value(); draft && draft->id == id)
        state.draftConnection.set(std::nullopt);
    if (state.selectedConnectionId.value() == id)
        state.selectedConnectionId.set(std::nullopt);
}

AiConnection newAiConnection(EAiService service)
{
    AiConnection connection;
    connection.id = newUniqueId();
    connection.service = service;
    connection.name = aiProviderLabel(service);
    connection.context = 16384;
    return connection;
}

void startDraftConnection(AiSettingsState &state, EAiService service)
{
    // The draft gets a fresh id that is also selected, and the other functions recognise it by
    // that id.
    const AiConnection draft = newAiConnection(service);
    state.draftConnection.set(draft);
    state.addPanelOpen.set(false);
    state.selectedConnectionId.set(draft.id);
}

QCoro::Task<void> refreshFoundLocal(AiSettingsState &state,
                                    std::function<QCoro::Task<std::vector<EAiService>>()> detect)
{
    QPointer<AiSettingsState> alive(&state);
    std::optional<std::vector<EAiService>> found;
    try {
        found = co_await detect();
    } catch (const std::exception &) {
        // The page keeps what it showed.
    }
    // An empty list counts as an answer and clears the shown services; only a failed detection
    // leaves found without a value.
    if (!alive || alive->closed.value() || !found)
        co_return;
    alive->foundLocal.set(std::set<EAiService>(found->begin(), found->end()));
}

QCoro::Task<std::optional<AiCheckResult>> checkRoleOfSection(AiSettingsState &state, EAiRole role)
{
    QPointer<AiSettingsState> alive(&state);
    std::set<EAiRole> checking = state.rolesChecking.value();
    // A second check of the same role is turned away, while different roles may be checked side by
    // side.
    if (!state.gateway() || checking.contains(role))
        co_return std::nullopt;
    checking.insert(role);
    state.rolesChecking.set(checking);
    const AiCheckResult result = co_await checkRoleConnection(*state.gateway(), role);
    if (alive && !alive->closed.value()) {
        // The set is read again because other checks may have started or ended during the wait. If
        // translation joined while smart was running, erasing smart from the present set keeps
        // translation; writing back the earlier copy would lose it.
        std::set<EAiRole> after = alive->rolesChecking.value();
        after.erase(role);
        alive->rolesChecking.set(after);
    }
    co_return result;
}

QCoro::Task<void> setAiMode(AiSettingsState &state, EAiMode mode)
{
    if (!state.settings())
        co_return;
    // Only the mode differs in the returned record; connections and role choices are carried over.
    const auto withMode = [mode](const AppSettings &current) {
        AppSettings next = current;
        next.aiMode = mode;
        return next;
    };
    co_await state.settings()->applySettingsChange(withMode);
}

bool checkStillFits(const AiConnection &checked, const AiConnection &current)
{
    // Addresses are compared after connectionBaseAddress, so two records match when that yields
    // the same address for both. A key saved at another time ends the match.
    return checked.service == current.service && connectionBaseAddress(checked) == connectionBaseAddress(current) &&
        checked.context == current.context && checked.keySavedAt == current.keySavedAt;
}

std::optional<AiCheckResult> cachedConnectionResult(const AiSettingsState &state, const AiConnection &connection)
{
    if (!state.gateway())
        return std::nullopt;
    const auto kept = state.gateway()->connectionCheck(connection.id);
    if (!kept || !checkStillFits(kept->connection, connection))
        return std::nullopt;
    return kept->result;
}

std::optional<AiCheckResult> cachedRoleResult(const AiSettingsState &state, EAiRole role)
{
    if (!state.gateway())
        return std::nullopt;
    const AppSettings settings = state.currentSettings();
    const auto choice = aiConnectionForRole(settings, role);
    const auto kept = state.gateway()->roleCheck(role);
    // The role must still have the very choice that was checked. A choice from aiConnectionForRole
    // also guarantees that its connection is in this settings copy, which the dereference below
    // relies on.
    if (!choice || !kept || kept->choice != *choice)
        return std::nullopt;
    if (!checkStillFits(kept->connection, *findAiConnection(settings, choice->connectionId)))
        return std::nullopt;
    return kept->result;
}

ConnectionStatus connectionStatus(const std::optional<AiCheckResult> &result)
{
    if (!result)
        return {aiText("settings.connections.status.unchecked"), ConnectionStatusKind::none};
    if (result->failed)
        return {aiText("settings.connections.status.failed"), ConnectionStatusKind::bad};
    if (!result->elapsed)
        return {aiText("settings.connections.status.works"), ConnectionStatusKind::good};
    // An elapsed count of 1234 becomes 1.234 and is shown as "1.2".
    const double seconds = double(result->elapsed->count()) / 1000.0;
    return {
        aiText("settings.connections.status.worksIn", {{QStringLiteral("seconds"), QString::number(seconds, 'f', 1)}}),
        ConnectionStatusKind::good};
}

bool lacksKey(const AiConnection &connection)
{
    // Services of another kind never count as lacking a key, and neither does otherService, even
    // with none saved.
    return aiKindOf(connection.service) == EAiKind::service && connection.service != EAiService::otherService &&
        !connection.keySavedAt;
}

} // namespace quorvel
