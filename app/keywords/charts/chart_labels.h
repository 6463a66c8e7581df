#pragma once

#include "app/core/util/enums.h"

#include <QString>

namespace quorvel {

namespace texts {
class Translations;
}

// "Top free", "Trending" … in the table's language.
QString chartKindLabel(EChartKind kind, const texts::Translations &texts);
// The category's label in the store's table of the language; an id the table lacks
// comes back as given. RuStore's games ids ("games/…") are in a table of their own.
QString chartCategoryLabel(EStore store, const QString &categoryId, const texts::Translations &texts);

} // namespace quorvel
