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

// The stored listing with the typed texts put in: name and second field trimmed; in
// the App Store the keyword field cleaned and the description kept as stored (the store
// does not search it); elsewhere the description trimmed and the keyword field kept.
StoreListing listingWithTypedTexts(const StoreListing &stored, const TypedListingTexts &typed);

// Writes the listing as typed in: a keyword field that changed is no longer the one a
// source gave; when it was read from the store stays as stored.
QCoro::Task<void> saveStoreListing(ListingsStore &listings, StoreListing listing);

} // namespace quorvel
