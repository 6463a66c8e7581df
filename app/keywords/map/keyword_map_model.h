#pragma once

#include "app/core/util/enums.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/table/keyword_groups.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// Which points of the backdrop give way to the others.
MapLayer verdictLayer(EStance verdict);
// Which points win a label: target 4 down to dead 0.
int verdictWeight(EStance verdict);

// One point of the keyword map: a keyword in a market, a phrase over its markets, or
// the hub of an opened phrase.
struct KeywordMapPoint
{
    double difficulty = 0; // 0-100, left to right
    double volume = 0; // 0-100, bottom to top
    EStance verdict = EStance::unchecked;
    QString label;
    QString title;
    QString rankBadge; // "#3" within the top ten, else empty (always for an idea)
    QString subtitle;
    int sizeLevel = 1; // 1 to 5
    double rankStrength = 0; // 0 to 1
    int weight = 0;
    MapLayer layer = MapLayer::backdrop;
    QString phrase;
    bool hub = false;
    bool selected = false;
    bool inZone = false;
    bool favorite = false;
    double difficultyBar = 0;
    QString barLabel;
};

// What a point stands for: a group, and one of its rows (none for merged and hub points).
struct MapPointSource
{
    size_t group = 0;
    std::optional<size_t> row;
    bool operator==(const MapPointSource &) const = default;
};

struct KeywordMapModel
{
    std::vector<KeywordMapPoint> points;
    std::vector<MapPointSource> sources;
    int volumeBar = 0;
    int hardBar = 0;
    int selectedBar = 0;
    std::vector<int> otherBars;
    int placed = 0;
    int inZone = 0;
    int inTopTen = 0;
    int withoutNumbers = 0; // rows, or phrases when merging, that lack a volume or a difficulty
    std::vector<std::pair<EStance, int>> verdictCounts;
};

// What the map is drawn from beside the groups.
struct KeywordMapInput
{
    VerdictRules rules;
    bool merge = false; // merging on and the all-markets view on
    bool allMarketsView = false;
    bool idea = false;
    bool compact = false;
    QSet<QString> expandedPhrases;
    std::optional<QString> selectedUid;
    QString selectedMarket;
    // The difficulty up to which the app still counts as near the leaders in a market;
    // the hard bar where none is given.
    std::function<int(const QString &marketCode)> difficultyBarOf;
};

// Volume and difficulty as the map places a row; none when either is missing.
std::optional<std::pair<int, int>> mapNumbersOfRow(const KeywordRow &row);
bool inTargetZone(double volume, double difficulty, double bar, const VerdictRules &rules);

// The points, bars and counts of the groups. A row without both numbers is counted and
// never placed.
KeywordMapModel buildKeywordMapModel(const KeywordMapInput &input, const std::vector<KeywordGroup> &groups);

// An earlier day of a keyword as the map would place it.
struct MapTrailDay
{
    QString day;
    std::optional<double> plottedVolume;
    std::optional<int> difficulty;
};

// The earlier positions of the points with rows: at most the six most recent days with
// both numbers, never the day the point shows. `historyOf` gives a row's days oldest first.
std::map<size_t, std::vector<std::pair<double, double>>>
mapTrails(const KeywordMapModel &model, const std::vector<KeywordGroup> &groups,
          const std::function<std::vector<MapTrailDay>(const KeywordRow &)> &historyOf);

} // namespace quorvel
