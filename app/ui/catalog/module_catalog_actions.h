#pragma once

// What the catalog's screens do with the catalog's services: search, read a card,
// install, trust, add a formula. The settings page's controller holds it while the
// page is open; the dialogs take it from there.

#include "app/sources/catalog/catalog_use_cases.h"
#include "app/sources/catalog/install/module_install.h"
#include "app/sources/catalog/install/module_install_rows.h"
#include "app/sources/catalog/install/module_install_trust.h"

#include <memory>

namespace quorvel {

class NoticeService;
class ServiceContainer;
class SettingsController;
class SettingsStore;
struct ServiceSeeds;

struct ModuleCatalogActions
{
    ModuleCatalog &client;
    ModuleCatalogStore &store;
    SettingsStore &settingsStore;
    SettingsController &settings; // the watched record the dialogs rebuild on
    NoticeService &notices;
    CatalogSearchUseCase search;
    CatalogCardUseCase card;
    CatalogIdentityUseCase identity;
    ModuleInstallUseCase install;
    TrustRepositoryUseCase trust;
};

// The bundle over the container's services; null when the catalog is not registered.
std::shared_ptr<ModuleCatalogActions> moduleCatalogActionsOf(ServiceContainer &services);

void addCatalogScreenRows(ServiceSeeds &seeds);

// What the installer reaches above its layer: the AI of the smart role for the review,
// and the numbers' formula save for a formula repository.
ModuleInstallHooks catalogInstallHooks();

} // namespace quorvel
