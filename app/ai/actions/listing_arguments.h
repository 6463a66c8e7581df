#pragma once

#include "app/ai/actions/action_registry.h"
#include "app/ai/actions/tool_arguments.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/numbers/keyword_row.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quorvel {

// The listing a call describes: the stored one of the app's market (or an empty one)
// with the fields the call gives put in; and the stored one, if any.
struct ListingFromArgs
{
    StoreListing listing;
    std::optional<StoreListing> stored;
};
// "name", "subtitle", "keywords" and "description", each optional and trimmed; a
// "keywords" for an app outside the App Store is "invalid" naming its store.
QCoro::Task<ListingFromArgs> listingFromArgs(const ActionRegistry &registry, TrackedApp app, QString marketCode,
                                             ToolArgs args);

// What the store would think of a listing set out in action arguments.
struct ListingArgumentsCheck
{
    TrackedApp app;
    QList<ListingFinding> issues;
    StoreListing listing;
    // The market's keyword rows that are not hidden, by shown volume, highest first.
    std::vector<KeywordRow> rows;
    bool saved = false;
};
// Resolves "app" and "market", merges the fields given and checks the listing against
// the market's measured keywords. Failures are OperationErrors.
QCoro::Task<ListingArgumentsCheck> checkListingArguments(const ActionRegistry &registry, ToolArgs args);

// The row's shown volume: the chosen source's number, else the built-in one.
std::optional<int> listingRowVolume(const KeywordRow &row);

} // namespace quorvel
