#pragma once

#include "app/keywords/listings/listing_check.h"

#include <QList>

namespace quorvel {

// The findings about one field, in the check's order.
QList<ListingFinding> issuesOfField(const QList<ListingFinding> &issues, EListingField field);
// The findings that stand under no field row: about the description or no field at all.
QList<ListingFinding> issuesOutsideFieldRows(const QList<ListingFinding> &issues);

} // namespace quorvel
