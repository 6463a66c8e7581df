#include "app/core/lifecycle/daily_scan_job_sync.h"

#include "platform/diagnostics/log.h"

#include <exception>

namespace quorvel {

std::optional<int> wantedScanJobHour(const ScanJobSettings &settings)
{
    if (settings.autoScan && settings.scanAfterQuit)
        return settings.autoScanHour;
    return std::nullopt;
}

DailyScanJobSync::DailyScanJobSync(ScanJobSettingsSource *settings, DesktopShell *shell, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_settings(settings)
{
    if (!settings)
        return;
    applySettings(settings->currentScanJobSettings());
    m_subscription =
        connect(settings, &ScanJobSettingsSource::scanJobSettingsChanged, this, &DailyScanJobSync::applySettings);
}

DailyScanJobSync::~DailyScanJobSync()
{
    disconnect(m_subscription);
}

void DailyScanJobSync::applySettings(const ScanJobSettings &settings)
{
    if (!m_shell || m_closed)
        return;
    const std::optional<int> wanted = wantedScanJobHour(settings);
    if (m_requestMade && wanted == m_wantedHour)
        return;
    m_requestMade = true;
    m_wantedHour = wanted;
    m_pending.push_back(wanted);
    if (!m_draining)
        drain();
}

void DailyScanJobSync::syncAgain()
{
    if (!m_shell || m_closed || !m_requestMade)
        return;
    m_pending.push_back(m_wantedHour);
    if (!m_draining)
        drain();
}

QCoro::Task<void> DailyScanJobSync::drain()
{
    QPointer<DailyScanJobSync> self = this;
    m_draining = true;
    while (self && !self->m_pending.empty()) {
        const std::optional<int> hour = self->m_pending.front();
        self->m_pending.pop_front();
        QPointer<DesktopShell> shell = self->m_shell;
        ScanJobOutcome result;
        bool failed = false;
        try {
            if (!shell)
                throw ShellError(QStringLiteral("The desktop runner is gone"));
            result = co_await shell->syncDailyScanJob(hour);
        } catch (const std::exception &error) {
            failed = true;
            result = ScanJobOutcome{QString::fromUtf8(error.what()), std::nullopt};
        }
        if (!self)
            co_return;
        if (failed) {
            // The next change asks again, even for the same hour.
            self->m_requestMade = false;
            logEvent("DailyScanJobSync", "The daily scan job could not be synced: " + result.error->toStdString());
        }
        // A job asked for is on, or left off by the user (theirs to switch on); any other
        // answer means the scheduler did not take it.
        const bool refused = hour &&
            (failed || !result.state || (*result.state != EScanJobState::on && *result.state != EScanJobState::denied));
        if (hour)
            self->m_refusal = refused ? std::optional<ScanJobOutcome>(result) : std::nullopt;
        if (!self->m_closed) {
            self->m_lastOutcome = result;
            emit self->outcome(result);
        }
        if (refused && !self->m_closed && self->m_settings) {
            logEvent("DailyScanJobSync", "The scheduler refused the daily scan job; the scan after quitting is off");
            self->m_settings->turnScanAfterQuitOff();
        }
    }
    if (self)
        self->m_draining = false;
}

QCoro::Task<void> DailyScanJobSync::dispose()
{
    disconnect(m_subscription);
    m_closed = true;
    co_return;
}

std::function<std::optional<QString>()> scanJobRefusalText(DailyScanJobSync *job)
{
    return [job = QPointer<DailyScanJobSync>(job)]() -> std::optional<QString> {
        const std::optional<ScanJobOutcome> refusal = job ? job->refusal() : std::nullopt;
        if (!refusal)
            return std::nullopt;
        return refusal->error.value_or(QString());
    };
}

std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)>
scanJobOutcomeWatch(DailyScanJobSync *job)
{
    return [job = QPointer<DailyScanJobSync>(job)](QObject *context, std::function<void()> listener) {
        if (!job)
            return QMetaObject::Connection();
        return QObject::connect(job, &DailyScanJobSync::outcome, context,
                                [listener](const ScanJobOutcome &) { listener(); });
    };
}

} // namespace quorvel
