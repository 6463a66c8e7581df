#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/sources/markets/market.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// One variant sent for review: its handle in the review ("v1", ...) and what the
// program found about it.
struct ReviewItem
{
    QStringList found;
    QString id;
    DraftVariant variant;
    bool operator==(const ReviewItem &) const = default;
};

struct ReviewPromptInput
{
    TrackedApp app;
    std::vector<PhrasePlanRow> measuredPhrases;
    std::optional<StoreListing> listingNow;
    std::optional<DraftBrandWords> brandWords;
    Market market;
    QString instructions;
    QString readerLanguage;
    QStringList unheldPhrases;
    VerdictRules rules;
    std::vector<ReviewItem> items;
};

// The "listing_review" request: the model as a copy editor of the written variants. A
// market without a language throws std::out_of_range.
AiJsonRequest buildReviewPrompt(const ReviewPromptInput &input);

} // namespace quorvel
