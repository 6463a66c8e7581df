/*
 * Holds the settings page's values for one opening and fills those that come from outside.
 * Construction registers the values, restores the section shown last, takes the scan job's state
 * and starts a read of the notification permission. Later job outcomes arrive through a connection
 * kept in the registry. Closing asks the guards in the order they were added, and dispose drops
 * them.
 */
#include "app/core/controllers/settings_page_controller.h"

#include "app/core/lifecycle/daily_scan_job_sync.h"

#include <QPointer>

namespace quorvel {

std::optional<ScanJobShown> scanJobShownOf(const DailyScanJobSync &job)
{
    // The refusal is asked for first, so a job that has both a refusal and a last outcome is shown
    // as refused.
    if (const std::optional<ScanJobOutcome> refusal = job.refusal())
        return ScanJobShown{refusal->error, refusal->state, true};
    if (const std::optional<ScanJobOutcome> last = job.lastOutcome())
        return ScanJobShown{last->error, last->state, false};
    return std::nullopt;
}

SettingsPageController::SettingsPageController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    m_registry.registerReactiveFields({&section,      &searchText,           &editedAiRole,      &openAiConnection,
                                       &aiPickerOpen, &openModule,           &aiKindsFound,      &aiRolesBusy,
                                       &aiRevision,   &modulesCheckProgress, &modulesBusy,       &moduleCheckResults,
                                       &scanJobState, &noticePermission,     &agentsFound,       &agentsBusy,
                                       &cliToolState, &sourcesRevision,      &numberSourceStats, &moduleStates});
    selectSettingsSection(*this, lastSettingsSection());
    if (DailyScanJobSync *job = m_services.scanJob) {
        scanJobState.set(scanJobShownOf(*job));
        // The outcome's own argument is not used: the state is read from the job again, so a
        // standing refusal still comes first. The pointer turns null if the job is destroyed.
        QPointer<DailyScanJobSync> live(job);
        m_registry.add(connect(job, &DailyScanJobSync::outcome, this, [this, live](const ScanJobOutcome &) {
            if (live)
                scanJobState.set(scanJobShownOf(*live));
        }));
    }
    // Not awaited: the constructor may return while the permission is still none, and the value is
    // published later.
    refreshNotificationPermission();
}

SettingsPageController::~SettingsPageController()
{
    dispose();
}

QList<SharedValueBase *> SettingsPageController::values()
{
    return {&section,     &searchText,         &editedAiRole,    &openAiConnection,  &aiPickerOpen,
            &openModule,  &aiKindsFound,       &aiRolesBusy,     &aiRevision,        &modulesCheckProgress,
            &modulesBusy, &moduleCheckResults, &scanJobState,    &noticePermission,  &agentsFound,
            &agentsBusy,  &cliToolState,       &sourcesRevision, &numberSourceStats, &moduleStates};
}

QCoro::Task<void> SettingsPageController::refreshNotificationPermission()
{
    QPointer<SettingsPageController> self(this);
    const std::optional<ENoticePermission> permission = co_await notificationPermission();
    // The page may have closed during the wait. The pointer covers a destroyed controller, the
    // flag one that is disposed but still alive.
    if (self && !self->m_disposed)
        self->noticePermission.set(permission);
}

void SettingsPageController::addCloseGuard(QObject *owner, CloseGuard guard)
{
    m_closeGuards.emplace_back(owner, std::move(guard));
}

QCoro::Task<bool> SettingsPageController::mayClose()
{
    QPointer<SettingsPageController> self(this);
    // A copy: a guard's question may let pieces go (and add new ones) meanwhile.
    const auto guards = m_closeGuards;
    for (const auto &[owner, guard] : guards) {
        // The owner went away after adding its guard, so there are no edits left to ask about.
        if (!owner)
            continue;
        if (!co_await guard())
            co_return false;
        // The controller was destroyed while the guard was asking; nothing is left to hold open,
        // and the remaining guards are not asked.
        if (!self)
            co_return true;
    }
    co_return true;
}

void SettingsPageController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // A mayClose already under way goes on with its own copy of the guards.
    m_closeGuards.clear();
    m_registry.dispose();
}

void selectSettingsSection(SettingsPageController &controller, ESettingsSection section)
{
    const ESettingsSection offered = offeredSettingsSection(section);
    setLastSettingsSection(offered);
    // Emptied before the section is published, so whoever reacts to the new section does not find
    // the old search text.
    controller.searchText.set(QString());
    controller.section.set(offered);
}

} // namespace quorvel
