#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// The shell's rows of the services: the screen-context holder, the folders store, the
// apps' and folders' use cases, the layout preferences, the shell controller and the
// chat controller's start.
void addShellRows(ServiceSeeds &seeds);

} // namespace quorvel
