#pragma once

// The actions behind the scans section's buttons. Each shows its own outcome as a notice
// (a failure with its text) and changes nothing after a failing step.

#include <qcoro/qcorotask.h>

#include "app/core/util/enums.h"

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
// Stores the language dialog's choice for the store's markets (the other stores' entries
// kept), then deletes the cards of every market whose language changed and reads the
// missing listings of the apps in those markets again.
QCoro::Task<void> saveMarketLanguages(ServiceContainer &services, EStore store, QHash<QString, QString> chosen);
// Opens the store's language dialog and saves its choice; a cancel changes nothing.
QCoro::Task<void> chooseMarketLanguages(QWidget *context, ServiceContainer &services, EStore store);
// Asks the runner to switch the daily scan job on again, then syncs it so the page shows
// its state now.
QCoro::Task<void> openTaskScheduler(ServiceContainer &services);

} // namespace quorvel
