#pragma once

#include "app/sources/runtime/module_manager.h"

namespace quorvel {

// The maker of Dava module instances that start-up hands to the module manager.
ModuleManager::DavaInstanceFactory davaInstanceFactory();

} // namespace quorvel
