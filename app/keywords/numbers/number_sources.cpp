/*
 * Picks the modules that matter for numbers and lists them, followed by the imported files, as
 * sources. Nothing is kept between calls.
 */
#include "app/keywords/numbers/number_sources.h"

namespace quorvel {

std::vector<std::shared_ptr<const ModuleManifest>> numberModules(const ModuleManager &modules)
{
    std::vector<std::shared_ptr<const ModuleManifest>> manifests;
    for (const QString &id : modules.moduleIds()) {
        const LoadedModule *loaded = modules.module(id);
        // A module with a load error is left out even when its manifest is there. A formula alone
        // is enough; numbers are not needed as well.
        if (loaded && !loaded->error && loaded->manifest && (loaded->manifest->numbers || loaded->manifest->formula))
            manifests.push_back(loaded->manifest);
    }
    return manifests;
}

std::vector<NumberSource> numberSourceList(const ModuleManager &modules, const AppSettings &settings)
{
    std::vector<NumberSource> sources;
    for (const auto &manifest : numberModules(modules))
        sources.push_back({manifest->id, manifest->name, ENumbersKind::module});
    for (const NumberSourceEntry &file : settings.numberFiles)
        sources.push_back({file.id, file.name, ENumbersKind::file});
    return sources;
}

} // namespace quorvel
