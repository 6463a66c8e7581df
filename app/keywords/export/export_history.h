#pragma once

#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/history/keyword_row_history.h"

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

// The export's entries with their history day by day (from the first day on, when given),
// the chosen sources' numbers leading, read for all entries at once. `stopped` is asked
// between groups of phrases; a stop raises ExportCancelled. `progress` hears the entries
// whose history is read of all that have one, after each group of phrases.
QCoro::Task<KeywordExportData> withExportHistory(RowHistorySources sources, KeywordExportData data,
                                                 std::map<QString, double> marketScales,
                                                 std::optional<QString> firstDay, std::function<bool()> stopped = {},
                                                 std::function<void(int done, int total)> progress = {});

} // namespace quorvel
