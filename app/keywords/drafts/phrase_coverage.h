#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/prompts/scout_prompt.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// Where a listing holds a phrase, strongest first.
enum class PhrasePlace { name, subtitle, lines, field };

// The share of a phrase's demand that a place brings: 1, 0.8, 0.6, 0.4.
double phrasePlaceWeight(PhrasePlace place);

// What one listing holds of a draft's measured phrases.
struct ListingCoverage
{
    double reach = 0; // demand addressed at all: volume x weight
    double winnable = 0; // demand within the app's reach: volume x weight x chance
    QHash<QString, PhrasePlace> places; // held phrases only
    std::optional<int> meanDifficulty; // volume-weighted over held phrases with both numbers
    bool operator==(const ListingCoverage &) const = default;
};

enum class CoverageVerdict { better, same, worse };

// A new coverage weighed against a base one.
struct CoverageComparison
{
    CoverageVerdict verdict = CoverageVerdict::same;
    QStringList lost; // top-ranked phrases the base holds and the new one does not
    QStringList weakened; // top-ranked phrases held in a weaker place
    qint64 winnableGain = 0;
    qint64 reachGain = 0;
    bool operator==(const CoverageComparison &) const = default;
};

// A measured phrase whose place differs between two coverages.
struct PhraseMove
{
    QString phrase;
    std::optional<int> volume;
    std::optional<int> difficulty;
    std::optional<PhrasePlace> before;
    std::optional<PhrasePlace> after;
    bool operator==(const PhraseMove &) const = default;
};

// (value - low) / (high - low) clamped to 0..1; a step at high when the bars do not rise.
double slopeBetween(double value, double low, double high);
// How likely the app is to reach the top for a phrase: 1 when it is there already,
// else the better of the difficulty part and the size part.
double phraseChance(std::optional<int> difficulty, std::optional<int> rank, std::optional<double> sizeRatio,
                    const VerdictRules &rules);
double phraseChance(const PhrasePlanRow &phrase, const VerdictRules &rules);

// The first place of the listing that holds the phrase, or none.
std::optional<PhrasePlace> phrasePlaceIn(const StoreListing &listing, const QString &phrase, PhraseMatchCache &cache,
                                         bool thirdFieldCounts);
ListingCoverage measureListingCoverage(const StoreListing &listing, const std::vector<PhrasePlanRow> &phrases,
                                       PhraseMatchCache &cache, const VerdictRules &rules, bool thirdFieldCounts);
CoverageComparison compareCoverage(const std::vector<PhrasePlanRow> &phrases, const ListingCoverage &base,
                                   const ListingCoverage &next, int topRank);
// Largest volume first (none as 0).
std::vector<PhraseMove> phraseMoves(const std::vector<PhrasePlanRow> &phrases, const ListingCoverage &base,
                                    const ListingCoverage &next);
// The sums rounded half away from zero.
qint64 roundedReach(const ListingCoverage &coverage);
qint64 roundedWinnable(const ListingCoverage &coverage);

} // namespace quorvel
