#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/listings/listing_check.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// The goal's label in the current language; `brand` has its own wording for an idea.
QString draftGoalLabel(EDraftGoal goal, bool isIdea);
// What a variant of the goal aims at, in a line; empty for the user's own.
QString goalDescription(EDraftGoal goal, bool isIdea);

// What a variant's store rules are checked against: the app and market of a draft run,
// the listing now, the measured phrases and the brand word lists.
struct VariantCheckContext
{
    TrackedApp app;
    QString marketCode;
    std::optional<StoreListing> listing;
    std::vector<PhrasePlanRow> plan;
    std::optional<DraftBrandWords> brandWords;
};

// The violations of the variant's listing check, in the check's order.
QList<ListingFinding> variantViolations(const VariantCheckContext &context, const DraftVariant &variant);
// Per variant its goal's label, ": " and its violations' messages joined with "; ";
// the parts joined with " | ".
QString violationSummary(const VariantCheckContext &context, const std::vector<DraftVariant> &variants);
// Why a writing kept no variant: the violations of the dropped ones, or, when the
// answers held none of the goals asked, those goals' labels.
QString noVariantKeptText(const VariantCheckContext &context, const std::vector<EDraftGoal> &goals,
                          const std::vector<DraftVariant> &dropped);

} // namespace quorvel
