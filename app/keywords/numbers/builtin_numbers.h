#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/core/util/shared_optional.h"
#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// How the built-in volume came about; the member names are the keys formulas
// read it under.
struct VolumeTrace
{
    int looked = 0; // results looked at
    int targeting = 0; // of them, with a relevance above 0
    int wholeApps = 0;
    double wholeMass = 0;
    double leadMass = 0;
    double wholeSpread = 0;
    double leadCounted = 0;
    bool leadIsBrand = false;
    int apartApps = 0;
    double apartMass = 0;
    double apartSpread = 0;
    double apartPoints = 0;
    double fullMass = 0;
    double curve = 0;
    double fullSpread = 0;
    double unit = 0;

    bool operator==(const VolumeTrace &) const = default;
};

// How the built-in difficulty came about.
struct DifficultyTrace
{
    int apps = 0; // sizes that made the median
    double median = 0;
    double marketScale = 1;
    double zeroAt = 0;
    double fullAt = 0;

    bool operator==(const DifficultyTrace &) const = default;
};

// The numbers the app works out itself from a stored search snapshot.
struct BuiltInNumbers
{
    std::optional<int> volume;
    std::optional<int> volumeWithoutOwn;
    std::optional<int> difficulty;
    int targetingApps = 0;
    std::optional<qint64> topMedian;
    // Out of line: every row of a table holds these, most rows of a large one without them.
    SharedOptional<VolumeTrace> volumeTrace;
    SharedOptional<DifficultyTrace> difficultyTrace;

    bool operator==(const BuiltInNumbers &) const = default;
};

// From the leading cards (in result order) and the ranking of a snapshot.
// ownStoreId: the app whose numbers these are, absent for an idea; marketScale:
// the market against the reference market (1 when it has none). knownRelevance: the
// titles' relevance to the phrase of the first leaders, when the caller has it already;
// the others' is worked out here.
BuiltInNumbers computeBuiltInNumbers(PhraseMatchCache &cache, const std::vector<AppCard> &leaders,
                                     const std::optional<QString> &ownStoreId, const QString &phrase,
                                     const QStringList &ranking, EStore store, double marketScale,
                                     const VerdictRules &rules, std::span<const double> knownRelevance = {});

// How many leading results the volume looks at in a store.
int volumeDepth(EStore store, const FormulaCalibration &calibration);
// Ratings in the App Store; installs (the geometric middle of a range) elsewhere.
std::optional<double> appAudienceSize(const AppCard &card, EStore store);
double medianOf(std::vector<double> numbers);
// The difficulty of a median size on the store's scale, 0 to 100.
int difficultyFromSize(double size, double zeroAt, double fullAt);
// The difficulty of a phrase whose leaders' median audience is `size` in a store's market;
// an App Store market's sizes are measured against the reference market by its scale.
int difficultyOfAudience(EStore store, double size, double marketScale, const FormulaCalibration &calibration);

// The traces as formulas read them: counts as integers, the rest as reals.
nlohmann::ordered_json volumeTraceJson(const VolumeTrace &trace);
nlohmann::ordered_json difficultyTraceJson(const DifficultyTrace &trace);
// The built-in numbers as formulas read them ("ours"): absent members are null.
nlohmann::ordered_json builtInNumbersJson(const BuiltInNumbers &numbers);

} // namespace quorvel
