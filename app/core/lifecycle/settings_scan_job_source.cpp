#include "app/core/lifecycle/settings_scan_job_source.h"

#include "app/core/settings/settings_store.h"

namespace quorvel {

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

std::shared_ptr<DailyScanJobSync> makeDailyScanJobSync(SettingsStore &settings, DesktopShell *shell)
{
    auto *source = new SettingsScanJobSource(settings);
    auto sync = std::make_shared<DailyScanJobSync>(source, shell);
    source->setParent(sync.get());
    return sync;
}

} // namespace quorvel
