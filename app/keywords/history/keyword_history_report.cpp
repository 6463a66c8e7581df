/*
 * Turns the stored places and the rows' latest scans into the history report, writes parts of it
 * as JSON and caches histories by app. buildKeywordHistoryReport takes the scanned rows, finds
 * their latest day and has baselineRanks fix one earlier rank per keyword. The change lists and
 * the summaries share those baselines, so they measure the same period. The daily bands come from
 * the stored history instead, and the rivals from the rows' own two rankings. Days are compared as
 * text throughout, which works because "yyyy-MM-dd" keys sort as the days do.
 */
#include "app/keywords/history/keyword_history_report.h"

#include "app/keywords/numbers/number_results.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// With days below 1 the ranks are compared with the previous scan, which gives the daily bands no
// start; they then begin this many days before the latest scan.
constexpr int dailyDaysWithoutWindow = 14;
constexpr int rivalLeaders = 10;
// Stands in for a missing or zero volume in a change's gain, so that such a keyword is still
// ordered by its move. The summaries count it as 0 instead.
constexpr double noVolumeGainWeight = 0.5;

// A baseline that may hold "not listed" as its rank.
struct Baseline
{
    // False means there is nothing to compare with; true with an empty rank means the app was
    // searched for and not listed.
    bool known = false;
    std::optional<int> rank;
};

// The share of a keyword's searches a rank is credited with: 1 at rank 1, falling as the fade
// grows. With a fade of 1, rank 4 gives 0.25; not listed gives 0.
double weightOf(std::optional<int> rank, double fade)
{
    if (!rank || *rank < 1)
        return 0;
    return 1 / std::pow(double(*rank), fade);
}

// Each row must have a day. With the latest scan on day 30 and days = 7, the target is day 23:
// entries on days 20 and 25 give day 20's rank, while entries on 25 and 30 only give day 25's, the
// oldest there is.
std::map<QString, Baseline> baselineRanks(const KeywordHistory &history, int days,
                                          const std::vector<const KeywordRow *> &scanned, const QString &latest)
{
    std::map<QString, Baseline> baselines;
    const QString baselineDay = dayMinusDays(latest, days);
    for (const KeywordRow *row : scanned) {
        Baseline baseline;
        if (days >= 1) {
            if (const DayPlaces *places = history.placesOf(row->keyword.uid); places && !places->empty()) {
                const HistoryEntry entry = places->lastOnOrBefore(baselineDay).value_or(*places->first());
                // An entry from the row's own scan day or later is no earlier state, so a keyword
                // first stored on that day stays without a baseline.
                if (entry.day < *row->day())
                    baseline = {true, entry.rank};
            }
        } else if (row->dayBefore()) {
            baseline = {true, row->rankBefore()};
        }
        // Stored even when unknown: the report looks up each scanned row with at(), which throws
        // on a missing key.
        baselines[row->keyword.uid] = baseline;
    }
    return baselines;
}

// Visibility is the average rank weight, weighted by volume, times 100. With a fade of 1, volume
// 100 at rank 1 and volume 300 at rank 2 give 100 * (100 + 150) / 400 = 62.5. Rows without a scan
// count only in the keyword total.
HistorySummary summarizeRows(const std::vector<const KeywordRow *> &rows, const std::map<QString, Baseline> &baselines,
                             double fade)
{
    HistorySummary summary;
    summary.keywords = int(rows.size());
    double volumes = 0;
    double seen = 0;
    double seenBefore = 0;
    for (const KeywordRow *row : rows) {
        if (!row->day())
            continue;
        ++summary.scanned;
        const auto baseline = baselines.find(row->keyword.uid);
        // Without a known baseline the current rank stands for both ends, so the row neither
        // climbs nor slips and falls in the same band before and after. A known "not listed" is
        // kept as it is.
        const std::optional<int> before =
            baseline != baselines.end() && baseline->second.known ? baseline->second.rank : row->rank();
        const double v = rowVolume(*row).value_or(0);
        const double now = weightOf(row->rank(), fade);
        const double then = weightOf(before, fade);
        if (now > then)
            ++summary.climbed;
        else if (now < then)
            ++summary.slipped;
        volumes += v;
        seen += v * now;
        seenBefore += v * then;
        ++summary.bands[rankBandOf(row->rank())];
        ++summary.bandsBefore[rankBandOf(before)];
        if (!summary.lastScan || *row->day() > *summary.lastScan)
            summary.lastScan = row->day();
    }
    // With no volume at all there is nothing to divide by, and the visibility stays unknown.
    if (volumes > 0) {
        summary.visibilityKnown = true;
        summary.visibility = 100 * seen / volumes;
        summary.visibilityBefore = 100 * seenBefore / volumes;
    }
    return summary;
}

std::vector<DayBands> dailyBands(const KeywordHistory &history, const std::vector<KeywordRow> &rows,
                                 const QString &from, const QString &latest)
{
    std::vector<DayBands> daily;
    std::vector<const DayPlaces *> places;
    for (const KeywordRow &row : rows)
        if (const DayPlaces *found = history.placesOf(row.keyword.uid))
            places.push_back(found);
    for (const QString &day : history.days) {
        if (day < from || day > latest)
            continue;
        DayBands bands{day, {}};
        bool any = false;
        for (const DayPlaces *kept : places) {
            // A keyword not searched that day counts with its last earlier entry, even one before
            // the span. Entries on days 3 and 6 put day 3's rank into day 5's bands, so a partial
            // scan does not shrink the counts.
            const std::optional<HistoryEntry> entry = kept->lastOnOrBefore(day);
            if (!entry)
                continue;
            any = true;
            ++bands.bands[rankBandOf(entry->rank)];
        }
        // A day before the first entry of all these keywords is dropped rather than drawn as
        // zeros.
        if (any)
            daily.push_back(std::move(bands));
    }
    return daily;
}

// Counts, per app, the rows where it now stands above the tracked app and did not before; two such
// rows make it a rival. If the tracked app went from 3 to 5 and a leader from 7 to 2, that row
// counts.
std::vector<RivalGain> risingRivals(const std::vector<KeywordRow> &rows, int kept)
{
    std::map<QString, RivalGain> counted;
    for (const KeywordRow &row : rows) {
        if (!row.day() || !row.dayBefore() || !row.rankBefore())
            continue;
        QSet<QString> onThisRow;
        const int leaders = std::min<int>(int(row.leaders().size()), rivalLeaders);
        for (int i = 0; i < leaders; ++i) {
            const AppCard &leader = row.leaders()[size_t(i)];
            const qsizetype index = row.ranking().indexOf(leader.id);
            // A leader that the ranking does not hold takes its position among the leaders,
            // counted from 1.
            const int placeNow = index >= 0 ? int(index) + 1 : i + 1;
            // When the tracked app is not listed now, each leader counts as above it.
            if (row.rank() && placeNow >= *row.rank())
                continue;
            const qsizetype before = row.rankingBefore().indexOf(leader.id);
            // Already above at the previous scan is no gain; absent from the earlier ranking
            // counts as having been below.
            if (before >= 0 && int(before) + 1 < *row.rankBefore())
                continue;
            if (onThisRow.contains(leader.id))
                continue;
            onThisRow.insert(leader.id);
            RivalGain &gain = counted[leader.id];
            gain.card = leader;
            ++gain.count;
        }
    }
    std::vector<RivalGain> rivals;
    for (const auto &[id, gain] : counted)
        if (gain.count >= 2)
            rivals.push_back(gain);
    // Equal counts go by name, and equal names keep the map's id order, so the cut below is
    // repeatable.
    std::stable_sort(rivals.begin(), rivals.end(), [](const RivalGain &a, const RivalGain &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.card.name < b.card.name;
    });
    // A negative limit is raised to 0 before the cast, which would otherwise make it a huge size.
    if (rivals.size() > size_t(std::max(kept, 0)))
        rivals.resize(size_t(std::max(kept, 0)));
    return rivals;
}

nlohmann::ordered_json rankOrNull(std::optional<int> rank)
{
    return rank ? nlohmann::ordered_json(*rank) : nlohmann::ordered_json();
}

// Writes a 0 for a band without keywords, so readers find the same keys in each object.
nlohmann::ordered_json bandsJson(const BandCounts &bands)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (ERankBand band : enumMembers<ERankBand>()) {
        const auto found = bands.find(band);
        out[enumName(band).toStdString()] = found == bands.end() ? 0 : found->second;
    }
    return out;
}

double oneDecimal(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

std::map<QString, std::optional<int>> periodStartRanks(const KeywordHistory &history, int days,
                                                       const std::vector<KeywordRow> &rows)
{
    std::vector<const KeywordRow *> all;
    all.reserve(rows.size());
    for (const KeywordRow &row : rows)
        all.push_back(&row);
    return periodStartRanksOf(history, days, all);
}

// The period is counted back from the latest scan among the rows passed in, so a subset of rows
// may start on another day. A keyword missing from the result has no baseline; one present with no
// rank was not listed.
std::map<QString, std::optional<int>> periodStartRanksOf(const KeywordHistory &history, int days,
                                                         const std::vector<const KeywordRow *> &rows)
{
    std::vector<const KeywordRow *> scanned;
    QString latest;
    for (const KeywordRow *row : rows) {
        if (!row->day())
            continue;
        scanned.push_back(row);
        latest = std::max(latest, *row->day());
    }
    std::map<QString, std::optional<int>> starts;
    for (const auto &[uid, baseline] : baselineRanks(history, days, scanned, latest)) {
        if (baseline.known)
            starts[uid] = baseline.rank;
    }
    return starts;
}

// Order of choice: a chosen number that is not the built-in one, the built-in volume without the
// own part, the chosen number whatever its source, and last the plain built-in volume.
std::optional<int> rowVolume(const KeywordRow &row)
{
    const std::optional<NumberResult> chosen =
        row.numberResults ? std::optional<NumberResult>(row.numberResults->volume) : std::nullopt;
    if (chosen && chosen->value && !usesBuiltInNumber(*chosen))
        return chosen->value;
    if (row.builtIn.volumeWithoutOwn)
        return row.builtIn.volumeWithoutOwn;
    if (chosen && chosen->value)
        return chosen->value;
    return row.builtIn.volume;
}

HistoryReport buildKeywordHistoryReport(const KeywordHistory &history, int days, const std::vector<KeywordRow> &rows,
                                        const VerdictRules &rules, int rivalsKept)
{
    const double fade = rules.calibration.visibilityFade;
    HistoryReport report;
    std::vector<const KeywordRow *> all;
    std::vector<const KeywordRow *> scanned;
    for (const KeywordRow &row : rows) {
        all.push_back(&row);
        if (row.day())
            scanned.push_back(&row);
    }
    if (scanned.empty()) {
        report.summary.keywords = int(rows.size());
        return report;
    }
    QString latest;
    for (const KeywordRow *row : scanned)
        latest = std::max(latest, *row->day());
    const std::map<QString, Baseline> baselines = baselineRanks(history, days, scanned, latest);

    for (const KeywordRow *row : scanned) {
        const Baseline &baseline = baselines.at(row->keyword.uid);
        // Equality covers "not listed" at both ends too, which is no change.
        if (!baseline.known || baseline.rank == row->rank())
            continue;
        const std::optional<int> volume = rowVolume(*row);
        const double v = volume && *volume > 0 ? double(*volume) : noVolumeGainWeight;
        // From rank 4 to 2 with a fade of 1 and volume 200, the gain is (0.5 - 0.25) * 200 = 50;
        // without a volume it is 0.125.
        KeywordRankChange change{*row, baseline.rank, row->rank(),
                                 (weightOf(row->rank(), fade) - weightOf(baseline.rank, fade)) * v};
        (change.gain > 0 ? report.climbed : report.slipped).push_back(std::move(change));
    }
    std::stable_sort(report.climbed.begin(), report.climbed.end(),
                     [](const KeywordRankChange &a, const KeywordRankChange &b) { return a.gain > b.gain; });
    // Losses are negative, so ascending order puts the heaviest first; ties keep the rows' order.
    std::stable_sort(report.slipped.begin(), report.slipped.end(),
                     [](const KeywordRankChange &a, const KeywordRankChange &b) { return a.gain < b.gain; });

    report.summary = summarizeRows(all, baselines, fade);
    std::map<QString, std::vector<const KeywordRow *>> byMarket;
    for (const KeywordRow *row : all)
        byMarket[row->keyword.marketCode].push_back(row);
    // Markets reuse the baselines counted from the latest scan overall, not from each market's
    // own.
    for (const auto &[market, marketRows] : byMarket)
        report.perMarket[market] = summarizeRows(marketRows, baselines, fade);

    report.from = dayMinusDays(latest, days >= 1 ? days : dailyDaysWithoutWindow);
    report.daily = dailyBands(history, rows, *report.from, latest);
    report.rivals = risingRivals(rows, rivalsKept);
    return report;
}

nlohmann::ordered_json rankChangeJson(const KeywordRankChange &change)
{
    const std::optional<int> chosen =
        change.row.numberResults ? change.row.numberResults->volume.value : std::optional<int>();
    const std::optional<int> volume = chosen ? chosen : change.row.builtIn.volume;
    return {{"keyword", change.row.keyword.phrase.toStdString()},
            {"market", change.row.keyword.marketCode.toStdString()},
            {"before", rankOrNull(change.before)},
            {"after", rankOrNull(change.after)},
            {"volume", rankOrNull(volume)}};
}

nlohmann::ordered_json historySummaryJson(const HistorySummary &summary)
{
    nlohmann::ordered_json out;
    out["keywords"] = summary.keywords;
    out["scanned"] = summary.scanned;
    if (summary.lastScan)
        out["lastScan"] = summary.lastScan->toStdString();
    out["visibility"] = oneDecimal(summary.visibility);
    out["visibilityBefore"] = oneDecimal(summary.visibilityBefore);
    out["ranks"] = bandsJson(summary.bands);
    out["ranksBefore"] = bandsJson(summary.bandsBefore);
    out["climbed"] = summary.climbed;
    out["slipped"] = summary.slipped;
    return out;
}

// Storing again moves the app to the back, so the entry stored longest ago is dropped first; find
// does not change that order.
void KeywordHistoryCache::store(const QString &appId, KeywordHistory history)
{
    m_entries.remove_if([&](const auto &entry) { return entry.first == appId; });
    m_entries.emplace_back(appId, std::move(history));
    while (m_entries.size() > kept)
        m_entries.pop_front();
}

std::optional<KeywordHistory> KeywordHistoryCache::find(const QString &appId) const
{
    for (const auto &[id, history] : m_entries)
        if (id == appId)
            return history;
    return std::nullopt;
}

void cacheKeywordHistory(KeywordHistoryCache &cache, const QString &appId, KeywordHistory history)
{
    cache.store(appId, std::move(history));
}

// A key that is not a date comes back unchanged. A negative count goes forward.
QString dayMinusDays(const QString &day, int count)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid())
        return day;
    return date.addDays(-qint64(count)).toString(Qt::ISODate);
}

} // namespace quorvel
