/*
 * Looks up the instance of a loaded module, and passes the log lines of one module from the
 * manager's moduleLog signal to a receiver.
 */
#include "app/sources/runtime/module_log_follow.h"

namespace quorvel {

std::shared_ptr<ModuleInstance> loadedModuleInstance(const ModuleManager &manager, const QString &moduleId)
{
    const LoadedModule *entry = manager.module(moduleId);
    return entry ? entry->instance : nullptr;
}

QMetaObject::Connection followModuleLog(const ModuleManager &manager, const QString &moduleId, QObject *context,
                                        std::function<void(const QString &line)> receiver)
{
    return QObject::connect(&manager, &ModuleManager::moduleLog, context,
                            [moduleId, receiver = std::move(receiver)](const QString &text, const QString &from) {
                                // The signal carries the lines of the manager's other modules too,
                                // so those are dropped here.
                                if (from == moduleId)
                                    receiver(text);
                            });
}

} // namespace quorvel
