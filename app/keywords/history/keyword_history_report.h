#pragma once

#include "app/keywords/history/keyword_history.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <nlohmann/json.hpp>

#include <list>
#include <map>
#include <optional>
#include <vector>

namespace quorvel {

using BandCounts = std::map<ERankBand, int>;

struct KeywordRankChange
{
    KeywordRow row;
    std::optional<int> before;
    std::optional<int> after;
    double gain = 0;
};

struct DayBands
{
    QString day;
    BandCounts bands;
    bool operator==(const DayBands &) const = default;
};

struct HistorySummary
{
    int keywords = 0;
    int scanned = 0;
    BandCounts bands;
    BandCounts bandsBefore;
    double visibility = 0;
    // Whether any scanned keyword has a volume: without one the share is not known
    // (it is no 0), as with Google Play and no source of volumes.
    bool visibilityKnown = false;
    double visibilityBefore = 0;
    int climbed = 0;
    int slipped = 0;
    std::optional<QString> lastScan;
    bool operator==(const HistorySummary &) const = default;
};

struct RivalGain
{
    AppCard card;
    int count = 0;
    bool operator==(const RivalGain &) const = default;
};

struct HistoryReport
{
    HistorySummary summary;
    std::map<QString, HistorySummary> perMarket;
    std::vector<KeywordRankChange> slipped;
    std::vector<KeywordRankChange> climbed;
    std::vector<DayBands> daily;
    std::optional<QString> from;
    std::vector<RivalGain> rivals;
};

// How the app's keywords did over the last `days` (0 or less: against each row's
// previous search, with a daily series of 14 days).
// The overview page shows three rivals that rose; an agent may read more.
HistoryReport buildKeywordHistoryReport(const KeywordHistory &history, int days, const std::vector<KeywordRow> &rows,
                                        const VerdictRules &rules, int rivalsKept = 3);

// The volume the report weighs a row by: a chosen volume not the built-in one,
// else the built-in volume without the own app, else the volume.
std::optional<int> rowVolume(const KeywordRow &row);

// Each searched row's rank at the start of the period (none: not listed then), by
// keyword id; rows without a known start are left out.
std::map<QString, std::optional<int>> periodStartRanks(const KeywordHistory &history, int days,
                                                       const std::vector<KeywordRow> &rows);
// The same over the rows in place.
std::map<QString, std::optional<int>> periodStartRanksOf(const KeywordHistory &history, int days,
                                                         const std::vector<const KeywordRow *> &rows);

nlohmann::ordered_json rankChangeJson(const KeywordRankChange &change);
nlohmann::ordered_json historySummaryJson(const HistorySummary &summary);

// The histories of the last five apps read; storing an app again makes it the newest.
class KeywordHistoryCache
{
public:
    static constexpr size_t kept = 5;
    void store(const QString &appId, KeywordHistory history);
    std::optional<KeywordHistory> find(const QString &appId) const;

private:
    std::list<std::pair<QString, KeywordHistory>> m_entries; // oldest first
};
void cacheKeywordHistory(KeywordHistoryCache &cache, const QString &appId, KeywordHistory history);

// The day key `count` days before `day` ("yyyy-MM-dd").
QString dayMinusDays(const QString &day, int count);

} // namespace quorvel
