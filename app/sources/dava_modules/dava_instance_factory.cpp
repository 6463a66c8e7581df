/*
 * Gives the module manager a function that builds a DavaModuleInstance from a manifest, a folder
 * and a log sink, without starting its worker.
 */
#include "app/sources/dava_modules/dava_instance_factory.h"

#include "app/sources/dava_modules/dava_module_instance.h"

namespace quorvel {

ModuleManager::DavaInstanceFactory davaInstanceFactory()
{
    return [](const ModuleManifest &manifest, const QString &folder,
              std::function<void(const QString &)> log) -> std::shared_ptr<ModuleInstance> {
        return std::make_shared<DavaModuleInstance>(manifest, folder, std::move(log));
    };
}

} // namespace quorvel
