/*
 * Pins both ends of the scout's exchange with the model: the request built from an app, its market
 * and its measured phrases, and the brand words read back from the answer. Most prompt tests start
 * from one full App Store input and clear or change fields of their own copy, so a difference in
 * the text comes from those fields. The schema sent with the request is also run through two
 * validators, which must agree on the same sample answers. Any change to the prompt's wording has
 * to be made here as well.
 */
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/keywords/prompts/scout_answer.h"
#include "app/keywords/prompts/scout_prompt.h"
#include "app/sources/markets/market_tables.h"
#include "tests/app/keywords/meanings/schema_peers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The draft job's line of a measured phrase, as far as the scout needs to see it.
QString lineOf(const PhrasePlanRow &row)
{
    // The three values go into one arg() call, which fills all places in a single pass, so a
    // phrase that itself contains "%2" is not filled again.
    return QStringLiteral("- \"%1\": volume %2, rank %3")
        .arg(row.phrase, row.volume ? QString::number(*row.volume) : QStringLiteral("?"),
             row.rank ? QString::number(*row.rank) : QStringLiteral("none"));
}

ScoutPromptInput appStoreInput()
{
    ScoutPromptInput input;
    input.app.name = QStringLiteral("Budget Buddy");
    input.app.developer = QStringLiteral("Pennywise");
    input.app.store = EStore::appStore;
    // The lookup is dereferenced at once, so the code must be one the market tables know.
    input.market = *marketByCode("us");
    // The empty first line becomes the blank line between the app's line and the listing in the
    // user text.
    input.listingLines = {QString(), QStringLiteral("The listing now: name \"Budget Buddy\".")};
    // The reason is already part of the phrase, in the form mutedPhrasesOfMarket gives it; the
    // prompt only puts a dash before it.
    input.mutedPhrases = {QStringLiteral("free budget (not free)"), QStringLiteral("ynab")};
    input.brandPhrases = {QStringLiteral("budget buddy")};
    input.categoryLabels = {QStringLiteral("Finance"), QStringLiteral("Productivity")};
    // The second phrase has neither volume nor rank, so the expected text also covers "?" and
    // "none".
    input.measured = {
        {QStringLiteral("budget app"), 70, 40, 12, EStance::push, 0.5},
        {QStringLiteral("expense tracker"), std::nullopt, std::nullopt, std::nullopt, EStance::noData, {}}};
    input.measuredLine = lineOf;
    return input;
}

} // namespace

TEST(ScoutPrompt, AnAppStoreAppWithCategoriesWordForWord)
{
    const auto request = buildScoutPrompt(appStoreInput());
    EXPECT_EQ(request.role, EAiRole::smart);
    EXPECT_EQ(request.schemaName, "draft_scout");
    // Compared as std::string, so a failure prints readable text with the differing lines.
    EXPECT_EQ(
        request.systemText.toStdString(),
        "You optimise App Store listings for search (QV). You work with App Store search: people type a phrase, the "
        "store ranks apps by their name, subtitle and hidden keyword field. Answer with JSON only, following the "
        "schema.\n"
        "\n"
        "Task: before the listing is rewritten, choose search phrases worth measuring, and name the words its variants "
        "are checked against.\n"
        "- Each keyword is a single search query, written the way people type it into the App Store search.\n"
        "- Phrases are lowercase, 1 to 4 words, without punctuation.\n"
        "- Every phrase must fit what the app really does: don't invent features.\n"
        "- Never use brand names: neither the app's own nor competitors'. Never use Apple product names.\n"
        "- \"phrases\": up to 12 phrases in English, for App Store in United States. Leave out every phrase that has "
        "numbers below and every phrase the owner does not go for.\n"
        "- Prefer phrases that could replace the weak ones: low volume, or a rank the app cannot win.\n"
        "- A brand is the name of an app, a company or a product — a proper or made-up name such as \"strava\" or "
        "\"duolingo\" — the app's own or another's. Ordinary words (tracker, timer, counter, the name of a sport) are "
        "not brands, and an app named only with such words has no brand of its own. Tell the app's own name by its "
        "full name. Apple product names are brands too.\n"
        "- \"ownBrand\": the words of the app's own name that are its brand, lowercase; empty when the name is made "
        "only of ordinary words.\n"
        "- \"otherNames\": the names of other apps, companies and products among the phrases below — the measured ones "
        "and the brand phrases — lowercase, each as people write it.\n"
        "- \"categoryWords\": the words of the names of the app's categories in the App Store — \"Finance\", "
        "\"Productivity\" — as the App Store shows them in United States, in English, lowercase: only the words of "
        "those names, never other words of what the app does.");
    EXPECT_EQ(request.userText.toStdString(),
              "App: Budget Buddy by Pennywise\n"
              "\n"
              "The listing now: name \"Budget Buddy\".\n"
              "\n"
              "The owner does not go for these (the reason follows where given). Target neither them nor phrases that "
              "mean the same:\n"
              "- free budget (not free)\n"
              "- ynab\n"
              "\n"
              "Brand phrases among the app's keywords:\n"
              "- budget buddy\n"
              "\n"
              "Measured phrases (volume and difficulty are 0-100; rank is the place of the app in that search; the "
              "verdict says what to do with the phrase; chance is how likely the app is to win the phrase — 100% in "
              "the top 10, else by how large the app is against the apps at the top and by the difficulty):\n"
              "- \"budget app\": volume 70, rank 12\n"
              "- \"expense tracker\": volume ?, rank none");
    // The category words are required here because both conditions hold: an App Store app, and at
    // least one category label.
    EXPECT_EQ(request.schema["required"].dump(), R"(["phrases","ownBrand","otherNames","categoryWords"])");
}

TEST(ScoutPrompt, WithoutCategoriesOrOutsideTheAppStoreNoCategoryWords)
{
    ScoutPromptInput noLabels = appStoreInput();
    noLabels.categoryLabels.clear();
    ScoutPromptInput play = appStoreInput();
    // The labels stay set in this copy, so the store alone must remove the category words; in the
    // other copy it is the missing labels.
    play.app.store = EStore::googlePlay;
    play.app.kind = EAppKind::idea;
    play.market = *marketByCode("gp-de");
    // An empty list of muted or brand phrases takes its heading away with it, while the measured
    // block keeps its heading and says "- none".
    play.mutedPhrases.clear();
    play.brandPhrases.clear();
    play.measured.clear();
    for (const auto &input : {noLabels, play}) {
        const auto request = buildScoutPrompt(input);
        EXPECT_FALSE(request.systemText.contains("categoryWords"));
        EXPECT_EQ(request.schema["required"].dump(), R"(["phrases","ownBrand","otherNames"])");
        // The field must leave the properties as well as the required list, or the model could
        // still send it.
        EXPECT_FALSE(request.schema["properties"].contains("categoryWords"));
    }
    const auto idea = buildScoutPrompt(play);
    EXPECT_TRUE(idea.systemText.contains(
        "\nTask: before the first listing of an app idea is written, choose search phrases worth measuring, and name "
        "the words its variants are checked against.\n"));
    EXPECT_TRUE(idea.systemText.contains("\n- Prefer the phrases people type when they look for what the idea would "
                                         "do: head phrases and narrower ones.\n"));
    // The line break right after "competitors'." shows that the sentence on Apple product names,
    // which follows there for the App Store, is gone. The check on "full name." below works the
    // same way.
    EXPECT_TRUE(idea.systemText.contains("\n- Never use brand names: neither the app's own nor competitors'.\n"));
    EXPECT_TRUE(idea.systemText.contains("\"phrases\": up to 12 phrases in German, for Google Play in Germany."));
    EXPECT_TRUE(idea.systemText.contains("Tell the app's own name by its full name.\n"));
    // The developer is still set in the input, but an idea's line ends after its name.
    EXPECT_TRUE(idea.userText.startsWith("An app idea, not in any store yet: Budget Buddy\n"));
    EXPECT_TRUE(idea.userText.endsWith("the difficulty):\n- none"));
    EXPECT_FALSE(idea.userText.contains("Brand phrases"));
    EXPECT_FALSE(idea.userText.contains("does not go for"));
}

TEST(ScoutPrompt, SeventyMeasuredPhrasesShowFiftyAndTheRankedRest)
{
    std::vector<PhrasePlanRow> measured;
    // Volumes fall from 100 to 31, so before the extra rows below "phrase N" stands at place N.
    for (int i = 0; i < 70; ++i)
        measured.push_back({QStringLiteral("phrase %1").arg(i), 100 - i, 50, std::nullopt, EStance::maybe, {}});
    measured[60].rank = 3; // beyond the first fifty, within the bar
    measured[65].rank = 11; // beyond the bar
    // Without a volume it sorts behind all the others, so only its rank of 1 can bring it in.
    measured.push_back({QStringLiteral("no volume"), std::nullopt, 10, 1, EStance::keep, {}});
    // Shares volume 100 with "phrase 0" but was added later, so a stable sort puts it second and
    // moves the others down by one: the fiftieth is "phrase 48".
    measured.push_back({QStringLiteral("ties keep their order"), 100, 10, std::nullopt, EStance::keep, {}});
    // Fifty by volume, then "phrase 60" (rank 3) and "no volume" (rank 1) make 52. The added ones
    // stay in volume order; by rank they would be the other way round.
    const auto shown = pickMeasuredForPrompt(measured, 10);
    ASSERT_EQ(shown.size(), 52u);
    EXPECT_EQ(shown[0].phrase, "phrase 0");
    EXPECT_EQ(shown[1].phrase, "ties keep their order");
    EXPECT_EQ(shown[49].phrase, "phrase 48");
    EXPECT_EQ(shown[50].phrase, "phrase 60");
    EXPECT_EQ(shown[51].phrase, "no volume");

    ScoutPromptInput input = appStoreInput();
    input.measured = shown;
    const QStringList lines = buildScoutPrompt(input).userText.split('\n');
    // The 52nd line from the end is the first phrase, so the builder prints the rows it is given
    // in their order and cuts none.
    EXPECT_EQ(lines.mid(lines.size() - 52).first(), "- \"phrase 0\": volume 100, rank none");
    EXPECT_EQ(lines.last(), "- \"no volume\": volume ?, rank 1");
}

TEST(ScoutPrompt, SchemasCompileAndSampleAnswersGetOneVerdict)
{
    ScoutPromptInput noLabels = appStoreInput();
    noLabels.categoryLabels.clear();
    // In order: valid without category words, valid with them, a string in place of a list, a
    // number as a phrase, and a missing "otherNames". The last three lack category words too, so
    // only the schema without that field tests their own fault.
    const std::vector<nlohmann::json> samples = {
        nlohmann::json::parse(R"({"phrases":["a"],"ownBrand":[],"otherNames":["ynab"]})"),
        nlohmann::json::parse(R"({"phrases":["a"],"ownBrand":[],"otherNames":[],"categoryWords":["finance"]})"),
        nlohmann::json::parse(R"({"phrases":["a"],"ownBrand":"buddy","otherNames":[]})"),
        nlohmann::json::parse(R"({"phrases":[1],"ownBrand":[],"otherNames":[]})"),
        nlohmann::json::parse(R"({"phrases":[],"ownBrand":[]})"),
    };
    // The first two samples swap verdicts: one schema demands "categoryWords", the other refuses
    // it as an unknown field.
    const std::vector<std::pair<ScoutPromptInput, std::vector<bool>>> cases = {
        {appStoreInput(), {false, true, false, false, false}}, {noLabels, {true, false, false, false, false}}};
    for (const auto &[input, expected] : cases) {
        const auto schema = buildScoutPrompt(input).schema;
        const auto ajv = ajvVerdicts(schema, samples);
        const auto python = pythonVerdicts(schema, samples);
        // Stops the test here, so a schema that does not compile shows the validator's error and
        // not a puzzling list of verdicts.
        ASSERT_TRUE(ajv.compiled) << ajv.error;
        ASSERT_TRUE(python.compiled) << python.error;
        EXPECT_EQ(ajv.verdicts, expected);
        EXPECT_EQ(python.verdicts, expected);
    }
}

namespace {

// A list of `count` names, each `times` times over, in upper case.
std::string manyNames(int count, int times)
{
    nlohmann::json names = nlohmann::json::array();
    // The whole list is repeated, so the two copies of a name lie `count` places apart, and
    // comparing neighbours would not find them.
    for (int t = 0; t < times; ++t)
        for (int i = 0; i < count; ++i)
            names.push_back("Name " + std::to_string(i));
    return nlohmann::json{{"otherNames", names}}.dump();
}

QStringList manyNamesKept(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString("name %1").arg(i);
    return names;
}

} // namespace

TEST(ScoutAnswer, BrandWordsKeepWhatIsValid)
{
    const std::string word61(61, 'w');
    // Each of these characters takes three bytes in UTF-8, 180 in all, so the case below shows
    // that the limit of 60 counts characters and not bytes.
    std::string japanese60;
    for (int i = 0; i < 60; ++i)
        japanese60 += "家";
    struct Case
    {
        const char *name;
        std::string answer;
        // Empty when none of the three fields is a list. One list is enough for a value, and the
        // other two are then empty.
        std::optional<DraftBrandWords> words;
    };
    // Names are lowercased, inner whitespace is folded to one space, and repeats go after that, so
    // "ynab" and "YNAB" are one. Unlike the phrases to measure, numbers and booleans are kept as
    // text, and ten thousand names pass without a cap on their count.
    const std::vector<Case> cases = {
        {"all three", R"({"ownBrand":["Buddy"],"otherNames":["YNAB","  Mint  Mobile "],"categoryWords":["finance"]})",
         DraftBrandWords{{"buddy"}, {"ynab", "mint mobile"}, {"finance"}}},
        {"only ownBrand", R"({"ownBrand":["buddy"],"phrases":["a"]})", DraftBrandWords{{"buddy"}, {}, {}}},
        {"none of the three", R"({"phrases":["a"]})", std::nullopt},
        {"not lists", R"({"ownBrand":"buddy","otherNames":{"a":1}})", std::nullopt},
        {"twice, blank and 61 characters", R"({"otherNames":["ynab","YNAB"," ",")" + word61 + R"("]})",
         DraftBrandWords{{}, {"ynab"}, {}}},
        {"numbers as text", R"({"otherNames":[7, true]})", DraftBrandWords{{}, {"7", "true"}, {}}},
        {"not an object", R"(["buddy"])", std::nullopt},
        {"null lists", R"({"ownBrand":null,"otherNames":null,"categoryWords":null})", std::nullopt},
        {"60 characters kept, 61 dropped", R"({"categoryWords":[")" + japanese60 + R"(",")" + japanese60 + R"(語"]})",
         DraftBrandWords{{}, {}, {QString::fromStdString(japanese60)}}},
        {"tabs and line breaks inside a name", "{\"otherNames\":[\"Mint\\t\\n Mobile\\r\\n\"]}",
         DraftBrandWords{{}, {"mint mobile"}, {}}},
        {"ten thousand names, each twice", manyNames(10000, 2), DraftBrandWords{{}, manyNamesKept(10000), {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readScoutBrandWords(nlohmann::json::parse(c.answer)), c.words);
    }
}

TEST(ScoutPrompt, MutedPhrasesOfAMarket)
{
    const auto keyword = [](const char *phrase, const char *market, bool muted, const char *note) {
        TrackedKeyword k;
        k.phrase = phrase;
        k.marketCode = market;
        k.muted = muted;
        k.note = note;
        return k;
    };
    // "b" has a note but is not muted, and "c" belongs to another market. An empty note adds no
    // brackets, so "a" stays bare.
    EXPECT_EQ(mutedPhrasesOfMarket({keyword("a", "us", true, ""), keyword("b", "us", false, "x"),
                                    keyword("c", "de", true, "x"), keyword("d", "us", true, "too broad")},
                                   "us"),
              QStringList({"a", "d (too broad)"}));
    // No phrases give no lines at all, not even a heading.
    EXPECT_TRUE(mutedPhraseLines({}).isEmpty());
}
