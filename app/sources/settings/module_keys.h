#pragma once

// The secret settings of a module (its keys): each lives in the credential store under
// "module/" + module id + "/" + setting key; the settings record keeps only which are saved.

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <map>

namespace quorvel {

class CredentialStore;
class SettingsStore;

struct ModuleKeysContext
{
    SettingsStore &settings;
    CredentialStore &credentials;
    // Loads the module again so that it takes new values of keys it had already.
    std::function<QCoro::Task<void>(QString moduleId)> reloadModule;
};

// Writes each typed key trimmed (an empty text deletes the saved one) and records the
// saved set, sorted, in the module's entry. When that set stays the same the settings
// are not saved and the module is loaded again instead. A module that is not added
// fails with its text; a credential failure stops there, the settings unsaved.
QCoro::Task<void> saveModuleKeys(ModuleKeysContext context, QString moduleId, std::map<QString, QString> typed);

} // namespace quorvel
