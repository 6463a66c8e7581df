#pragma once
// The settings file the program tests start the real program with.

#include "app/core/settings/app_settings.h"

#include <QString>

namespace quorvel::test {

// Every store routed to a module, so that the workspace shows no strip of a store that
// nothing reads and the pixels the tests probe stay where they look.
void routeEveryStore(AppSettings &values);

// Writes the values as the home's settings.json; false when the file cannot be written.
bool writeHomeSettings(const QString &home, const AppSettings &values);

} // namespace quorvel::test
