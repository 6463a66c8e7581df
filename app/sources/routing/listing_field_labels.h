#pragma once

#include "app/core/util/enums.h"

#include <QString>

namespace quorvel {

// What each store calls the fields of a listing, in the current language:
// Google Play and RuStore say "Title"/"Name", "Short description" and "Full
// description" where the App Store says "Name", "Subtitle" and "Description".
QString listingFieldLabel(EListingField field, EStore store);
QString nameFieldLabel(EStore store);
QString subtitleFieldLabel(EStore store);

} // namespace quorvel
