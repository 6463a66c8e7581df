#pragma once

#include "app/core/records/domain_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvel {

class ListingsStore;

// The four texts of the listing editors, as typed.
struct TypedListingTexts
{
    QString name;
    QString subtitle;
    QString keywords;
    QString description;
    bool operator==(const TypedListingTexts &) const = default;
};

// The listing's own texts, as the editors would start from them.
TypedListingTexts textsOfListing(const StoreListing &listing);

// The stored listing with the fields the user changed put in, and only those: a field is
// changed when its typed text differs from the listing's text its editor started over, so
// a field saved elsewhere meanwhile stays as it was saved. Name and second field trimmed;
// in the App Store the keyword field cleaned and the description never written (the
// store does not search it); elsewhere the description trimmed and the keyword field
// never written.
StoreListing listingWithChangedTexts(const StoreListing &stored, const TypedListingTexts &typed,
                                     const TypedListingTexts &startedOver);

// Writes the listing as given: a keyword field that changed is no longer the one a source
// gave; when it was read from the store stays as stored.
QCoro::Task<void> saveStoreListing(ListingsStore &listings, StoreListing listing);

// Writes the texts the user changed (from `startedOver`) over the listing as it is stored
// now, the shown one when none is.
QCoro::Task<void> saveChangedTexts(ListingsStore &listings, StoreListing shown, TypedListingTexts typed,
                                   TypedListingTexts startedOver);

} // namespace quorvel
