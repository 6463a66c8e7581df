#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/phrase_coverage.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/sources/markets/market.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// A variant the program weighed and wants written again, with what the model is told.
struct VariantRewrite
{
    QStringList notes;
    bool keepNameAndSubtitle = false; // only the keyword field is written again
    DraftVariant variant;
    bool operator==(const VariantRewrite &) const = default;
};

// Everything the "listing_variants" request is built from.
struct VariantsPromptInput
{
    TrackedApp app;
    Market market;
    std::optional<StoreListing> listingNow;
    std::optional<ChosenVariant> anchor;
    std::optional<DraftDirection> direction;
    QString instructions;
    QStringList mutedPhrases;
    std::optional<DraftBrandWords> brandWords;
    QList<ListingFinding> nowFindings;
    std::optional<ListingCoverage> nowCoverage;
    bool thirdFieldKnown = true;
    std::vector<PhrasePlanRow> measuredPhrases;
    std::map<QString, std::vector<AppCard>> topApps;
    VerdictRules rules;
    std::vector<EDraftGoal> goals;
    std::vector<DraftVariant> variantsBefore;
    std::vector<VariantRewrite> rewrites;
    bool critique = false;
    QString readerLanguage;
};

// The request that has the model write one variant per asked goal. A market without a
// language throws std::out_of_range; nothing else fails.
AiJsonRequest buildVariantsPrompt(const VariantsPromptInput &input);

// The lines on the variant carried over from another market and the idea's direction.
QStringList anchorAndDirectionLines(const std::optional<ChosenVariant> &anchor,
                                    const std::optional<DraftDirection> &direction);
// "name" (subtitle) (ratings or installs) of one app at the top of a phrase's results.
QString topAppText(const AppCard &card, EStore store);

} // namespace quorvel
