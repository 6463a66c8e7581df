#pragma once

#include "app/keywords/listings/listing_check.h"

namespace quorvel {

// A finding in words of the current language, with the store's label of its field:
// the same text on the listing page, the drafts page, in exports and for agents.
QString listingIssueText(const ListingFinding &finding, EStore store);

} // namespace quorvel
