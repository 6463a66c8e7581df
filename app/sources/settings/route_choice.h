#pragma once

// Choosing the module that serves one store and data kind, in the store table.

#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace quorvel {

class SettingsStore;

// The table with the route set to the source from the day given, or cleared for none;
// the same table when the source is the one routed already.
SourceRouteTable withSourceRoute(const SourceRouteTable &routes, EStore store, DataKind kind,
                                 const std::optional<QString> &sourceId, const QString &day);

// Saves the settings with that route; saves nothing when it does not change.
QCoro::Task<void> setSourceRoute(SettingsStore &settings, EStore store, DataKind kind, std::optional<QString> sourceId,
                                 QString day);

} // namespace quorvel
