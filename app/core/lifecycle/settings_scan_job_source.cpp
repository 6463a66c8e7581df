/*
 * Feeds the daily scan job from the settings store. Each settings change is cut down to three
 * fields and passed on as a signal, and in the other direction a request to turn the scan after
 * quitting off becomes a save of the whole settings record. The store is held weakly, so it may go
 * away first.
 */
#include "app/core/lifecycle/settings_scan_job_source.h"

#include "app/core/settings/settings_store.h"
#include "platform/diagnostics/log.h"

namespace quorvel {

namespace {

QCoro::Task<void> storeAfterQuitOff(QPointer<SettingsStore> settings)
{
    // Already off means no save, and so no change signal.
    if (!settings || !settings->current().scanAfterQuit)
        co_return;
    // The save takes a whole record, so the other settings are copied along unchanged.
    AppSettings next = settings->current();
    next.scanAfterQuit = false;
    std::string failure;
    try {
        QCoro::Task<void> saving = settings->saveSettings(std::move(next));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!failure.empty())
        logEvent("SettingsScanJobSource", "The scan after quitting could not be stored as off: " + failure);
}

} // namespace

ScanJobSettings scanJobSettingsOf(const AppSettings &settings)
{
    return ScanJobSettings{settings.autoScan, settings.autoScanHour, settings.scanAfterQuit};
}

SettingsScanJobSource::SettingsScanJobSource(SettingsStore &settings, QObject *parent)
    : ScanJobSettingsSource(parent)
    , m_settings(&settings)
{
    connect(&settings, &SettingsStore::settingsChanged, this,
            [this](const AppSettings &changed) { emit scanJobSettingsChanged(scanJobSettingsOf(changed)); });
}

ScanJobSettings SettingsScanJobSource::currentScanJobSettings() const
{
    return m_settings ? scanJobSettingsOf(m_settings->current()) : ScanJobSettings{};
}

void SettingsScanJobSource::turnScanAfterQuitOff()
{
    // The task is not awaited: it runs on by itself, which is why it holds its own weak pointer
    // and logs a failure.
    storeAfterQuitOff(m_settings);
}

std::shared_ptr<DailyScanJobSync> makeDailyScanJobSync(SettingsStore &settings, DesktopShell *shell)
{
    auto *source = new SettingsScanJobSource(settings);
    auto sync = std::make_shared<DailyScanJobSync>(source, shell);
    // The sync takes the source in its constructor, so ownership can only follow here; from then
    // on the source is deleted with the sync.
    source->setParent(sync.get());
    return sync;
}

} // namespace quorvel
