#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

// The rows of adding apps: adding a found app from the main window, and the find-an-app
// form's controller, one for each opening of the form, searching the stores through the
// routed module sources.
void addAddAppRows(ServiceSeeds &seeds);

} // namespace quorvel
