#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/core/tasks/cancel_token.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/sources/markets/market.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;

// What the draft runs need of the AI layer: its JSON question with the stop signal,
// the failure it raises when the run itself gives up, and the user's text of a failure
// of its own that is not a stop (none for a stop or any other failure).
struct DraftAi
{
    using Ask = std::function<QCoro::Task<nlohmann::ordered_json>(AiJsonRequest, std::shared_ptr<CancelToken>)>;
    Ask ask;
    std::function<std::exception_ptr(const QString &message)> failed;
    std::function<std::optional<QString>(std::exception_ptr)> troubleOf;
};

// What one draft run reads: made once, then only read. The listing's evaluation is
// worked out at its first use and kept.
struct DraftRunContext
{
    TrackedApp app;
    Market market;
    std::optional<StoreListing> listing;
    std::vector<PhrasePlanRow> plan;
    std::optional<DraftBrandWords> brandWords;
    QStringList mutedPhrases;
    std::optional<ChosenVariant> anchor;
    std::optional<DraftDirection> direction;
    std::map<QString, std::vector<AppCard>> resultApps;
    VerdictRules rules;
    double renameMargin = 0;
    const Clock *clock = nullptr;

    const DraftEvaluation &listingNowEvaluation() const;

private:
    mutable std::optional<DraftEvaluation> m_listingEvaluation;
};

// The AI side of one run: the question, the context, the owner's instructions and the
// task's stop signal.
struct DraftWriter
{
    DraftAi ai;
    const DraftRunContext &context;
    QString instructions;
    std::shared_ptr<CancelToken> stop;
};

// A draft of only the given variants, made to weigh them: the context's app, market,
// plan and brand words, createdAt now; everything else empty.
ListingDraft draftOfVariants(const DraftRunContext &context, std::vector<DraftVariant> variants);
DraftEvaluation evaluateRunDraft(const DraftRunContext &context, const ListingDraft &draft);

} // namespace quorvel
