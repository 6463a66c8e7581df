/*
 * Works out a phrase's volume and difficulty from the leading cards of a search, along with traces
 * of the steps between. computeBuiltInNumbers picks the distinct leaders, weighs each by audience,
 * relevance and place, and passes the weights to volumeFromLeaders, while the difficulty comes
 * from the median audience near the top. Both scores are placed on logarithmic scales whose bounds
 * come from the calibration. The JSON functions at the end lay out the results for formulas.
 */
#include "app/keywords/numbers/builtin_numbers.h"

#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/ranking_place.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvel {

namespace {

// One looked-at result that names the phrase and has a size.
struct WeightedLeader
{
    // The card's own id: the leaders outlive the weighing, and a copy of each id would cost
    // two counts of its string a leader.
    const QString *storeId = nullptr;
    // Audience in the store's unit, times relevance, faded by place.
    double weight = 0;
    // A relevance of at least 0.8: the weight joins the whole mass. Other leaders are summed apart
    // and add only a bonus.
    bool strong = false;
    // The title matches fully and starts with the phrase, which spares a lead app the damping in
    // volumeFromLeaders.
    bool brand = false;
};

double clamp01(double x)
{
    // The same comparisons as the built-in formula's clamp, so both agree on every input.
    return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x;
}

// Rounded half away from zero; a calibration that makes a score not a number
// (a full mass of 0) gives 0 rather than an undefined conversion.
int roundedScore(double score)
{
    return std::isfinite(score) ? int(std::round(score)) : 0;
}

double volumeScore(double mass, const FormulaCalibration &c)
{
    // The +1 on both sides makes a mass of 0 score 0. With a full mass of 999 and a curve of 1, a
    // mass of 99 gives 100 * 2 / 3, about 67; a mass above 999 stays at 100.
    return 100 *
        std::pow(clamp01(std::log10(std::max(mass, 0.0) + 1) / std::log10(c.fullVolumeMass + 1)), c.volumeCurve);
}

double spreadShare(double spread, const FormulaCalibration &c)
{
    // A spread of 1 against a full spread of 4 gives 0.25; from 4 upward the share stays at 1.
    return std::min(spread / c.fullSpread, 1.0);
}

// How many equally heavy apps the weights amount to: the square of their sum over the sum of their
// squares. Weights 10, 10, 10 give 3, while 8, 1, 1 give 100 / 66, about 1.5. Without any weight
// the result is 0.
double effectiveCount(const std::vector<double> &weights)
{
    double sum = 0;
    double squares = 0;
    for (const double weight : weights) {
        sum += weight;
        squares += weight * weight;
    }
    return squares > 0 ? sum * sum / squares : 0;
}

// What an audience size is divided by to bring installs onto the scale of App Store ratings. At 50
// installs per rating, 5000 installs weigh as much as 100 ratings.
double audienceUnit(EStore store, const FormulaCalibration &c)
{
    switch (store) {
    case EStore::appStore:
        return 1;
    case EStore::googlePlay:
        return c.installsPerRating;
    case EStore::ruStore:
        return c.ruStoreInstallsPerRating;
    }
    return 1;
}

struct Volume
{
    int volume = 0;
    VolumeTrace trace;
};

// The score of the whole mass, held back when a single app that is no brand carries it, plus a
// bonus for the apart mass. The looked, targeting and unit arguments only reach the trace; the
// weights must already be divided by the unit.
Volume volumeFromLeaders(const std::vector<WeightedLeader> &leaders, int looked, int targeting, double unit,
                         const FormulaCalibration &c)
{
    std::vector<double> whole;
    std::vector<double> apart;
    const WeightedLeader *lead = nullptr;
    for (const WeightedLeader &leader : leaders) {
        if (leader.weight <= 0) // a weight that is not a number passes
            continue;
        if (leader.strong) {
            whole.push_back(leader.weight);
            // Of equal weights the first one leads. The pointer refers into leaders, which stays
            // unchanged for the whole call.
            if (!lead || leader.weight > lead->weight)
                lead = &leader;
        } else {
            apart.push_back(leader.weight);
        }
    }
    VolumeTrace t;
    t.looked = looked;
    t.targeting = targeting;
    t.wholeApps = int(whole.size());
    for (const double weight : whole)
        t.wholeMass += weight;
    t.wholeSpread = effectiveCount(whole);
    const double full = volumeScore(t.wholeMass, c);
    double base = full;
    t.leadCounted = 1;
    if (lead) {
        t.leadMass = lead->weight;
        t.leadIsBrand = lead->brand;
    }
    if (lead && !lead->brand) {
        // One app that carries most of the mass under a title that merely holds
        // the phrase counts only as far as the mass is spread.
        const double without = volumeScore(t.wholeMass - t.leadMass, c);
        t.leadCounted = spreadShare(t.wholeSpread, c);
        // With full at 80, 50 without the lead, and a spread of 1.5 against a full spread of 3,
        // half of the lead's 30 points count and the base is 65.
        base = without + (full - without) * t.leadCounted;
    }
    t.apartApps = int(apart.size());
    for (const double weight : apart)
        t.apartMass += weight;
    t.apartSpread = effectiveCount(apart);
    // The bonus is the rise in score the apart mass would bring on top of the whole mass, scaled
    // by how widely that mass is spread. It is measured from full, not from the damped base, so
    // damping the lead does not enlarge it.
    t.apartPoints = std::max(volumeScore(t.wholeMass + t.apartMass, c) - full, 0.0) * spreadShare(t.apartSpread, c);
    t.fullMass = c.fullVolumeMass;
    t.curve = c.volumeCurve;
    t.fullSpread = c.fullSpread;
    t.unit = unit;
    return {roundedScore(base + t.apartPoints), t};
}

struct DifficultyScale
{
    double zeroAt = 0;
    double fullAt = 0;
};

// The calibration holds logarithms, and these are turned back into sizes so that the trace can
// show them. The -1 undoes the +1 that difficultyFromSize adds: a top of 5 becomes 99999.
DifficultyScale difficultyScaleOf(EStore store, const FormulaCalibration &c)
{
    switch (store) {
    case EStore::appStore:
        return {0, std::pow(10.0, c.difficultyLogTop) - 1};
    case EStore::googlePlay:
        return {std::pow(10.0, c.playDifficultyLogBase) - 1,
                std::pow(10.0, c.playDifficultyLogBase + c.playDifficultyLogRange) - 1};
    case EStore::ruStore:
        return {std::pow(10.0, c.ruStoreDifficultyLogBase) - 1,
                std::pow(10.0, c.ruStoreDifficultyLogBase + c.ruStoreDifficultyLogRange) - 1};
    }
    return {};
}

} // namespace

// An App Store card always has a size, with negative ratings taken as 0. Elsewhere the result can
// be absent, which callers must keep apart from a size of 0.
std::optional<double> appAudienceSize(const AppCard &card, EStore store)
{
    if (store == EStore::appStore)
        return double(std::max<qint64>(card.ratings, 0));
    if (card.installsBelow && *card.installsBelow > 0) {
        const double bound = double(*card.installsBelow);
        // A missing or zero lower bound counts as 1, since the geometric middle would otherwise be
        // 0. Installs from 1000 to below 5000 give about 2236.
        const double low = std::max(double(card.installs.value_or(0)), 1.0);
        return low < bound ? std::sqrt(bound * low) : low;
    }
    if (!card.installs || *card.installs < 0)
        return std::nullopt;
    return double(*card.installs);
}

// Takes its own copy because it sorts. The numbers 4, 1, 10, 2 give (2 + 4) / 2 = 3.
double medianOf(std::vector<double> numbers)
{
    if (numbers.empty())
        return 0;
    std::sort(numbers.begin(), numbers.end());
    const size_t middle = numbers.size() / 2;
    return numbers.size() % 2 ? numbers[middle] : (numbers[middle - 1] + numbers[middle]) / 2;
}

// The place of the size between the two bounds, measured in logarithms. With bounds 99 and 99999,
// a size of 999 gives (3 - 2) / (5 - 2), so 33. Sizes outside the bounds end at 0 or 100.
int difficultyFromSize(double size, double zeroAt, double fullAt)
{
    const double low = std::log10(zeroAt + 1);
    return roundedScore(100 * clamp01((std::log10(size + 1) - low) / (std::log10(fullAt + 1) - low)));
}

int difficultyOfAudience(EStore store, double size, double marketScale, const FormulaCalibration &calibration)
{
    const DifficultyScale scale = difficultyScaleOf(store, calibration);
    // Outside the App Store, or without a positive scale, sizes are used as they are. A market
    // scale of 0.2 makes 1000 ratings count as 5000. computeBuiltInNumbers applies the same rule,
    // and the two have to change together.
    const double usedScale = store == EStore::appStore && marketScale > 0 ? marketScale : 1;
    return difficultyFromSize(std::max(size, 0.0) / usedScale, scale.zeroAt, scale.fullAt);
}

int volumeDepth(EStore store, const FormulaCalibration &calibration)
{
    return store == EStore::googlePlay ? calibration.playVolumeDepth : calibration.volumeDepth;
}

BuiltInNumbers computeBuiltInNumbers(PhraseMatchCache &cache, const std::vector<AppCard> &leaders,
                                     const std::optional<QString> &ownStoreId, const QString &phrase,
                                     const QStringList &ranking, EStore store, double marketScale,
                                     const VerdictRules &rules, std::span<const double> knownRelevance)
{
    const FormulaCalibration &c = rules.calibration;
    const int depth = volumeDepth(store, c);
    // The first `depth` leaders, each app once, by their place among the leaders; so few
    // that a look along them costs less than a set of their ids.
    std::vector<size_t> looked;
    // The clamp also keeps a negative depth from turning into a huge unsigned size.
    looked.reserve(size_t(std::clamp<qsizetype>(depth, 0, qsizetype(leaders.size()))));
    // The depth counts positions before duplicates are dropped, so a repeated app is not replaced
    // by a later one and looked can end up shorter than the depth.
    for (qsizetype i = 0; i < qsizetype(leaders.size()) && i < depth; ++i) {
        const AppCard &card = leaders[size_t(i)];
        if (std::none_of(looked.begin(), looked.end(),
                         [&](size_t kept) { return sameStoreId(leaders[kept].id, card.id); }))
            looked.push_back(size_t(i));
    }
    BuiltInNumbers numbers;
    // Without leaders the volume, difficulty and traces stay absent rather than 0.
    if (looked.empty())
        return numbers;
    const double unit = audienceUnit(store, c);
    std::vector<WeightedLeader> weighted;
    weighted.reserve(looked.size());
    std::vector<double> difficultySizes;
    difficultySizes.reserve(looked.size());
    int targeting = 0;
    int sized = 0;
    // The phrase is looked up once, and only if a title is matched here; as a passing one,
    // so the row that matched it first is not made to match it again, nor the pass to keep it.
    std::optional<MatchPhrase> matched;
    const auto matchedPhrase = [&]() -> const MatchPhrase & {
        if (!matched)
            matched = matchPassingPhraseOf(phrase, cache);
        return *matched;
    };
    for (size_t i = 0; i < looked.size(); ++i) {
        const AppCard &card = leaders[looked[i]];
        // The place counts from 0. A card that is not in the ranking takes its position among the
        // looked-at leaders instead.
        const qsizetype index = placeInRanking(ranking, card.id);
        const double place = double(index >= 0 ? index : qsizetype(i));
        const std::optional<double> size = appAudienceSize(card, store);
        // Known relevance is indexed by the position in leaders, not by i, because dropped
        // duplicates shift the two apart.
        const double relevance = looked[i] < knownRelevance.size()
            ? knownRelevance[looked[i]]
            : titleRelevance(cache, card.name, matchedPhrase(), store, card.subtitle);
        if (size)
            ++sized;
        if (!(relevance <= 0)) {
            ++targeting;
            // With 5000 installs, a unit of 50, a relevance of 0.8, place 5 and a fade of 0.2, the
            // weight is 100 * 0.8 / 2 = 40. The first place is not faded.
            if (size)
                weighted.push_back({&card.id, (*size / unit) * relevance / (place * c.rankFade + 1), relevance >= 0.8,
                                    relevance >= 1 && titleStartsWithPhrase(card.name, matchedPhrase(), cache)});
        }
        // Relevance plays no part here: difficulty measures whoever holds the top places, whether
        // or not their titles target the phrase.
        if (size && place < c.difficultyDepth)
            difficultySizes.push_back(*size);
    }
    numbers.targetingApps = targeting;

    std::vector<WeightedLeader> withoutOwn;
    withoutOwn.reserve(weighted.size());
    for (const WeightedLeader &leader : weighted)
        if (!ownStoreId || !sameStoreId(*leader.storeId, *ownStoreId))
            withoutOwn.push_back(leader);
    // Other stores need at least one looked-at card with a size. That card need not target the
    // phrase, so a volume of 0 means sizes were known but none added weight.
    if (store == EStore::appStore || sized > 0) {
        const Volume volume = volumeFromLeaders(weighted, int(looked.size()), targeting, unit, c);
        numbers.volume = volume.volume;
        numbers.volumeTrace = volume.trace;
        // Worked out anew rather than subtracted, since dropping the own app can change the lead
        // and the spread. The placeholder arguments only land in a trace that is discarded.
        numbers.volumeWithoutOwn = volumeFromLeaders(withoutOwn, 0, 0, 1, c).volume;
    }
    // The volume set above is kept even when no top app has a known size. In the App Store an
    // empty list goes on with a median of 0.
    if (store != EStore::appStore && difficultySizes.empty())
        return numbers;
    const double median = medianOf(difficultySizes);
    const DifficultyScale scale = difficultyScaleOf(store, c);
    // A market's top apps are measured against the reference market.
    const double usedScale = store == EStore::appStore && marketScale > 0 ? marketScale : 1;
    numbers.difficulty = difficultyFromSize(std::max(median, 0.0) / usedScale, scale.zeroAt, scale.fullAt);
    // Kept in the store's own sizes, before the market scale is applied.
    numbers.topMedian = qint64(std::round(median));
    numbers.difficultyTrace =
        DifficultyTrace{int(difficultySizes.size()), median, usedScale, scale.zeroAt, scale.fullAt};
    return numbers;
}

nlohmann::ordered_json volumeTraceJson(const VolumeTrace &t)
{
    return {{"looked", t.looked},           {"targeting", t.targeting},
            {"wholeApps", t.wholeApps},     {"wholeMass", t.wholeMass},
            {"leadMass", t.leadMass},       {"wholeSpread", t.wholeSpread},
            {"leadCounted", t.leadCounted}, {"leadIsBrand", t.leadIsBrand},
            {"apartApps", t.apartApps},     {"apartMass", t.apartMass},
            {"apartSpread", t.apartSpread}, {"apartPoints", t.apartPoints},
            {"fullMass", t.fullMass},       {"curve", t.curve},
            {"fullSpread", t.fullSpread},   {"unit", t.unit}};
}

nlohmann::ordered_json difficultyTraceJson(const DifficultyTrace &t)
{
    return {{"apps", t.apps},
            {"median", t.median},
            {"marketScale", t.marketScale},
            {"zeroAt", t.zeroAt},
            {"fullAt", t.fullAt}};
}

nlohmann::ordered_json builtInNumbersJson(const BuiltInNumbers &numbers)
{
    // An absent value still gets its key, so the object has the same keys for each phrase.
    auto orNull = [](const auto &value) { return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(); };
    return {{"volume", orNull(numbers.volume)},
            {"volumeWithoutOwn", orNull(numbers.volumeWithoutOwn)},
            {"difficulty", orNull(numbers.difficulty)},
            {"targetingApps", numbers.targetingApps},
            {"topMedian", orNull(numbers.topMedian)},
            {"volumeTrace", numbers.volumeTrace ? volumeTraceJson(*numbers.volumeTrace) : nlohmann::ordered_json()},
            {"difficultyTrace",
             numbers.difficultyTrace ? difficultyTraceJson(*numbers.difficultyTrace) : nlohmann::ordered_json()}};
}

} // namespace quorvel
