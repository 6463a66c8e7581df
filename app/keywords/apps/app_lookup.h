#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

// The tracked app of the store with that store id, read from the file (not from the
// cache, which may not hold every app); the repository caches what it finds.
// None when no app of the store has the id.
QCoro::Task<std::optional<TrackedApp>> findAppByStoreId(LocalDatabase &database, AppsRepository &apps, EStore store,
                                                        QString storeId);

} // namespace quorvel
