#pragma once

#include "app/core/lifecycle/daily_scan_job_sync.h"

#include <QPointer>

#include <memory>

namespace quorvel {

class SettingsStore;
struct AppSettings;

ScanJobSettings scanJobSettingsOf(const AppSettings &settings);

// The daily scan job's view of the settings store: its three settings now and after
// every saved change.
class SettingsScanJobSource : public ScanJobSettingsSource
{
    Q_OBJECT

public:
    explicit SettingsScanJobSource(SettingsStore &settings, QObject *parent = nullptr);
    ScanJobSettings currentScanJobSettings() const override;
    void turnScanAfterQuitOff() override;

private:
    QPointer<SettingsStore> m_settings;
};

// The container's daily scan job sync: follows the store through a view of its own.
std::shared_ptr<DailyScanJobSync> makeDailyScanJobSync(SettingsStore &settings, DesktopShell *shell);

} // namespace quorvel
