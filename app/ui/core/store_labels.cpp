/*
 * Picks the text table that matches the store and looks the category id up in it, falling back to
 * the id itself.
 */
#include "app/ui/core/store_labels.h"

#include "app/texts/translations.h"

namespace quorvel {

namespace {

const QString gamesPrefix = QStringLiteral("games/");

QString labelIn(const texts::OrderedTextMap &table, const QString &id)
{
    return table.contains(id) ? table.value(id) : id;
}

} // namespace

QString storeCategoryLabel(EStore store, const QString &categoryId, const texts::Translations &texts)
{
    const auto &categories = texts.charts().categories();
    switch (store) {
    case EStore::appStore:
        return labelIn(categories.appStore(), categoryId);
    case EStore::googlePlay:
        return labelIn(categories.googlePlay(), categoryId);
    case EStore::ruStore:
        // With the prefix cut off, "games/puzzle" is looked up as "puzzle", so the same id can
        // carry a different label outside games.
        if (categoryId.startsWith(gamesPrefix))
            return labelIn(categories.ruStoreGames(), categoryId.mid(gamesPrefix.size()));
        return labelIn(categories.ruStore(), categoryId);
    }
    // Reached only by a value outside the three enumerators above.
    return categoryId;
}

QString ruStoreCategoryLabel(EStore store, const QString &category, const texts::Translations &texts)
{
    return store == EStore::ruStore ? storeCategoryLabel(store, category, texts) : category;
}

} // namespace quorvel
