#pragma once

#include "app/sources/runtime/command_module.h"
#include "app/sources/runtime/module_instance.h"

#include <functional>

namespace quorvel {

// A module that is a program: one run per call, nothing kept between calls.
class CommandModuleInstance : public ModuleInstance
{
public:
    using Secrets = std::function<QStringList()>;

    CommandModuleInstance(const ModuleManifest &manifest, QString folder, QStringList searchFolders,
                          std::function<void(const QString &)> log, Secrets secrets);
    QCoro::Task<nlohmann::ordered_json> call(EModuleCall operation, nlohmann::ordered_json request,
                                             StopSignalPtr stop) override;

private:
    CommandModuleRun m_run;
    Secrets m_secrets;
};

} // namespace quorvel
