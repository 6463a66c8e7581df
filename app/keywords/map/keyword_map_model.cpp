/*
 * Turns keyword groups into the points, difficulty bars and counts of a volume-by-difficulty map.
 * buildKeywordMapModel walks the groups once: with merging on, a phrase with two or more placeable
 * rows becomes one averaged point, and an expanded one becomes a hub followed by its rows' points.
 * The points and sources vectors grow together, so the same index in both means the same point.
 * mapTrails uses that index to find a point's row again, and therefore needs the very groups the
 * model was built from, in the same order.
 */
#include "app/keywords/map/keyword_map_model.h"

#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

MapLayer verdictLayer(EStance verdict)
{
    switch (verdict) {
    case EStance::target:
    case EStance::push:
    case EStance::hold:
        return MapLayer::main;
    case EStance::hard:
        return MapLayer::aside;
    // Everything not named above lands here, including swap, although verdictWeight gives swap the
    // same weight as hard.
    default:
        return MapLayer::backdrop;
    }
}

int verdictWeight(EStance verdict)
{
    switch (verdict) {
    case EStance::target:
        return 4;
    case EStance::push:
    case EStance::hold:
        return 3;
    case EStance::hard:
    case EStance::swap:
        return 2;
    case EStance::dead:
        return 0;
    // Verdicts not named above weigh 1, which keeps them ahead of dead.
    default:
        return 1;
    }
}

std::optional<std::pair<int, int>> mapNumbersOfRow(const KeywordRow &row)
{
    const std::optional<int> volume = rowVolume(row);
    // builtIn is read only when the row has no numberResults at all; the two sources are not mixed
    // to fill a gap in the difficulty.
    const std::optional<int> difficulty =
        row.numberResults ? row.numberResults->difficulty.value : row.builtIn.difficulty;
    if (!volume || !difficulty)
        return std::nullopt;
    return std::make_pair(*volume, *difficulty);
}

bool inTargetZone(double volume, double difficulty, double bar, const VerdictRules &rules)
{
    // Both limits are inclusive: a point exactly on the demand line and exactly on its bar is in
    // the zone.
    return volume >= rules.solidDemand && difficulty <= bar;
}

namespace {

// Tallies what the map shows, one call per phrase or row. A merged phrase is counted once and its
// opened rows are not counted again, so the sum over byVerdict equals placed.
struct Counts
{
    int placed = 0;
    int inZone = 0;
    int inTopTen = 0;
    std::map<EStance, int> byVerdict;

    void count(EStance verdict, bool zone, bool topTen)
    {
        ++placed;
        inZone += zone ? 1 : 0;
        inTopTen += topTen ? 1 : 0;
        ++byVerdict[verdict];
    }
};

QString brandWord()
{
    // Falls back to the English word when the current translation has no text under this key.
    const auto entry = texts::currentTranslations().translationByKey(QStringView(u"keywords.brand"));
    return entry.isText() ? entry.text() : QStringLiteral("brand");
}

QString countryCodeOf(const QString &marketCode)
{
    const auto market = marketByCode(marketCode);
    // A market the tables do not know shows its code unchanged.
    return market ? market->country.toUpper() : marketCode;
}

QString rankBadge(std::optional<int> rank, bool idea)
{
    // Rank 10 still gets a badge, rank 11 does not.
    if (idea || !rank || *rank > 10)
        return {};
    return QStringLiteral("#%1").arg(*rank);
}

QString rankText(std::optional<int> rank)
{
    return rank ? QStringLiteral("#%1").arg(*rank) : QStringLiteral("–");
}

// Takes the verdict with the lowest enumerator value among all the group's rows, those without map
// numbers included. The order of EStance's members thus decides which verdict a merged point
// shows, and reordering them changes the map. An empty group gives unchecked.
EStance groupVerdict(const KeywordGroup &group)
{
    std::optional<EStance> first;
    for (const auto &row : group.rows)
        if (!first || row.verdict < *first)
            first = row.verdict;
    return first.value_or(EStance::unchecked);
}

// The smallest rank over all the rows, including rows that cannot be placed; none when no row is
// ranked.
std::optional<int> bestRank(const KeywordGroup &group)
{
    std::optional<int> best;
    for (const auto &row : group.rows)
        if (row.rank() && (!best || *row.rank() < *best))
            best = row.rank();
    return best;
}

} // namespace

KeywordMapModel buildKeywordMapModel(const KeywordMapInput &input, const std::vector<KeywordGroup> &groups)
{
    const VerdictRules &rules = input.rules;
    std::map<QString, int> barCache;
    // A market's bar never falls below the hard bar: with hardDifficulty 60, a market answering 45
    // gets 60 and one answering 72 keeps 72. The cache means difficultyBarOf is asked at most once
    // per market in a build.
    const auto barOf = [&](const QString &market) {
        auto found = barCache.find(market);
        if (found == barCache.end())
            found = barCache
                        .emplace(market,
                                 input.difficultyBarOf ? std::max(rules.hardDifficulty, input.difficultyBarOf(market))
                                                       : rules.hardDifficulty)
                        .first;
        return found->second;
    };
    KeywordMapModel model;
    model.volumeBar = rules.solidDemand;
    model.hardBar = rules.hardDifficulty;
    model.selectedBar = barOf(input.selectedMarket);
    Counts counts;
    QStringList marketsWithPoints;

    for (size_t g = 0; g < groups.size(); ++g) {
        const KeywordGroup &group = groups[g];
        std::vector<size_t> placedRows;
        for (size_t r = 0; r < group.rows.size(); ++r)
            if (mapNumbersOfRow(group.rows[r])) {
                placedRows.push_back(r);
                if (!marketsWithPoints.contains(group.rows[r].keyword.marketCode))
                    marketsWithPoints << group.rows[r].keyword.marketCode;
            }
        // Counts the group's rows with at least low demand, a missing volume read as 0, and holds
        // the result within 1 to 5: no such row gives 1, seven give 5. Every point of the group
        // shares this size.
        int sizeLevel = 0;
        for (const auto &row : group.rows)
            sizeLevel += rowVolume(row).value_or(0) >= rules.lowDemand ? 1 : 0;
        sizeLevel = std::clamp(sizeLevel, 1, 5);

        // When merging, a phrase without a placeable row counts once. Without merging the group
        // goes on to the row loop, which counts each such row.
        if (input.merge && placedRows.empty()) {
            ++model.withoutNumbers;
            continue;
        }
        const bool starred =
            std::any_of(group.rows.begin(), group.rows.end(), [](const KeywordRow &r) { return r.keyword.favorite; });
        const bool brand =
            std::any_of(group.rows.begin(), group.rows.end(), [](const KeywordRow &r) { return r.keyword.brand; });
        const bool expanded = input.expandedPhrases.contains(group.phrase);
        bool merged = false;
        // A single placeable row is not averaged; it goes through the row loop and keeps its row
        // as its source, so it can still have a trail.
        if (input.merge && placedRows.size() >= 2) {
            merged = true;
            // Plain averages over the placeable rows. Volumes 40 and 60, difficulties 30 and 50
            // and bars 60 and 71 give a point at volume 50 and difficulty 40 with bar 66, rounded
            // from 65.5.
            double volume = 0, difficulty = 0, bars = 0;
            for (size_t r : placedRows) {
                const auto numbers = *mapNumbersOfRow(group.rows[r]);
                volume += numbers.first;
                difficulty += numbers.second;
                bars += barOf(group.rows[r].keyword.marketCode);
            }
            const double n = double(placedRows.size());
            volume /= n;
            difficulty /= n;
            const double bar = std::round(bars / n);
            const bool zone = inTargetZone(volume, difficulty, bar, rules);
            const EStance verdict = groupVerdict(group);
            const auto best = bestRank(group);
            counts.count(verdict, zone, best && *best <= 10);
            KeywordMapPoint point;
            point.difficulty = difficulty;
            point.volume = volume;
            point.verdict = verdict;
            point.label = group.phrase;
            point.phrase = group.phrase;
            point.sizeLevel = sizeLevel;
            point.weight = verdictWeight(verdict);
            point.inZone = zone;
            point.difficultyBar = bar;
            // A hub carries only its title and position; badge, subtitle, favorite and selection
            // are left to the row points that follow it.
            if (expanded) {
                point.title = group.phrase;
                point.hub = true;
                point.layer = MapLayer::main;
            } else {
                point.title = (starred ? QStringLiteral("★ ") : QString()) + group.phrase +
                    (brand ? QStringLiteral(" · ") + brandWord() : QString());
                point.rankBadge = rankBadge(best, input.idea);
                point.subtitle = verdictIconAndLabel(verdict, input.idea).label +
                    (input.idea ? QString() : QStringLiteral(" · ") + rankText(best));
                // Strength is the share of top-ten rows among the rows that have a day: one of
                // four gives 0.25. Rows without a day are left out of both numbers, and with none
                // at all the strength is 0 instead of a division by zero.
                int ranked = 0, searched = 0;
                for (const auto &row : group.rows) {
                    searched += row.day() ? 1 : 0;
                    ranked += row.day() && row.rank() && *row.rank() <= 10 ? 1 : 0;
                }
                point.rankStrength = searched ? double(ranked) / searched : 0;
                point.layer = verdictLayer(verdict);
                point.favorite = starred;
                point.selected = input.selectedUid &&
                    std::any_of(group.rows.begin(), group.rows.end(),
                                [&](const KeywordRow &r) { return r.keyword.uid == *input.selectedUid; });
                point.barLabel = QString::number(int(bar));
            }
            model.points.push_back(point);
            // Pushed right after the point to keep both vectors the same length. The empty row
            // tells mapTrails to skip this point.
            model.sources.push_back({g, std::nullopt});
            // A closed phrase is finished with its one point; an opened one falls through so its
            // rows are drawn around the hub.
            if (!expanded)
                continue;
        }
        for (size_t r = 0; r < group.rows.size(); ++r) {
            const KeywordRow &row = group.rows[r];
            const auto numbers = mapNumbersOfRow(row);
            if (!numbers) {
                // With merging on, a phrase that gets this far has other rows on the map, so its
                // gaps are not reported.
                if (!input.merge)
                    ++model.withoutNumbers;
                continue;
            }
            const int bar = barOf(row.keyword.marketCode);
            const bool zone = inTargetZone(numbers->first, numbers->second, bar, rules);
            // The rows of an opened phrase were already counted through their hub.
            if (!merged)
                counts.count(row.verdict, zone, row.rank() && *row.rank() <= 10);
            KeywordMapPoint point;
            point.difficulty = numbers->second;
            point.volume = numbers->first;
            point.verdict = row.verdict;
            point.phrase = group.phrase;
            // The country is added only where several points of one phrase can stand side by side;
            // a merged phrase that is not opened keeps the bare phrase.
            point.label = input.allMarketsView && (!input.merge || expanded)
                ? group.phrase + QStringLiteral(" · ") + countryCodeOf(row.keyword.marketCode)
                : group.phrase;
            point.title = (row.keyword.favorite ? QStringLiteral("★ ") : QString()) + group.phrase +
                (row.keyword.brand ? QStringLiteral(" · ") + brandWord() : QString());
            point.rankBadge = rankBadge(row.rank(), input.idea);
            point.subtitle = verdictIconAndLabel(row.verdict, input.idea).label +
                (input.idea ? QString() : QStringLiteral(" · ") + rankText(row.rank()));
            point.sizeLevel = sizeLevel;
            // Falls in tenths from 1.0 at rank 1 to 0.1 at rank 10, and is 0 beyond that or
            // without a rank.
            point.rankStrength = row.rank() && *row.rank() >= 1 && *row.rank() <= 10 ? (11 - *row.rank()) / 10.0 : 0;
            point.weight = verdictWeight(row.verdict);
            // Opening a phrase lifts its rows to the main layer whatever their verdicts.
            point.layer = expanded ? MapLayer::main : verdictLayer(row.verdict);
            point.selected = input.selectedUid && row.keyword.uid == *input.selectedUid;
            point.inZone = zone;
            point.favorite = row.keyword.favorite;
            point.difficultyBar = bar;
            point.barLabel = countryCodeOf(row.keyword.marketCode) + QLatin1Char(' ') + QString::number(bar);
            model.points.push_back(point);
            model.sources.push_back({g, r});
        }
    }
    // Collects each differing bar once: markets sharing the selected market's bar, or a bar
    // already listed, add nothing.
    for (const auto &market : marketsWithPoints) {
        const int bar = barOf(market);
        if (market == input.selectedMarket || bar == model.selectedBar ||
            std::find(model.otherBars.begin(), model.otherBars.end(), bar) != model.otherBars.end())
            continue;
        model.otherBars.push_back(bar);
    }
    model.placed = counts.placed;
    model.inZone = counts.inZone;
    model.inTopTen = counts.inTopTen;
    // Walking the enum gives the counts a fixed order and leaves out verdicts that no counted
    // point has.
    for (const EStance verdict : enumMembers<EStance>())
        if (const auto found = counts.byVerdict.find(verdict); found != counts.byVerdict.end() && found->second > 0)
            model.verdictCounts.emplace_back(verdict, found->second);
    return model;
}

std::map<size_t, std::vector<std::pair<double, double>>>
mapTrails(const KeywordMapModel &model, const std::vector<KeywordGroup> &groups,
          const std::function<std::vector<MapTrailDay>(const KeywordRow &)> &historyOf)
{
    constexpr size_t trailDays = 6;
    std::map<size_t, std::vector<std::pair<double, double>>> trails;
    for (size_t i = 0; i < model.sources.size(); ++i) {
        const auto &source = model.sources[i];
        if (!source.row)
            continue;
        const KeywordRow &row = groups[source.group].rows[*source.row];
        std::vector<std::pair<double, double>> pairs;
        // Skips the day the point itself shows. The pairs hold volume first and difficulty second.
        for (const auto &day : historyOf(row))
            if (day.day != row.day().value_or(QString()) && day.plottedVolume && day.difficulty)
                pairs.emplace_back(*day.plottedVolume, double(*day.difficulty));
        // The days arrive oldest first, so the surplus is cut from the front: of nine usable days
        // the first three go.
        if (pairs.size() > trailDays)
            pairs.erase(pairs.begin(), pairs.end() - trailDays);
        // Keyed by the point's index in the model; a point without usable days has no entry.
        if (!pairs.empty())
            trails.emplace(i, std::move(pairs));
    }
    return trails;
}

} // namespace quorvel
