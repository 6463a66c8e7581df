#pragma once

#include "app/core/settings/app_settings.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// The day ("2024-05-31") a moment belongs to: its local date, or with a
// day-boundary hour h, the UTC moment less h hours (one day more when h is
// past noon, so the day is named by the date most of it lies in).
QString dayKeyForBoundaryHour(const QDateTime &moment, std::optional<int> hour);
QString dayKey(const AppSettings &settings, const QDateTime &moment);

} // namespace quorvel
