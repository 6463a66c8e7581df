/*
 * Checks three steps around the scout's prompt on values built in memory, with no database: naming
 * an app's categories, listing the rival apps found for each phrase, and filtering the phrases of
 * an answer down to those to measure. Small builders make the apps, cards and rows, and two of the
 * tests run tables of named cases, so a failure prints the name of its case.
 */
#include "app/keywords/prompts/scout_helpers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Stands for the shared category tables: two App Store ids and one RuStore genre known.
CategoryLabels tables()
{
    CategoryLabels labels;
    labels.storeCategoryLabel = [](EStore store, const QString &id) {
        if (store == EStore::appStore && id == "6015")
            return QStringLiteral("Finance");
        if (store == EStore::appStore && id == "6007")
            return QStringLiteral("Productivity");
        // An id the store's table lacks comes back unchanged, and the cases below expect it to be
        // dropped, not shown as a number: "9999" in the App Store, and "6015" when asked for
        // Google Play.
        return id;
    };
    labels.ruStoreCategoryLabel = [](const QString &genre) {
        return genre == "finance" ? QStringLiteral("Финансы") : genre;
    };
    return labels;
}

TEST(ScoutHelpers, CategoryLabelsFromIdsOrTheGenre)
{
    auto app = [](EStore store, QStringList categories, std::optional<QString> genre) {
        TrackedApp a;
        a.store = store;
        a.categories = std::move(categories);
        a.genre = std::move(genre);
        return a;
    };
    // The genre counts only when there are no ids: the second case carries the genre "finance" and
    // still yields just "Finance", from id 6015.
    const struct
    {
        const char *what;
        TrackedApp app;
        QStringList labels;
    } cases[] = {
        {"known ids in their order",
         app(EStore::appStore, {"6007", "6015"}, std::nullopt),
         {"Productivity", "Finance"}},
        {"an unknown id left out", app(EStore::appStore, {"9999", "6015"}, QString("finance")), {"Finance"}},
        {"ids of another store's table", app(EStore::googlePlay, {"6015"}, std::nullopt), {}},
        {"no ids: the genre, trimmed", app(EStore::ruStore, {}, QString("  finance ")), {"Финансы"}},
        {"no ids, a blank genre", app(EStore::ruStore, {}, QString("   ")), {}},
        {"no ids, no genre", app(EStore::appStore, {}, std::nullopt), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(categoryLabelsOfApp(c.app, tables()), c.labels) << c.what;
}

AppCard card(const char *id, const char *developer)
{
    AppCard c;
    c.id = id;
    c.name = QString("App ") + id;
    c.developer = developer;
    return c;
}

KeywordRow searched(const char *phrase, std::vector<AppCard> leaders, bool wasSearched = true)
{
    KeywordRow row;
    row.keyword.phrase = phrase;
    // The day marks a row as searched. Leaders are set either way, so the row "never" has a card
    // but no day, and its absence from the result shows that the day decides.
    if (wasSearched)
        row.editSearch().day = "2026-12-30";
    row.editSearch().leaders = std::move(leaders);
    return row;
}

QStringList idsOf(const std::vector<AppCard> &cards)
{
    QStringList ids;
    for (const AppCard &c : cards)
        ids << c.id;
    return ids;
}

TEST(ScoutHelpers, RivalsPerPhraseLeaveOutTheAppAndItsDeveloper)
{
    TrackedApp app;
    app.storeId = "own";
    app.developer = "  Acme Ltd ";
    const std::vector<KeywordRow> rows{
        searched("budget",
                 {card("own", "Someone"), card("a", "acme ltd"), card("b", "Beta"), card("c", ""), card("d", "Delta"),
                  card("e", "Echo")}),
        searched("never", {card("x", "X")}, false),
        searched("tax", {card("f", "F")}),
        searched("tax", {card("g", "G"), card("h", "H")}), // the later row of a phrase wins
        searched("empty", {}),
    };
    const auto byPhrase = resultAppsByPhraseExceptOwn(rows, app);
    std::map<QString, QStringList> ids;
    for (const auto &[phrase, cards] : byPhrase)
        ids[phrase] = idsOf(cards);
    // Of the six budget cards "own" goes by its id and "a" by its developer, compared trimmed and
    // in any case; "b", "c" and "d" fill the limit of three, so "e" is cut. A searched phrase
    // without results keeps an empty entry, one never searched has none.
    EXPECT_EQ(ids, (std::map<QString, QStringList>{{"budget", {"b", "c", "d"}}, {"tax", {"g", "h"}}, {"empty", {}}}));

    // Without a developer name only the app itself is left out.
    app.developer = " ";
    // Card "c" has no developer either: a blank name must not match a blank one, or "c" would be
    // lost here.
    EXPECT_EQ(idsOf(resultAppsByPhraseExceptOwn(rows, app).at("budget")), QStringList({"a", "b", "c"}));
}

TEST(ScoutHelpers, PhrasesToMeasure)
{
    nlohmann::json many = nlohmann::json::array();
    for (int i = 1; i <= 20; ++i)
        many.push_back("phrase " + std::to_string(i));
    const struct
    {
        const char *what;
        nlohmann::json answer;
        QStringList phrases;
    } cases[] = {
        {"normalised, tracked and repeated ones dropped",
         {{"phrases", {"  Budget   Planner ", "tax", "budget planner", "TAX return", 7, "", "   "}}},
         {"budget planner", "tax return"}},
        {"101 characters dropped, 100 kept",
         {{"phrases", {std::string(101, 'a'), std::string(100, 'b')}}},
         {QString(100, 'b')}},
        // "phrase 3" is tracked (written otherwise): the 17th takes its place.
        {"the first 16",
         {{"phrases", many}},
         [] {
             QStringList first;
             for (int i = 1; i <= 17; ++i)
                 if (i != 3)
                     first << QString("phrase %1").arg(i);
             return first;
         }()},
        {"not a list", {{"phrases", "budget"}}, {}},
        {"no phrases", {{"ownBrand", {"acme"}}}, {}},
        {"not an object", nlohmann::json::array({"budget"}), {}},
    };
    // The tracked phrases are normalised too, so "Phrase  3 " blocks "phrase 3". Only whole
    // phrases match: "tax" drops "tax" but lets "TAX return" through.
    const QSet<QString> tracked{"tax", "Phrase  3 "};
    for (const auto &c : cases)
        EXPECT_EQ(scoutPhrasesToMeasure(c.answer, tracked), c.phrases) << c.what;
}

} // namespace
} // namespace quorvel
