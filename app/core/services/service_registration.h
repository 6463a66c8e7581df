#pragma once

#include "app/core/lifecycle/error_notice.h"
#include "app/core/services/registration_list.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_ports.h"
#include "app/core/settings/settings_store.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quorvel {

class CredentialStore;
class IdleTimer;
class MarketLanguageTarget;

// Registers one row of the list for an area of the app above the core.
using AreaRegistration = std::function<void(ServiceContainer &)>;

// What the registrations take from outside the container: the parts of the app that
// other subsystems provide once they are built (each is registered at its place in the
// list when given), the providers of the outside-facing services, and the idle timer
// (tests drive it by hand).
struct ServiceSeeds
{
    std::shared_ptr<TaskListSource> tasks; // the task queue's place
    std::shared_ptr<ActionServerHandle> actionServer;
    std::shared_ptr<DailyScanCheck> dailyScan; // the scan engine's place, given whole
    std::function<void(ServiceContainer &)> registerScans; // else the scan engine registered here
    std::shared_ptr<RootViewFactory> rootView; // the router root's place
    std::function<std::unique_ptr<IdleTimer>()> makeIdleTimer;
    std::function<std::shared_ptr<CredentialStore>()> makeCredentialStore;
    // Switches the texts' language; the translation settings of the process by default.
    SettingsStore::LanguageSwitch languageSwitch;
    // The rows the areas above the core fill, by position, each registered at
    // its place in the list; a waiting row no area fills is left out.
    std::map<int, AreaRegistration> areaRows;
    // The market tables: the settings store hands them the chosen main
    // languages at its load and at each save.
    MarketLanguageTarget *marketLanguages = nullptr;
    // What the areas make once every row is registered: the services that listen from the start.
    std::vector<std::function<void(ServiceContainer &)>> areasReady;
};

// The true/false preference that makes the services open the test database.
inline const QString testDatabaseKey = QStringLiteral("testDatabase");
// The database file the services open: the main one, or the test one beside it.
QString appDatabaseFilePath(bool testDatabase);

// Fills the screens' row of the shared screen context. The shell fills it among its rows;
// screens built without the shell (tests, benches) fill it alone.
void addScreenContextRow(ServiceSeeds &seeds);

// Builds the app's services: makes the container, performs every registration of the
// list in its fixed order (the preferences first, awaited), applies the stored UI
// language, and makes the lazy services that must listen from the start. Throws when a
// registration fails; what was made by then is disposed first.
QCoro::Task<std::shared_ptr<ServiceContainer>> registerServices(ServiceSeeds seeds);

} // namespace quorvel
