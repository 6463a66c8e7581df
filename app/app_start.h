#pragma once

// The start-up's screen steps. The core's start knows no screen; the app above both
// hands it the faces and look of the windows and the dialog that asks before a quit.

#include "app/core/startup/app_startup.h"

namespace quorvel {

// Fills the screen steps of the start: the bundled faces and the app's style before the
// services, and the quit question as the app's dialog.
void addScreenSteps(StartupOptions &options);

} // namespace quorvel
