/*
 * Turns the translated category tables of a store into a sorted list of id and name pairs.
 * storeCategories picks the tables by store, storeCategoryPairs copies each one in its own order,
 * and the sort comes last so that joined tables end up as one list.
 */
#include "app/keywords/ideas/store_categories.h"

#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

std::vector<CategoryChoice> storeCategoryPairs(const texts::OrderedTextMap &table, const QString &idPrefix)
{
    std::vector<CategoryChoice> pairs;
    pairs.reserve(std::size_t(table.size()));
    for (const auto &[id, name] : table)
        pairs.push_back({idPrefix + id, name});
    return pairs;
}

std::vector<CategoryChoice> storeCategories(EStore store, const texts::Translations &texts)
{
    const auto &categories = texts.charts().categories();
    std::vector<CategoryChoice> pairs;
    switch (store) {
    case EStore::appStore:
        pairs = storeCategoryPairs(categories.appStore());
        break;
    case EStore::googlePlay:
        pairs = storeCategoryPairs(categories.googlePlay());
        break;
    // The prefix keeps the two tables apart: an id x found in both gives x and games/x.
    case EStore::ruStore: {
        pairs = storeCategoryPairs(categories.ruStore());
        const auto games = storeCategoryPairs(categories.ruStoreGames(), QStringLiteral("games/"));
        pairs.insert(pairs.end(), games.begin(), games.end());
        break;
    }
    }
    // Names compare as plain text; the id settles equal names so the order never wavers.
    std::stable_sort(pairs.begin(), pairs.end(), [](const CategoryChoice &a, const CategoryChoice &b) {
        // QString compares by code unit, so "Zoo" comes before "apple".
        if (a.name != b.name)
            return a.name < b.name;
        return a.id < b.id;
    });
    return pairs;
}

} // namespace quorvel
