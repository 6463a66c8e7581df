#pragma once

// The actions behind the scans section's buttons. Each shows its own outcome as a notice
// (a failure with its text) and changes nothing after a failing step.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>

class QWidget;

namespace quorvel {

class ServiceContainer;
class SettingsPageController;

// Deletes every stored app card, then says the cache is cleared.
QCoro::Task<void> clearCardCache(ServiceContainer &services);
// Lets the user pick the countries a new app starts with; a cancel changes nothing.
QCoro::Task<void> pickStarterCountries(QWidget *context, ServiceContainer &services);
// Asks the runner to switch the daily scan job on again, then syncs it so the page shows
// its state now.
QCoro::Task<void> openTaskScheduler(ServiceContainer &services);

} // namespace quorvel
