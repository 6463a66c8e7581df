/*
 * Checks three functions that stand between a model's tool call and the action: one holds
 * arguments against the schema of a catalog entry, one decides whether the chat may propose an
 * action, and one shortens long texts. Each case is a plain call with no services behind it. The
 * problems are compared as whole sentences and in order, so a change of wording or of a schema
 * limit has to be made here as well.
 */
#include "app/ai/actions/argument_checks.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The name must be in the catalog, since the reference is taken from the entry found.
const ToolCatalogEntry &entry(const char *name)
{
    const ToolCatalogEntry *found = findCatalogEntry(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

} // namespace

TEST(ArgumentChecks, ProblemsOfCallsAgainstTheirSchemas)
{
    struct Case
    {
        const char *action;
        const char *arguments;
        // An empty list means that the call is accepted.
        QStringList problems;
    };
    // The parameters in the order the message gives them; a parameter added to keywords_list has
    // to be added here at the same place.
    const QString keywordsListTakes = QStringLiteral(
        "app, market, verdict, rank_from, rank_to, move, starred, hidden, text, sort, fields, limit, offset");
    // Null counts as not given: it passes for the optional "limit" and gives "is required" for
    // "app", as a blank string does. Whole numbers are judged by value, so 10.0 passes and 10.5
    // does not. The bounds themselves are allowed: a limit of 0 or 501 is refused because the
    // range is 1 to 500. Each unknown argument gets its own sentence.
    const Case cases[] = {
        {"keywords_list", R"({"app": "Notes", "limit": 0})", {R"("limit" must be 1 or more)"}},
        {"keywords_list", R"({"app": "Notes", "limit": 10.0})", {}},
        {"keywords_list", R"({"app": "Notes", "limit": 10.5})", {R"("limit" must be a whole number)"}},
        {"keywords_list", R"({"app": "Notes", "limit": 501})", {R"("limit" must be 500 or less)"}},
        {"keywords_list", R"({"app": "Notes", "limit": "5"})", {R"("limit" must be a whole number)"}},
        {"keywords_list", R"({"app": "Notes", "limit": null})", {}},
        {"keywords_list", R"({"app": "   "})", {R"("app" is required)"}},
        {"keywords_list", R"({"app": null})", {R"("app" is required)"}},
        {"keywords_list", R"({})", {R"("app" is required)"}},
        {"keywords_list", R"({"app": 7})", {R"("app" must be a string)"}},
        {"keywords_list", R"({"app": "Notes", "hidden": "yes"})", {R"("hidden" must be true or false)"}},
        {"keywords_list",
         R"({"app": "Notes", "sort": "best"})",
         {R"("sort" must be one of: volume, rank, change, difficulty, keyword, market)"}},
        {"keywords_list",
         R"({"app": "Notes", "page": 2, "size": 3})",
         {"keywords_list takes no \"page\"; it takes: " + keywordsListTakes,
          "keywords_list takes no \"size\"; it takes: " + keywordsListTakes}},
        {"store_cards", R"({"market": "us", "ids": []})", {R"("ids" must have 1 items or more)"}},
        {"store_cards", R"({"market": "us", "ids": "a"})", {R"("ids" must be a list)"}},
        {"store_cards", R"({"market": "us", "ids": ["a", 2]})", {R"("ids" has an item that must be a string)"}},
        {"keywords_scan",
         R"({"app": "Notes", "keywords": [{"keyword": "budget"}]})",
         {R"("keywords" has an item that needs "market")"}},
        {"keywords_scan", R"({"app": "Notes", "keywords": [null]})", {R"("keywords" has an empty item)"}},
        {"keywords_scan",
         R"({"app": "Notes", "keywords": [{"keyword": 3, "market": "us"}]})",
         {R"("keywords" has an item that "keyword" must be a string)"}},
        {"keywords_add",
         R"({"app": "Notes", "phrases": ["a"], "meanings": {"budget": 5}})",
         {R"("meanings" has a value that must be a string)"}},
        {"keywords_add", R"({"app": "Notes", "phrases": ["a"], "meanings": {"budget": null}})", {}},
        {"tasks_wait", R"({"seconds": 46})", {R"("seconds" must be 45 or less)"}},
        {"apps_list", R"({"x": 1})", {R"(apps_list takes no "x"; it takes: )"}},
        {"app_add",
         R"({"query": "", "store": "AppStore"})",
         {R"("query" is required)", R"("store" must be one of: appStore, googlePlay, ruStore)"}},
    };
    // The parsed type keeps keys in the order written. The raw arguments are printed on a failure,
    // since many cases share one action.
    for (const auto &c : cases)
        EXPECT_EQ(checkArguments(entry(c.action), nlohmann::ordered_json::parse(c.arguments)), c.problems)
            << c.action << " " << c.arguments;
}

TEST(ArgumentChecks, ProposalsOfTheChat)
{
    // The same arguments go to several actions, so the differing answers come from the action's
    // name.
    const auto args =
        nlohmann::ordered_json::parse(R"({"app": "Notes", "keywords": [{"keyword": "a", "market": "us"}]})");
    EXPECT_EQ(checkProposal(QStringLiteral("keywords_star"), args), QStringList());
    // keywords_list takes no "keywords", yet a single problem comes back: the refusal of a reading
    // action replaces the check of its arguments.
    EXPECT_EQ(checkProposal(QStringLiteral("keywords_list"), args),
              QStringList({R"(it only reads: put it into "reads")"}));
    EXPECT_EQ(checkProposal(QStringLiteral("backup_restore"), args), QStringList({"the chat has no such change"}));
    // Absent arguments and a JSON array get the same answer, as neither is an object.
    EXPECT_EQ(checkProposal(QStringLiteral("keywords_star"), std::nullopt),
              QStringList({"its arguments are not a JSON object"}));
    EXPECT_EQ(checkProposal(QStringLiteral("keywords_star"), nlohmann::ordered_json::array()),
              QStringList({"its arguments are not a JSON object"}));
}

TEST(ArgumentChecks, LongTextsAreCutWithARemark)
{
    const QString chatNote = QStringLiteral("ask for less: filters, limit, offset");
    const QString long12001(12001, QLatin1Char('a'));
    // The limit counts the text that is kept, not the result: 12000 characters stay, 1 is reported
    // as cut, and the remark comes on top.
    EXPECT_EQ(cutLongText(long12001, 12000, chatNote),
              QString(12000, QLatin1Char('a')) + QStringLiteral("\u2026 [cut: 1 more characters; ") + chatNote +
                  QLatin1Char(']'));
    // A text of exactly the limit comes back unchanged.
    EXPECT_EQ(cutLongText(QString(12000, QLatin1Char('a')), 12000, chatNote), QString(12000, QLatin1Char('a')));
    // Without a note the remark ends after the count.
    EXPECT_EQ(cutLongText(QStringLiteral("abcdef"), 4), QStringLiteral("abcd\u2026 [cut: 2 more characters]"));

    // "ab😀cd": the emoji is two UTF-16 units at 2 and 3. A cut at 3 would leave half of
    // it, so the whole pair goes to the part left out.
    const QString withEmoji = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("cd");
    // Sizes and counts are in UTF-16 units: 2 letters, 2 for the emoji, 2 letters.
    ASSERT_EQ(withEmoji.size(), 6);
    EXPECT_EQ(cutLongText(withEmoji, 3), QStringLiteral("ab\u2026 [cut: 4 more characters]"));
    // The pair ends at 4, so it fits whole, and 6 - 4 = 2 units are reported.
    EXPECT_EQ(cutLongText(withEmoji, 4), withEmoji.left(4) + QStringLiteral("\u2026 [cut: 2 more characters]"));
    EXPECT_EQ(cutLongText(withEmoji, 2), QStringLiteral("ab\u2026 [cut: 4 more characters]"));
    // With a limit of 0 only the remark is left, counting all 6 units.
    EXPECT_EQ(cutLongText(withEmoji, 0), QStringLiteral("\u2026 [cut: 6 more characters]"));
}
