#pragma once

// The state of one opening of the settings page: the chosen section and the search text,
// the page states its sections keep while it is open, and the outside states they show
// (the daily scan job, the notification permission, what was found on this computer).
// Saving is not its business: the sections save through the settings store.

#include "app/core/controllers/disposables_registry.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/notice_permission.h"
#include "app/core/settings/settings_sections.h"
#include "app/core/util/enums.h"
#include "app/core/util/reactive_value.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

class DailyScanJobSync;
class NoticeService;

// The daily scan job as the scans section shows it: the detail of its last sync and
// its state, or of the scheduler's refusal that turned the scan after quitting off.
struct ScanJobShown
{
    std::optional<QString> detail;
    std::optional<EScanJobState> state;
    bool refused = false;
    bool operator==(const ScanJobShown &) const = default;
};

// What the section shows of the job now: its refusal while one stands, else its last
// sync; none before the first answer.
std::optional<ScanJobShown> scanJobShownOf(const DailyScanJobSync &job);

// One line of a module's check as the sources section shows it.
struct ModuleCheckLine
{
    std::optional<QString> dataKind;
    QString outcome;
    QString text;
    bool request = false; // a request made of the module, counted by the check's headline
    bool operator==(const ModuleCheckLine &) const = default;
};

// An AI agent program found on this computer and whether the app's server is set up in it.
struct AgentFound
{
    bool connected = false;
    QString host;
    std::optional<QString> detail;
    bool operator==(const AgentFound &) const = default;
};

// Where the console tool is installed and how its folder reaches the PATH.
struct CliToolState
{
    bool installed = false;
    QString toolPath;
    bool onPath = false;
    QString pathLine;
    QString note;
    // What the line does: link the tool into ~/.local/bin, add that folder to the PATH in
    // the profile, or both.
    bool linked = false;
    bool linkFolderOnPath = false;
    QString profile;
    bool operator==(const CliToolState &) const = default;
};

// The stored numbers of one source: how many phrases, the latest day.
struct NumberSourceStat
{
    int phraseCount = 0;
    QString latestDay;
    QString source;
    bool operator==(const NumberSourceStat &) const = default;
};

class SettingsPageController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        NoticeService *notices = nullptr;
        DailyScanJobSync *scanJob = nullptr; // none: the job's state stays unknown
    };

    explicit SettingsPageController(Services services, QObject *parent = nullptr);
    ~SettingsPageController() override;

    // The twenty values, in this order.
    ReactiveValue<ESettingsSection> section{ESettingsSection::general};
    ReactiveValue<QString> searchText;
    ReactiveValue<std::optional<EAiRole>> editedAiRole;
    ReactiveValue<std::optional<QString>> openAiConnection; // the connection row open, by id
    ReactiveValue<bool> aiPickerOpen{false};
    ReactiveValue<std::optional<QString>> openModule; // the module row open, by id
    ReactiveValue<std::set<EAiService>> aiKindsFound;
    ReactiveValue<std::set<EAiRole>> aiRolesBusy;
    ReactiveValue<int> aiRevision{0};
    ReactiveValue<std::optional<double>> modulesCheckProgress;
    ReactiveValue<std::set<QString>> modulesBusy;
    ReactiveValue<std::map<QString, std::vector<ModuleCheckLine>>> moduleCheckResults;
    ReactiveValue<std::optional<ScanJobShown>> scanJobState;
    ReactiveValue<std::optional<ENoticePermission>> noticePermission;
    ReactiveValue<std::optional<std::vector<AgentFound>>> agentsFound;
    ReactiveValue<std::set<QString>> agentsBusy;
    ReactiveValue<std::optional<CliToolState>> cliToolState;
    ReactiveValue<int> sourcesRevision{0};
    ReactiveValue<std::optional<std::vector<NumberSourceStat>>> numberSourceStats;
    ReactiveValue<std::map<QString, QString>> moduleStates; // module id: its repository's state

    // All twenty, for a page that rebuilds on any of them.
    QList<SharedValueBase *> values();

    // Signals of other services the counters follow: each one adds 1.
    template <typename Sender, typename Signal>
    void countAiChanges(Sender *sender, Signal signal)
    {
        m_registry.add(connect(sender, signal, this, [this] { aiRevision.set(aiRevision.value() + 1); }));
    }
    template <typename Sender, typename Signal>
    void countSourceChanges(Sender *sender, Signal signal)
    {
        m_registry.add(connect(sender, signal, this, [this] { sourcesRevision.set(sourcesRevision.value() + 1); }));
    }

    // A piece with unsaved edits holds the page's closing back: its guard answers whether
    // the page may close now, asking the user when it must. The guard lives while its
    // owner does.
    using CloseGuard = std::function<QCoro::Task<bool>()>;
    void addCloseGuard(QObject *owner, CloseGuard guard);
    // True when every guard lets the page close; the first refusal ends the asking.
    QCoro::Task<bool> mayClose();

    // Reads the notification permission again and publishes it.
    QCoro::Task<void> refreshNotificationPermission();

    DisposablesRegistry &registry() { return m_registry; }
    NoticeService *notices() const { return m_services.notices; }
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    Services m_services;
    DisposablesRegistry m_registry;
    std::vector<std::pair<QPointer<QObject>, CloseGuard>> m_closeGuards;
    bool m_disposed = false;
};

// Selects a section: one the build does not offer gives the first offered. It is kept as
// the one shown last, the search is emptied, then the section is published.
void selectSettingsSection(SettingsPageController &controller, ESettingsSection section);

} // namespace quorvel
