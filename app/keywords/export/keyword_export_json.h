#pragma once

#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/keyword_row.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quorvel {

// One day of a keyword's past: the app's place (none: not in the results), and the
// numbers that lead.
struct KeywordHistoryDay
{
    QString day;
    std::optional<int> rank;
    std::optional<int> volume;
    std::optional<int> difficulty;
    bool operator==(const KeywordHistoryDay &) const = default;
};

struct KeywordWithHistory
{
    KeywordRow row;
    std::vector<KeywordHistoryDay> history;
};

// What the JSON export of keywords writes from.
struct KeywordExportData
{
    TrackedApp app;
    std::vector<AppCard> competitors; // followed rivals: their store ids key "competitorRanks"
    std::vector<KeywordWithHistory> entries;
    std::vector<ExtraNumberColumn> extraColumns;
    std::optional<QString> volumeLabel;
    std::optional<QString> difficultyLabel;
};

// One full keyword object per entry, in order; "history" only when asked for.
std::vector<nlohmann::ordered_json> exportKeywordsJson(const KeywordExportData &data, bool withHistory);
// One entry's object of those.
nlohmann::ordered_json exportKeywordJson(const KeywordExportData &data, const KeywordWithHistory &entry,
                                         bool withHistory);

// The short form of a full keyword object.
nlohmann::ordered_json compactKeywordJson(const nlohmann::ordered_json &full);

// The calendar day of a moment as "yyyy-MM-dd" (UTC).
QString dayKeyOfMoment(const QDateTime &moment);

} // namespace quorvel
