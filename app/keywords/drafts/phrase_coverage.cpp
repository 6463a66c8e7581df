/*
 * Scores how well a listing covers a set of measured phrases and compares two such scores.
 * measureListingCoverage finds the place of each phrase, then sums its volume weighted by that
 * place and, for the winnable part, also by phraseChance. compareCoverage and phraseMoves take two
 * coverages, which should be measured over the same phrases they are given. No state is kept
 * between calls except in the match cache the caller passes in.
 */
#include "app/keywords/drafts/phrase_coverage.h"

#include "app/keywords/matching/listing_text_join.h"
#include "app/keywords/matching/phrase_matching.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

// A phrase of volume 100 adds 100 to the reach from the name but 80 from the subtitle.
double phrasePlaceWeight(PhrasePlace place)
{
    switch (place) {
    case PhrasePlace::name:
        return 1.0;
    case PhrasePlace::subtitle:
        return 0.8;
    case PhrasePlace::lines:
        return 0.6;
    case PhrasePlace::field:
        return 0.4;
    }
    return 0;
}

// Places the value between the bounds as 0 to 1: 40 between 30 and 70 gives 0.25.
double slopeBetween(double value, double low, double high)
{
    // NaN bounds also take the division, so that the NaN carries on to phraseChance instead of
    // turning into a plain 0 or 1.
    if (low < high || std::isnan(low) || std::isnan(high))
        return std::clamp((value - low) / (high - low), 0.0, 1.0);
    // Bounds that are equal or reversed leave no slope to divide by: the result is a step, and a
    // value equal to high still gives 0.
    return value > high ? 1.0 : 0.0;
}

double phraseChance(std::optional<int> difficulty, std::optional<int> rank, std::optional<double> sizeRatio,
                    const VerdictRules &rules)
{
    if (rank && *rank <= rules.topRank)
        return 1.0;
    // An unknown difficulty counts as the middle, 50.
    const double d = difficulty.value_or(50);
    const double high = rules.hardDifficulty;
    // Capped so that low never passes high. If the near difficulty is the larger one, the slope
    // becomes a step: chance 1 up to the hard difficulty, 0 above it.
    const double low = std::min<double>(rules.calibration.nearDifficulty, high);
    const double difficultyPart = 1.0 - slopeBetween(d, low, high);
    // A ratio of zero or less has no usable logarithm, so difficulty alone decides.
    if (!sizeRatio || *sizeRatio <= 0)
        return difficultyPart;
    // Logarithms make equal factors equal steps: with bounds 0.01 and 1, a ratio of 0.1 gives 0.5.
    const double sizePart =
        slopeBetween(std::log(*sizeRatio), std::log(rules.calibration.reachFar), std::log(rules.calibration.reachNear));
    // Checked by hand because std::max with a NaN gives a result that depends on the order of its
    // arguments.
    if (std::isnan(difficultyPart) || std::isnan(sizePart))
        return std::nan("");
    // The better part counts, so a good size can lift a hard phrase but a poor size never lowers
    // an easy one.
    return std::max(difficultyPart, sizePart);
}

double phraseChance(const PhrasePlanRow &phrase, const VerdictRules &rules)
{
    return phraseChance(phrase.difficulty, phrase.rank, phrase.sizeRatio, rules);
}

// The places are tried from the heaviest weight down and the first match wins, so a phrase in both
// name and subtitle counts for the name only.
std::optional<PhrasePlace> phrasePlaceIn(const StoreListing &listing, const QString &phrase, PhraseMatchCache &cache,
                                         bool thirdFieldCounts)
{
    if (fieldHasPhrase(listing.name, phrase, cache))
        return PhrasePlace::name;
    if (fieldHasPhrase(listing.subtitle, phrase, cache))
        return PhrasePlace::subtitle;
    if (textHasAllWords(listingLinesText(listing), phrase, cache))
        return PhrasePlace::lines;
    if (thirdFieldCounts && textHasAllWords(listingSearchText(listing), phrase, cache))
        return PhrasePlace::field;
    return std::nullopt;
}

ListingCoverage measureListingCoverage(const StoreListing &listing, const std::vector<PhrasePlanRow> &phrases,
                                       PhraseMatchCache &cache, const VerdictRules &rules, bool thirdFieldCounts)
{
    ListingCoverage coverage;
    double difficultySum = 0;
    double volumeSum = 0;
    for (const PhrasePlanRow &phrase : phrases) {
        const std::optional<PhrasePlace> place = phrasePlaceIn(listing, phrase.phrase, cache, thirdFieldCounts);
        if (!place)
            continue;
        // Places are kept by phrase, while the sums below grow with each row, so a phrase should
        // come once in the list.
        coverage.places.insert(phrase.phrase, *place);
        const double volume = phrase.volume.value_or(0);
        const double weighted = volume * phrasePlaceWeight(*place);
        coverage.reach += weighted;
        coverage.winnable += weighted * phraseChance(phrase, rules);
        // The mean difficulty is weighted by volume: volume 100 at 20 and volume 300 at 60 give
        // 20000 / 400 = 50. Rows lacking either number are left out, and with none left the mean
        // stays unset.
        if (phrase.volume && *phrase.volume > 0 && phrase.difficulty) {
            difficultySum += double(*phrase.volume) * *phrase.difficulty;
            volumeSum += *phrase.volume;
        }
    }
    if (volumeSum > 0)
        coverage.meanDifficulty = int(std::lround(difficultySum / volumeSum));
    return coverage;
}

qint64 roundedReach(const ListingCoverage &coverage)
{
    return std::llround(coverage.reach);
}

qint64 roundedWinnable(const ListingCoverage &coverage)
{
    return std::llround(coverage.winnable);
}

CoverageComparison compareCoverage(const std::vector<PhrasePlanRow> &phrases, const ListingCoverage &base,
                                   const ListingCoverage &next, int topRank)
{
    CoverageComparison comparison;
    for (const PhrasePlanRow &phrase : phrases) {
        const auto before = base.places.constFind(phrase.phrase);
        if (before == base.places.cend())
            continue;
        // Only phrases the app already ranks for within topRank can be lost or weakened; dropping
        // others shows in the sums alone.
        if (!phrase.rank || *phrase.rank > topRank)
            continue;
        const auto after = next.places.constFind(phrase.phrase);
        // Relies on PhrasePlace being declared from strongest to weakest, so a smaller value is a
        // better place.
        if (after != next.places.cend() && *after <= *before)
            continue;
        QStringList &list = after == next.places.cend() ? comparison.lost : comparison.weakened;
        if (!list.contains(phrase.phrase))
            list.append(phrase.phrase);
    }
    // The rounded totals are subtracted, so the gain matches the rounded figures: 10.4 to 10.6
    // counts as 10 to 11, a gain of 1.
    comparison.winnableGain = roundedWinnable(next) - roundedWinnable(base);
    comparison.reachGain = roundedReach(next) - roundedReach(base);
    // Any lost or weakened phrase makes the verdict worse, whatever the gains. After that winnable
    // decides and reach only breaks a tie: winnable +3 with reach -5 is better, winnable 0 with
    // reach -5 is worse.
    if (!comparison.lost.isEmpty() || !comparison.weakened.isEmpty() || comparison.winnableGain < 0 ||
        (comparison.winnableGain == 0 && comparison.reachGain < 0))
        comparison.verdict = CoverageVerdict::worse;
    else if (comparison.winnableGain > 0 || comparison.reachGain > 0)
        comparison.verdict = CoverageVerdict::better;
    else
        comparison.verdict = CoverageVerdict::same;
    return comparison;
}

std::vector<PhraseMove> phraseMoves(const std::vector<PhrasePlanRow> &phrases, const ListingCoverage &base,
                                    const ListingCoverage &next)
{
    auto placeIn = [](const ListingCoverage &coverage, const QString &phrase) -> std::optional<PhrasePlace> {
        const auto found = coverage.places.constFind(phrase);
        if (found == coverage.places.cend())
            return std::nullopt;
        return *found;
    };
    std::vector<PhraseMove> moves;
    for (const PhrasePlanRow &phrase : phrases) {
        const auto before = placeIn(base, phrase.phrase);
        const auto after = placeIn(next, phrase.phrase);
        // A phrase found in neither listing compares equal as two empty values and is no move.
        if (before != after)
            moves.push_back(PhraseMove{phrase.phrase, phrase.volume, phrase.difficulty, before, after});
    }
    // The stable sort keeps the given order among equal volumes; a missing volume sorts as 0.
    std::stable_sort(moves.begin(), moves.end(), [](const PhraseMove &a, const PhraseMove &b) {
        return a.volume.value_or(0) > b.volume.value_or(0);
    });
    return moves;
}

} // namespace quorvel
