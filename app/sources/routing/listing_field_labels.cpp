/*
 * Picks a text key by field and store and looks it up on each call; the two shortcuts go through
 * the same switch, so their labels cannot differ from it.
 */
#include "app/sources/routing/listing_field_labels.h"

#include "app/sources/calls/module_texts.h"

namespace quorvel {

QString listingFieldLabel(EListingField field, EStore store)
{
    const bool appStore = store == EStore::appStore;
    switch (field) {
    case EListingField::name:
        // Google Play stands apart here, the App Store in the other cases: RuStore shares
        // "fields.name" with the App Store but "fields.shortDescription" with Google Play.
        return moduleText(store == EStore::googlePlay ? "fields.title" : "fields.name");
    case EListingField::subtitle:
        return moduleText(appStore ? "fields.subtitle" : "fields.shortDescription");
    case EListingField::keywords:
        return moduleText("fields.keywords");
    case EListingField::description:
        return moduleText(appStore ? "fields.description" : "fields.fullDescription");
    }
    return {};
}

QString nameFieldLabel(EStore store)
{
    return listingFieldLabel(EListingField::name, store);
}

QString subtitleFieldLabel(EStore store)
{
    return listingFieldLabel(EListingField::subtitle, store);
}

} // namespace quorvel
