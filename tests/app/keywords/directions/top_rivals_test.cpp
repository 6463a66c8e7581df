// Which apps stand above an app in its searched phrases, and in which order.
#include "app/keywords/directions/top_rivals.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

AppCard card(const char *id, const char *name, qint64 ratings = 10, const char *developer = "")
{
    AppCard c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromLatin1(name);
    c.ratings = ratings;
    c.developer = QString::fromLatin1(developer);
    return c;
}

// A searched row of the phrase with the leaders in place order; `rank` is the app's own.
KeywordRow searched(std::vector<AppCard> leaders, std::optional<int> rank = std::nullopt, int volume = 1)
{
    KeywordRow row;
    row.keyword.phrase = QStringLiteral("p");
    row.keyword.marketCode = QStringLiteral("us");
    row.editSearch().day = QStringLiteral("2026-03-01");
    row.editSearch().rank = rank;
    row.builtIn.volume = volume;
    row.editSearch().leaders = std::move(leaders);
    return row;
}

QStringList idsOf(const std::vector<TopRival> &rivals)
{
    QStringList ids;
    for (const auto &rival : rivals)
        ids.append(rival.card.id);
    return ids;
}

} // namespace

TEST(TopRivals, KeptWhenAboveInTwoRowsAndSortedByScore)
{
    const AppCard a = card("a", "Alpha"), b = card("b", "Beta"), c = card("c", "Gamma");
    // The app holds place 2 in the first row: only place 1 is above it there.
    const std::vector<KeywordRow> rows = {searched({a, card("own", "Own"), b}, 2, 10),
                                          searched({b, a}, std::nullopt, 10), searched({c, a, b}, std::nullopt, 1),
                                          KeywordRow()};
    const auto rivals = topRivalsFromResults(5, rows);
    // a: 10/1 + 10/2 + 1/2 = 15.5 over 3 rows; b: 10/1 + 1/3 = 10.33 over 2 (its place 3
    // in the first row is below the app); c above once only.
    EXPECT_EQ(idsOf(rivals), (QStringList{"a", "b"}));
    EXPECT_DOUBLE_EQ(rivals[0].score, 15.5);
    EXPECT_EQ(rivals[0].aboveYou, 3);
    EXPECT_EQ(rivals[0].keywordsHeld, 3);
    EXPECT_DOUBLE_EQ(rivals[0].medianPlace, 2);
    EXPECT_EQ(rivals[1].aboveYou, 2);
    EXPECT_EQ(rivals[1].keywordsHeld, 3);
    EXPECT_DOUBLE_EQ(rivals[1].medianPlace, 3);
}

TEST(TopRivals, ExcludedIdsDevelopersLimitAndTies)
{
    const AppCard a = card("a", "Zed", 10, " Own Co "), b = card("b", "Beta"), c = card("c", "Alpha");
    const std::vector<KeywordRow> rows = {searched({a, b, c}), searched({a, c, b})};
    struct Case
    {
        int count;
        QSet<QString> excluded;
        QString developer;
        QStringList ids;
    };
    const Case cases[] = {
        {5, {}, {}, {"a", "c", "b"}}, // Beta and Alpha tie on score and rows: by name
        {5, {"a"}, {}, {"c", "b"}},   {5, {}, QStringLiteral("own co"), {"c", "b"}},
        {1, {}, {}, {"a"}},           {0, {}, {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(idsOf(topRivalsFromResults(c.count, rows, c.excluded, c.developer)), c.ids) << c.count;
}

TEST(TopRivals, OneEntryPerStoreIdWithTheCardOfMostRatings)
{
    const std::vector<KeywordRow> rows = {searched({card("a", "Old", 5)}), searched({card("a", "New", 50)})};
    const auto rivals = topRivalsFromResults(5, rows);
    ASSERT_EQ(rivals.size(), 1u);
    EXPECT_EQ(rivals[0].card.name, "New");
    EXPECT_EQ(rivals[0].aboveYou, 2);
}
