#pragma once

#include "app/sources/runtime/module_manager.h"

#include <functional>

namespace quorvel {

// The running instance of a loaded module (a trial times its start), or null
// when the module is not loaded or did not load.
std::shared_ptr<ModuleInstance> loadedModuleInstance(const ModuleManager &manager, const QString &moduleId);

// Hands each line the module writes to its log, masked, to the receiver, until
// the receiver's context object goes or the connection is dropped.
QMetaObject::Connection followModuleLog(const ModuleManager &manager, const QString &moduleId, QObject *context,
                                        std::function<void(const QString &line)> receiver);

} // namespace quorvel
