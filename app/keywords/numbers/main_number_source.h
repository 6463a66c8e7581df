#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_store.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

// Makes the source the main one of that kind of number in that store and saves the
// settings; the other kind and the other stores keep theirs. Never throws: a failed
// save becomes an error notice and the stored choice stays.
QCoro::Task<void> chooseMainNumberSource(SettingsStore &settings, EStore store, NumberKind kind, NumberLead source);

} // namespace quorvel
