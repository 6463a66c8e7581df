/*
 * Checks how store category ids turn into display names by running rows of cases through
 * storeCategoryLabel and ruStoreCategoryLabel. Both tests share one row type and pass each call
 * the label table of the row's locale. The first covers lookup across three stores; the second
 * covers the call that translates for one store and hands every other store's text back.
 */
#include "app/ui/core/store_labels.h"

#include "tests/app/ui/core/label_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;
using texts::AppLocale;

namespace {

constexpr auto en = AppLocale::en;
constexpr auto ru = AppLocale::ru;

struct LabelCase
{
    AppLocale locale;
    EStore store;
    const char *category;
    const char *expected;
};

} // namespace

// Each store reads its own table; RuStore's games ids go to the games table without
// their prefix; an id a table lacks comes back as given.
TEST(StoreLabels, StoreCategoryLabelReadsTheStoresOwnTable)
{
    // RuStore rows show both directions of the prefix rule. "games/books" loses its prefix, misses
    // in the games table and comes back as "books", although plain "books" has a label. "arcade"
    // without the prefix is not searched among games. The prefix match is case-sensitive, so
    // "Games/arcade" returns whole.
    const LabelCase cases[] = {
        {en, EStore::appStore, "6000", "Business"},
        {ru, EStore::appStore, "6014", "Игры"},
        {en, EStore::appStore, "BEAUTY", "BEAUTY"},
        {en, EStore::appStore, "9999", "9999"},
        {en, EStore::googlePlay, "BEAUTY", "Beauty"},
        {ru, EStore::googlePlay, "BEAUTY", "Красота"},
        {en, EStore::googlePlay, "6000", "6000"},
        {en, EStore::ruStore, "books", "Books"},
        {ru, EStore::ruStore, "books", "Книги"},
        {en, EStore::ruStore, "games/arcade", "Arcade"},
        {ru, EStore::ruStore, "games/action", "Экшен"},
        {en, EStore::ruStore, "arcade", "arcade"},
        {en, EStore::ruStore, "games/books", "books"},
        {en, EStore::ruStore, "games/newGenre", "newGenre"},
        {en, EStore::ruStore, "games/", ""},
        {en, EStore::ruStore, "Games/arcade", "Games/arcade"},
        {en, EStore::ruStore, "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storeCategoryLabel(c.store, QString::fromUtf8(c.category), test::labelTable(c.locale)),
                  QString::fromUtf8(c.expected))
            << storeDisplayName(c.store).toStdString() << " " << c.category << " in " << int(c.locale);
}

// Only RuStore cards carry category ids; the other stores' cards carry names already.
TEST(StoreLabels, RuStoreCategoryLabelTranslatesOnlyRuStoreCards)
{
    // "games/arcade" under googlePlay keeps its prefix: the store decides before the id is taken
    // apart.
    const LabelCase cases[] = {
        {en, EStore::ruStore, "games/arcade", "Arcade"},
        {ru, EStore::ruStore, "tools", "Полезные инструменты"},
        {en, EStore::ruStore, "unknown", "unknown"},
        {ru, EStore::appStore, "6000", "6000"},
        {en, EStore::appStore, "Photo & Video", "Photo & Video"},
        {ru, EStore::googlePlay, "BEAUTY", "BEAUTY"},
        {en, EStore::googlePlay, "games/arcade", "games/arcade"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ruStoreCategoryLabel(c.store, QString::fromUtf8(c.category), test::labelTable(c.locale)),
                  QString::fromUtf8(c.expected))
            << storeDisplayName(c.store).toStdString() << " " << c.category << " in " << int(c.locale);
}
