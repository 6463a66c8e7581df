/*
 * Stores the typed keys of one module and brings its settings entry in line with them. Secrets are
 * written first and the settings after, so a failed write leaves the recorded set as it was,
 * though keys written before it stay stored. The context holds references, so both stores must
 * outlive the coroutine.
 */
#include "app/sources/settings/module_keys.h"

#include "app/core/secrets/credential_store.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <set>

namespace quorvel {

QCoro::Task<void> saveModuleKeys(ModuleKeysContext context, QString moduleId, std::map<QString, QString> typed)
{
    const AppSettings current = context.settings.current();
    auto entry = std::find_if(current.modules.begin(), current.modules.end(),
                              [&](const InstalledModule &module) { return module.id == moduleId; });
    if (entry == current.modules.end())
        throw OperationError(EActionFailure::notFound, texts::currentTranslations().errors().modules().notAdded());
    // Starting from the recorded keys keeps those not typed: with a and b saved, an empty b and a
    // new c give a and c.
    std::set<QString> saved(entry->keys.begin(), entry->keys.end());
    for (const auto &[key, text] : typed) {
        const QString value = text.trimmed();
        const QString entry = moduleSecretName(moduleId, key);
        co_await context.credentials.storeSecret(entry, value);
        if (value.isEmpty())
            saved.erase(key);
        else
            saved.insert(key);
    }
    AppSettings next = current;
    for (InstalledModule &module : next.modules)
        if (module.id == moduleId)
            module.keys = QStringList(saved.begin(), saved.end());
    // A new value for a key already saved leaves the record equal, so saving would show no change;
    // the reload is what brings the value to the module.
    if (next != current)
        co_await context.settings.saveSettings(next);
    else if (!typed.empty() && context.reloadModule)
        co_await context.reloadModule(moduleId);
}

} // namespace quorvel
