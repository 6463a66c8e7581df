#pragma once

// Display labels of store categories in the language of the given table. The store's
// own name is storeDisplayName (app/core/util/enums.h).

#include "app/core/util/enums.h"

#include <QString>

namespace quorvel {

namespace texts {
class Translations;
}

// The label of a category id in the store's category table. RuStore keeps games apart:
// an id "games/…" is looked up without that prefix in the games table. An id the table
// lacks comes back as given (a games id without its prefix).
QString storeCategoryLabel(EStore store, const QString &categoryId, const texts::Translations &texts);
// A card's category text as shown: RuStore cards carry ids, the two other stores names.
QString ruStoreCategoryLabel(EStore store, const QString &category, const texts::Translations &texts);

} // namespace quorvel
