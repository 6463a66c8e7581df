#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/routing/source_routing.h"

#include <functional>
#include <optional>

namespace quorvel {

// What a scan asks of the routing and the settings, so that the routing's owner and
// tests can each give their own.
struct ScanRouting
{
    std::function<ResolvedSource(const QString &marketCode, DataKind kind)> resolve;
    std::function<std::optional<QString>(const QString &marketCode, DataKind kind)> routedSourceId;
    // The results source routed for a whole store, the lane of its scans.
    std::function<std::optional<QString>(EStore store)> storeResultsSourceId;
    std::function<AppSettings()> settings;
    // How many leading results keep their cards (the calibration's depth).
    std::function<int(const QString &marketCode)> leaderCount;
};

// Routing through the loaded modules and the current settings; ten leaders per market
// until the calibration gives its depths.
ScanRouting moduleScanRouting(const ModuleManager &modules, std::function<AppSettings()> settings);

} // namespace quorvel
