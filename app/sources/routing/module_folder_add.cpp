/*
 * Checks a folder's manifest against the modules already in the settings, then saves the module
 * and its routes together in one step.
 */
#include "app/sources/routing/module_folder_add.h"

#include "app/core/util/clock.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/routing/source_routing.h"

#include <QDir>

namespace quorvel {

QCoro::Task<std::shared_ptr<const ModuleManifest>> addModuleFromFolder(SettingsStore &settings, QString folder)
{
    // The path is stored in the record, so it must not depend on the working directory.
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    auto manifest = std::make_shared<const ModuleManifest>(readModuleFolder(folder));
    const AppSettings &current = settings.current();
    // This has to come before settingsWithModule, which replaces a record of the same id instead
    // of refusing it.
    for (const InstalledModule &installed : current.modules) {
        if (installed.id == manifest->id)
            throw ModuleLoadError(
                moduleText("errors.modules.taken", {{"name", manifest->name}, {"path", installed.path}}));
    }
    const InstalledModule record{manifest->id, folder, {}, std::nullopt};
    co_await settings.saveSettings(settingsWithModule(current, record, *manifest, appClock().now()));
    co_return manifest;
}

} // namespace quorvel
