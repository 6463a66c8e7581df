#pragma once

#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_workspace.h"

#include <memory>

namespace quorvel {

// Keeps the workspace's number columns on the settings in force: the choices, the main
// sources ("leads") and the column picks ("numbersShown") are handed over now and again
// whenever one of the settings they follow changes. The watch ends with either object.
QMetaObject::Connection watchNumberColumnContext(KeywordWorkspace &workspace, SettingsStore &settings,
                                                 std::shared_ptr<NumberSourceChoicesUseCase> choices);

} // namespace quorvel
