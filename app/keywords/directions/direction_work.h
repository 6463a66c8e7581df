#pragma once
// What the cards of a directions report work out from one direction: its phrases among the
// idea's keywords, its apps, the seed of a closer look and the description of a new idea.
#include "app/keywords/directions/directions_report.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

inline constexpr int lookCloserSeedLimit = 200;
inline constexpr int directionCardWidth = 300;
inline constexpr int directionCardGap = 12;
inline constexpr int directionCardsTwoFrom = 612;

// The phrase key of an evidence phrase: the phrase, "|" and its market.
QString evidenceKeyOf(const EvidencePhrase &phrase);
// The evidence phrases of the direction that resolve in the report, in the direction's order.
std::vector<EvidencePhrase> directionEvidence(const DirectionsReport &report, const IdeaDirection &direction);
// The phrase keys of those phrases.
QSet<QString> directionEvidenceKeys(const DirectionsReport &report, const IdeaDirection &direction);
// The idea's keywords (in row order) whose phrase key is among the direction's evidence.
std::vector<TrackedKeyword> directionKeywords(const std::vector<KeywordRow> &rows, const DirectionsReport &report,
                                              const IdeaDirection &direction);
// The cards of the direction's competitors that resolve in the report, in its order.
std::vector<AppCard> directionCompetitorCards(const DirectionsReport &report, const IdeaDirection &direction);
// The title and the audience (those not empty) joined with ": ", at most 200 characters
// and "…".
QString lookCloserSeed(const IdeaDirection &direction);
// The audience, the positioning and the first version under its heading, one capability a
// line after "- ".
QString directionIdeaDescription(const IdeaDirection &direction, const QString &firstBuildHeading);
// "–" without a measured value; else the measured value, and " → " with the value now
// when one is given and differs.
QString measuredToNow(std::optional<qint64> measured, std::optional<qint64> now);
// How many direction cards stand in a row of the width: all when they fit at 300 each with
// gaps of 12, else 2 from a width of 612, else 1.
int directionCardsPerRow(int cards, int width);

} // namespace quorvel
