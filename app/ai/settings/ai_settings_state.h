#pragma once

#include "app/ai/clients/ai_check_result.h"
#include "app/core/settings/app_settings.h"
#include "app/core/util/reactive_value.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

class AiGateway;
class SettingsStore;

// What the AI section of the settings page holds while the page is open. Every part
// is a shared value, so each tile rebuilds when one changes.
class AiSettingsState : public QObject
{
    Q_OBJECT

public:
    using ErrorNotice = std::function<void(const QString &text)>;
    AiSettingsState(SettingsStore *settings, AiGateway *gateway, ErrorNotice showErrorNotice,
                    QObject *parent = nullptr);

    ReactiveValue<std::optional<EAiRole>> selectedRole;
    ReactiveValue<std::optional<QString>> selectedConnectionId;
    ReactiveValue<bool> addPanelOpen{false};
    ReactiveValue<std::optional<AiConnection>> draftConnection; // not yet in the settings
    ReactiveValue<std::set<EAiService>> foundLocal;
    ReactiveValue<std::set<EAiRole>> rolesChecking;
    // The page has gone: work that ends later leaves the values alone.
    ReactiveValue<bool> closed{false};

    SettingsStore *settings() const { return m_settings; }
    AiGateway *gateway() const { return m_gateway; }
    AppSettings currentSettings() const;
    void showErrorNotice(const QString &text) const;

signals:
    // Anything the section shows changed: one of the values above, the settings in
    // force, or a check result kept by the gateway. The section rebuilds.
    void sectionChanged();

private:
    SettingsStore *m_settings;
    AiGateway *m_gateway;
    ErrorNotice m_showErrorNotice;
};

// Tiles: at most one connection or the add panel is unfolded, at most one role.
void toggleAddPanel(AiSettingsState &state);
void toggleConnectionTile(AiSettingsState &state, const QString &id);
void toggleRoleTile(AiSettingsState &state, EAiRole role);
// After a save or a removal: drops a draft of that id and clears its selection.
void clearConnectionSelection(AiSettingsState &state, const QString &id);
// The add panel's pick: a new draft of the service, selected, the panel closed.
void startDraftConnection(AiSettingsState &state, EAiService service);
// A new connection of the service as the screens make one.
AiConnection newAiConnection(EAiService service);
// What was found on this computer, for the add panel; a failed detection keeps what
// was shown before. Nothing changes once the page has gone.
QCoro::Task<void> refreshFoundLocal(AiSettingsState &state,
                                    std::function<QCoro::Task<std::vector<EAiService>>()> detect);
// Checks a role from its tile: it shows "Checking" meanwhile. Never fails; none when
// a check of the role already runs.
QCoro::Task<std::optional<AiCheckResult>> checkRoleOfSection(AiSettingsState &state, EAiRole role);
// The switch between working by hand and with AI; a failure is an error notice.
QCoro::Task<void> setAiMode(AiSettingsState &state, EAiMode mode);

// The checks kept by the gateway while they still fit the connection and choice.
std::optional<AiCheckResult> cachedConnectionResult(const AiSettingsState &state, const AiConnection &connection);
std::optional<AiCheckResult> cachedRoleResult(const AiSettingsState &state, EAiRole role);
// A check still counts for a connection with the same service, effective address,
// context length and key time (a new name keeps it).
bool checkStillFits(const AiConnection &checked, const AiConnection &current);

enum class ConnectionStatusKind { good, warn, bad, none };
struct ConnectionStatus
{
    QString label;
    ConnectionStatusKind kind = ConnectionStatusKind::none;
    bool operator==(const ConnectionStatus &) const = default;
};
ConnectionStatus connectionStatus(const std::optional<AiCheckResult> &result);
// A remote service that needs a key and has none saved.
bool lacksKey(const AiConnection &connection);

} // namespace quorvel
