/*
 * Keeps one prepared run per module, built from its manifest, and copies it for each call, so
 * overlapping calls never write to the same run. Each copy gets a fresh environment and a fresh
 * list of secrets to mask before it goes to callCommandModule. The instance for a module that
 * cannot run starts nothing and fails with its stored reason.
 */
#include "app/sources/runtime/command_module_instance.h"

#include "app/sources/runtime/launch_texts.h"

namespace quorvel {

CommandModuleInstance::CommandModuleInstance(const ModuleManifest &manifest, QString folder, QStringList searchFolders,
                                             std::function<void(const QString &)> log, Secrets secrets)
    : m_secrets(std::move(secrets))
{
    m_run.moduleName = manifest.name;
    m_run.command = manifest.run.command;
    m_run.answerLimit = manifest.answerLimit;
    m_run.folder = std::move(folder);
    m_run.searchFolders = std::move(searchFolders);
    m_run.log = std::move(log);
}

QCoro::Task<nlohmann::ordered_json> CommandModuleInstance::call(EModuleCall, nlohmann::ordered_json request,
                                                                StopSignalPtr stop)
{
    CommandModuleRun run = m_run;
    // Read at each call: the app's environment and the saved secrets may change.
    run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
    run.secrets = m_secrets ? m_secrets() : QStringList();
    co_return co_await callCommandModule(std::move(run), std::move(request), std::move(stop));
}

QCoro::Task<nlohmann::ordered_json> UnusableInstance::call(EModuleCall, nlohmann::ordered_json, StopSignalPtr)
{
    throw moduleStartFailure(m_moduleName, m_reason);
    // Never reached, but it makes this a coroutine: the exception is kept in the task and reaches
    // the caller at co_await.
    co_return nlohmann::ordered_json();
}

} // namespace quorvel
