#pragma once

// Taking a module out of the app: its routes pass to another module or are cleared, the
// number leads and extra columns that named it go back to the built-in numbers, its keys
// leave the credential store and a folder the app installed it into is deleted.

#include "app/core/settings/app_settings.h"
#include "app/sources/modules/module_manifest.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvel {

class CredentialStore;
class SettingsStore;

// A store and data kind whose route names a module.
struct RoutePair
{
    EStore store = EStore::appStore;
    DataKind kind = DataKind::findApps;
    bool operator==(const RoutePair &) const = default;
};

using ModuleManifests = std::vector<std::shared_ptr<const ModuleManifest>>;

// The pairs whose source is the module (or one of its modes), store by store, kind by kind.
std::vector<RoutePair> moduleRoutesOf(const SourceRouteTable &routes, const QString &moduleId);

// Each route of the module goes to the first other manifest that reads its store and
// kind, from the day given, or is cleared.
SourceRouteTable rerouteForRemovedModule(const SourceRouteTable &routes, const QString &moduleId,
                                         const ModuleManifests &usable, const QString &day);

// Each lead that passes the test becomes the built-in one; a store left with two
// built-in leads leaves the map.
NumberLeads resetLeadsOf(const NumberLeads &leads, const std::function<bool(const NumberLead &)> &test);
// Whether the lead names a source of the module (its numbers, with or without the
// built-in ones behind them).
bool isLeadOfModule(const NumberLead &lead, const QString &moduleId);

ShownNumbers dropNumbersShownOf(const ShownNumbers &shown, const QString &sourceId);

class FolderRemovalError : public std::runtime_error
{
public:
    explicit FolderRemovalError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Deletes the folder when it lies strictly inside the app's module folder, both taken
// by their canonical paths, so "..", or a link that leads out, never reach a folder of
// the user's. Gives whether it deleted; throws FolderRemovalError when it cannot.
bool deleteFolderInsideModules(const QString &modulesFolder, const QString &path);

// The app's module folder: "Modules" in the support folder, created when missing.
QString installedModulesFolder();

// What removal needs besides the settings.
struct ModuleRemovalContext
{
    SettingsStore &settings;
    CredentialStore &credentials;
    ModuleManifests usable; // the loaded modules that offer a source, in module order
    QString today; // day key
    QString modulesFolder;
};

// Saves the settings without the module, then deletes its keys and, for a module
// installed from GitHub, its folder inside the module folder. A failure stops the
// removal at its step and passes on; steps done stay done.
QCoro::Task<void> removeModule(ModuleRemovalContext context, QString moduleId);

} // namespace quorvel
