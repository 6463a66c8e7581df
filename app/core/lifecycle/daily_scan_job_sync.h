#pragma once

// Keeps the runner's daily scan job (the one that starts the app with "--scheduled")
// in step with the user's settings, and tells the settings screen how each sync went.

#include "app/core/lifecycle/desktop_shell.h"

#include <qcoro/qcorotask.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>

namespace quorvel {

// The three settings the daily scan job follows.
struct ScanJobSettings
{
    bool autoScan = true;
    int autoScanHour = 9;
    bool scanAfterQuit = true;

    bool operator==(const ScanJobSettings &) const = default;
};

// The hour the job should run at, or none when there should be no job: the scan hour
// while both the daily scan and the scan after quitting are on.
std::optional<int> wantedScanJobHour(const ScanJobSettings &settings);

// Where the sync reads the settings: the current ones and one signal per saved change.
class ScanJobSettingsSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual ScanJobSettings currentScanJobSettings() const = 0;
    // Stores the scan after quitting as off, after the system's scheduler refused the job:
    // nothing stored may claim a scan after quitting that will never start.
    virtual void turnScanAfterQuitOff() {}

signals:
    void scanJobSettingsChanged(const quorvel::ScanJobSettings &settings);
};

// One sync's outcome: the failure's text, or the runner's answer (its error text and
// the job's state).
using ScanJobOutcome = ScanJobAnswer;

class DailyScanJobSync : public QObject
{
    Q_OBJECT

public:
    // Without a shell (no runner) nothing is ever sent. Syncs for the current settings
    // at once, then for every change.
    DailyScanJobSync(ScanJobSettingsSource *settings, DesktopShell *shell, QObject *parent = nullptr);
    ~DailyScanJobSync() override;

    // The change step for one settings record.
    void applySettings(const ScanJobSettings &settings);
    // Sends the hour last asked for once more, after the job was changed outside the
    // settings (switched on again): its outcome tells the job's state now.
    void syncAgain();

    std::optional<ScanJobOutcome> lastOutcome() const { return m_lastOutcome; }
    // The answer of the system's scheduler that refused the job last asked for (no state,
    // or a state other than on or denied, with its error text when it gave one); none
    // once a later job is taken. It outlives the sync without an hour that its turning
    // off brings, so the switches can say why they are off.
    std::optional<ScanJobOutcome> refusal() const { return m_refusal; }
    bool isIdle() const { return !m_draining && m_pending.empty(); }
    bool isClosed() const { return m_closed; }

    // Stops following the settings, then closes the outcome stream.
    QCoro::Task<void> dispose();

signals:
    // The outcome stream the settings screen watches.
    void outcome(const quorvel::ScanJobOutcome &outcome);

private:
    QCoro::Task<void> drain();

    QPointer<DesktopShell> m_shell;
    QPointer<ScanJobSettingsSource> m_settings;
    QMetaObject::Connection m_subscription;
    std::optional<int> m_wantedHour;
    bool m_requestMade = false;
    // Syncs wait here for the one before them, so the runner gets them in order.
    std::deque<std::optional<int>> m_pending;
    bool m_draining = false;
    std::optional<ScanJobOutcome> m_lastOutcome;
    std::optional<ScanJobOutcome> m_refusal;
    bool m_closed = false;
};

// What a switch of the scan after quitting reads and watches of the sync, which may go
// before the switch does: the refusal's text (empty when the scheduler gave none) and a
// listener called on each outcome.
std::function<std::optional<QString>()> scanJobRefusalText(DailyScanJobSync *job);
std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)>
scanJobOutcomeWatch(DailyScanJobSync *job);

} // namespace quorvel
