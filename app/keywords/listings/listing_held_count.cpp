/*
 * Counts the keywords the open app's listing holds by reading the workspace's present values and
 * passing them through the market and coverage helpers. It keeps nothing between calls, so a
 * result speaks only for the moment it was asked for.
 */
#include "app/keywords/listings/listing_held_count.h"

#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/listings/listing_page_model.h"
#include "app/keywords/workspace/workspace_controller.h"

namespace quorvel {

std::optional<ListingHeldCount> listingHeldCount(const WorkspaceController &workspace,
                                                 const std::optional<StoreListing> &stored)
{
    const std::optional<TrackedApp> &app = workspace.openApp.value();
    if (!app)
        return std::nullopt;
    const QString market = workspace.marketCode.value();
    if (marketsOfListingKey(app->markets, market).size() > 1)
        return std::nullopt;
    const QString shownMarket = selectedListingMarket(app->markets, market);
    // An idea ends here: listingOrEmpty gives none for it even when a stored listing was passed
    // in.
    const std::optional<StoreListing> listing = listingOrEmpty(
        *app, stored ? std::optional<StoreListing>(copyListingToMarket(*stored, shownMarket)) : std::nullopt,
        shownMarket);
    if (!listing)
        return std::nullopt;
    // The workspace's rows are of its market, the one the single listing market is.
    const auto &rows = workspace.marketRows.value();
    // Absent rows become an empty list, so the answer is a count over no keywords, not a missing
    // count.
    const std::vector<KeywordRow> tracked = rows ? visibleListingRows(*rows) : std::vector<KeywordRow>{};
    const TrackedKeywordCoverage coverage = listingCoverage(*listing, tracked);
    return ListingHeldCount{coverage.held, coverage.visible};
}

} // namespace quorvel
