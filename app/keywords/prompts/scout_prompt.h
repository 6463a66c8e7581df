#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/sources/markets/market.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// A phrase measured for a listing draft.
struct PhrasePlanRow
{
    QString phrase;
    std::optional<int> volume; // 0 to 100
    std::optional<int> difficulty;
    std::optional<int> rank; // 1-based place of the app
    EStance stance = EStance::unchecked;
    std::optional<double> sizeRatio;
    bool operator==(const PhrasePlanRow &) const = default;
};

// What the scout step of a listing draft is asked from: the app in one market, with
// the lines the draft job writes of its listing, of the variant carried from another
// market and the idea's direction, and of the owner's instructions.
struct ScoutPromptInput
{
    TrackedApp app;
    Market market;
    QStringList listingLines;
    QStringList carriedLines;
    QStringList instructionLines;
    QStringList mutedPhrases; // as `mutedPhrasesOfMarket` gives them
    QStringList brandPhrases;
    QStringList categoryLabels;
    std::vector<PhrasePlanRow> measured; // as `pickMeasuredForPrompt` chose them
    // The draft job's line of one measured phrase (with its chance under the rules).
    std::function<QString(const PhrasePlanRow &)> measuredLine;
};

// The "draft_scout" request: phrases worth measuring and the words the variants are
// checked against; categoryWords only for an App Store app with category labels.
AiJsonRequest buildScoutPrompt(const ScoutPromptInput &input);

// The rule against brand names in a store's listing.
QString noBrandsRule(EStore store);

// The muted keywords of the market in their order, each with its note in brackets.
QStringList mutedPhrasesOfMarket(const std::vector<TrackedKeyword> &keywords, const QString &marketCode);
// Nothing without phrases; else a heading and a line per phrase, after an empty line.
QStringList mutedPhraseLines(const QStringList &mutedPhrases);

// By volume, highest first (none as -1, ties in their order): the first 50, and of the
// rest those ranked within the bar.
std::vector<PhrasePlanRow> pickMeasuredForPrompt(const std::vector<PhrasePlanRow> &measured, int topRankBar);

} // namespace quorvel
