#pragma once

#include "app/core/records/domain_records.h"

#include <optional>

namespace quorvel {

class WorkspaceController;

// How many of the market's tracked keywords, muted ones aside, a listing holds.
struct ListingHeldCount
{
    int held = 0;
    int total = 0;
    bool operator==(const ListingHeldCount &) const = default;
};

// Of the workspace's open app in its market, over the stored listing (an empty one when
// none is stored): none for an idea, no open app, or a listing two or more of the app's
// countries share (the count would speak of one of them only).
std::optional<ListingHeldCount> listingHeldCount(const WorkspaceController &workspace,
                                                 const std::optional<StoreListing> &stored);

} // namespace quorvel
