#pragma once

#include "app/ai/actions/run_action.h"
#include "app/keywords/listings/listing_check.h"

namespace quorvel {

// {"name", "subtitle", "keywords" (App Store only), "description"}: the store's limits.
ActionAnswer listingLimitsJson(EStore store);
// What the spot names of "keywordSpots" mean for the store.
QString listingSpotsLegend(EStore store);
// "overLimit@name(35/30)": the kind, "@" and the field when it has one, then its
// words, text and measure (or count) in parentheses when it has any.
QString listingFindingCode(const ListingFinding &finding);

// listing_read, listing_check, listing_save and listing_fetch.
QCoro::Task<ActionAnswer> listingReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> listingCheckAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> listingSaveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> listingFetchAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
