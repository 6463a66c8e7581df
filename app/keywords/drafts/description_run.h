#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/drafts/listing_draft_run.h"
#include "app/sources/markets/market.h"

#include <QStringList>

namespace quorvel {

// The longest full description of every store, in code points.
constexpr int descriptionLimit = 4000;

// The "listing_description" request: the full description of one variant. `faults`
// are the faults of the previous answer (empty on the first attempt).
AiJsonRequest descriptionPrompt(const TrackedApp &app, const QString &currentDescription,
                                const std::optional<DraftBrandWords> &brandWords, const Market &market,
                                const QString &instructions, const QStringList &faults, const DraftVariant &variant);

// The change that puts the description into the variant of the draft of that version.
DraftStore::DraftChangeFn setVariantDescription(QDateTime version, QString variantId, QString description);

struct DescriptionRequest
{
    TrackedApp app;
    QString marketCode;
    QDateTime version;
    QString variantId;
    QString instructions;
    std::shared_ptr<CancelToken> stop;
};

// Asks for the description at most twice and stores the first one within the limit;
// gives the stored draft.
QCoro::Task<ListingDraft> runDescription(DraftRunServices services, DescriptionRequest request);

} // namespace quorvel
