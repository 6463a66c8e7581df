#include "app/keywords/ideas/store_categories.h"
#include "tests/app/ui/core/label_tables.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using texts::AppLocale;

namespace quorvel {
void PrintTo(const CategoryChoice &pair, std::ostream *out)
{
    *out << pair.id.toStdString() << ": " << pair.name.toStdString();
}
} // namespace quorvel

namespace {

QSet<QString> idsOf(const std::vector<CategoryChoice> &pairs)
{
    QSet<QString> ids;
    for (const auto &pair : pairs)
        ids.insert(pair.id);
    return ids;
}

} // namespace

// Each store's pairs in the table's language, sorted by name as plain text; RuStore's
// games mixed in by name, their ids under "games/".
TEST(StoreCategories, EachStoresPairsSortedByNameInTheTablesLanguage)
{
    struct Case
    {
        AppLocale locale;
        EStore store;
        std::size_t count;
        CategoryChoice first;
        CategoryChoice present;
    };
    const Case cases[] = {
        {AppLocale::en, EStore::appStore, 41, {"7001", "Action"}, {"6013", "Health & Fitness"}},
        {AppLocale::ru, EStore::appStore, 41, {}, {"6014", "Игры"}},
        {AppLocale::en, EStore::googlePlay, 53, {}, {"BEAUTY", "Beauty"}},
        {AppLocale::ru, EStore::googlePlay, 53, {}, {"BEAUTY", "Красота"}},
        {AppLocale::en, EStore::ruStore, 43, {}, {"games/arcade", "Arcade"}},
        {AppLocale::ru, EStore::ruStore, 43, {}, {"books", "Книги"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(storeDisplayName(c.store).toStdString() + (c.locale == AppLocale::ru ? " ru" : " en"));
        const auto pairs = storeCategories(c.store, labelTable(c.locale));
        ASSERT_EQ(pairs.size(), c.count);
        EXPECT_EQ(idsOf(pairs).size(), c.count) << "each id once";
        if (!c.first.id.isEmpty())
            EXPECT_EQ(pairs.front(), c.first);
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), c.present), pairs.end());
        for (std::size_t i = 1; i < pairs.size(); ++i)
            EXPECT_LE(pairs[i - 1].name, pairs[i].name)
                << pairs[i - 1].name.toStdString() << " before " << pairs[i].name.toStdString();
    }

    // RuStore: 20 app categories, then 23 games under their prefix; none of a game's
    // ids without it, and the app categories' ids as the table has them.
    const auto rustore = storeCategories(EStore::ruStore, labelTable(AppLocale::en));
    const auto games = std::count_if(rustore.begin(), rustore.end(),
                                     [](const CategoryChoice &pair) { return pair.id.startsWith("games/"); });
    EXPECT_EQ(games, 23);
    EXPECT_FALSE(idsOf(rustore).contains("arcade"));
    EXPECT_TRUE(idsOf(rustore).contains("books"));
}

// One table's pairs come in the table's order, each id behind the prefix.
TEST(StoreCategories, PairsOfOneTableKeepTheirPrefix)
{
    texts::OrderedTextMap table;
    table.insert("b", "Zeta");
    table.insert("a", "alpha");
    const auto pairs = storeCategoryPairs(table, QStringLiteral("games/"));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (CategoryChoice{"games/b", "Zeta"}));
    EXPECT_EQ(pairs[1], (CategoryChoice{"games/a", "alpha"}));
}
