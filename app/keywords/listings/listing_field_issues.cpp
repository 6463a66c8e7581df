/*
 * Splits a list of findings without reordering or changing it. A description finding passes both
 * filters, while one with no field passes only the second.
 */
#include "app/keywords/listings/listing_field_issues.h"

namespace quorvel {

QList<ListingFinding> issuesOfField(const QList<ListingFinding> &issues, EListingField field)
{
    QList<ListingFinding> ofField;
    for (const ListingFinding &issue : issues)
        if (issue.field == field)
            ofField.append(issue);
    return ofField;
}

QList<ListingFinding> issuesOutsideFieldRows(const QList<ListingFinding> &issues)
{
    QList<ListingFinding> outside;
    for (const ListingFinding &issue : issues)
        if (!issue.field || *issue.field == EListingField::description)
            outside.append(issue);
    return outside;
}

} // namespace quorvel
