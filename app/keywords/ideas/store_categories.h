#pragma once

#include "app/core/util/enums.h"

#include <QString>

#include <vector>

namespace quorvel {

namespace texts {
class OrderedTextMap;
class Translations;
} // namespace texts

// A store category an idea may be filed under: the store's id and its name.
struct CategoryChoice
{
    QString id;
    QString name;
    bool operator==(const CategoryChoice &) const = default;
};

// The store's categories in the language of the table, sorted by name (plain text
// order, then id). RuStore lists its app categories and its game categories, the
// latter with ids under "games/".
std::vector<CategoryChoice> storeCategories(EStore store, const texts::Translations &texts);
// The pairs of one category table, each id behind `idPrefix`, in the table's order.
std::vector<CategoryChoice> storeCategoryPairs(const texts::OrderedTextMap &table, const QString &idPrefix = {});

} // namespace quorvel
