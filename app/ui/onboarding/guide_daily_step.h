#pragma once
// The guide's second step: the hour of the daily scan, the scan after quitting and the
// permission for system notices, written straight into the settings.
#include "app/core/controllers/onboarding_controller.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class DropdownPill;
class ToggleSwitch;

// "09:00" for 9.
QString formatScanHour(int hour);

class DailyScanStep : public QWidget
{
    Q_OBJECT
public:
    DailyScanStep(OnboardingController *controller, double scale, QWidget *parent = nullptr);
    ~DailyScanStep() override;

    // The hour box: the app's dropdown, whose menu lists the 24 hours.
    DropdownPill *hourBox() const { return m_hour; }
    ToggleSwitch *afterQuitSwitch() const { return m_afterQuit; }
    bool showsNoticesRow() const { return m_noticesShown; }

    QCoro::Task<void> setScanHour(int hour);
    QCoro::Task<void> setScanAfterQuit(bool value);

private:
    void rebuild();
    QCoro::Task<void> save(SettingsPatch patch);

    QPointer<OnboardingController> m_controller;
    double m_scale;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    DropdownPill *m_hour = nullptr;
    ToggleSwitch *m_afterQuit = nullptr;
    bool m_noticesShown = false;
    Subscription m_settingsWatch;
    Subscription m_permissionWatch;
    Subscription m_refusalWatch;
};

} // namespace quorvel
