#pragma once

#include "app/sources/calls/source_call_tallies.h"

#include <QString>

#include <chrono>

namespace quorvel {

// The diagnostic line of a scan or probe: its phrases and time, what each source did
// since `before`, and the time waited after refusals. Only sources called since
// `before` get a part.
QString scanReportLine(const QString &label, std::chrono::microseconds elapsed, const SourceCallTallies &before,
                       const SourceCallTallies &now, int phrases,
                       std::chrono::microseconds waited = std::chrono::microseconds(0));
// Writes the line with the current tallies to the debug log.
void writeScanReport(const QString &label, std::chrono::microseconds elapsed, const SourceCallTallies &before,
                     int phrases, std::chrono::microseconds waited = std::chrono::microseconds(0));

} // namespace quorvel
