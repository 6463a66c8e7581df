/*
 * Pins the exact text and schema of the two prompt builders, so that any change of wording has to
 * be made here as well. The inputs are chosen so that each language, market and app detail can be
 * told apart in the result. A last test hands both schemas to two outside validators, which must
 * be able to compile them.
 */
#include "app/keywords/meanings/meaning_prompts.h"
#include "app/sources/markets/market_tables.h"
#include "tests/app/keywords/meanings/schema_peers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// Covers all parts of the request: the role, the schema with its name, the system text with the
// rules and the user text with the phrases. The answer language appears in the system text, while
// the language of each phrase stands beside it in the user text.
TEST(MeaningPrompts, TheMeaningsPromptWordForWord)
{
    // The second phrase holds quotation marks to show that they reach the user text as typed,
    // without escaping.
    const auto request = buildMeaningsPrompt("English",
                                             {{QStringLiteral("家計簿 アプリ"), QStringLiteral("Japanese")},
                                              {QStringLiteral("haushaltsbuch \"pro\""), QStringLiteral("German")}});
    EXPECT_EQ(request.role, EAiRole::translation);
    EXPECT_EQ(request.schemaName, "meanings");
    EXPECT_EQ(request.systemText.toStdString(),
              "You translate search queries from app stores. Answer with JSON only, following the schema.\n"
              "\n"
              "Task: say what each phrase means, in English.\n"
              "- A few plain words in lowercase: a translation, not an explanation.\n"
              "- Give back every phrase as \"phrase\", exactly as it came.\n"
              "- Brand names stay as they are.");
    EXPECT_EQ(request.userText.toStdString(),
              "Phrases (the language each is written in follows):\n"
              "- 家計簿 アプリ (Japanese)\n"
              "- haushaltsbuch \"pro\" (German)");
    // Comparing the dumped text also pins the order of the keys: "type" comes before
    // "additionalProperties", which a sorted JSON object would turn round. The schema sets no
    // length limits, so those are left to the code that reads the answer.
    EXPECT_EQ(request.schema.dump(),
              R"({"type":"object","additionalProperties":false,"properties":{"meanings":{"type":"array","items":)"
              R"({"type":"object","additionalProperties":false,"properties":{"phrase":{"type":"string"},"meaning":)"
              R"({"type":"string"}},"required":["phrase","meaning"]}}},"required":["meanings"]})");
    // Without phrases the heading stands alone, with no line break after it.
    EXPECT_EQ(buildMeaningsPrompt("Russian", {}).userText, "Phrases (the language each is written in follows):");
}

// Three languages take part, so a mix-up would show: the tracked phrases are English (United
// States), the variants are wanted in German (Germany), and the meanings are explained in Russian.
TEST(MeaningPrompts, TheAdaptedPromptWordForWord)
{
    TrackedApp app;
    app.name = QStringLiteral("Budget Buddy");
    app.developer = QStringLiteral("Pennywise Ltd");
    app.genre = QStringLiteral("Finance");
    // The spaces at both ends must be gone in the user text, where the line ends right after
    // "spend.".
    app.about = QStringLiteral("  Tracks what you spend.  ");
    // The first market is where the phrases are tracked, the second is the one to write new
    // phrases for. Swapping them would ask for English phrases.
    const auto request =
        buildAdaptedPrompt(app, *marketByCode("us"), "Russian", {"budget app", "expense tracker"}, *marketByCode("de"));
    EXPECT_EQ(request.role, EAiRole::translation);
    EXPECT_EQ(request.schemaName, "adapted");
    EXPECT_EQ(
        request.systemText.toStdString(),
        "You optimise App Store listings for search (QV). You work with App Store search: people type a phrase, the "
        "store ranks apps by their name, subtitle and hidden keyword field. Answer with JSON only, following the "
        "schema.\n"
        "\n"
        "Task: the app is tracked in United States for the phrases below. For each one write the phrases people in "
        "Germany type when they look for the same thing.\n"
        "- Each keyword is a single search query, written the way people type it into the App Store search.\n"
        "- Phrases are lowercase, 1 to 4 words, without punctuation.\n"
        "- Every phrase must fit what the app really does: don't invent features.\n"
        "- Brand names stay as they are: never translate the name of an app or a company.\n"
        "- Write every phrase in German, the way people in Germany search: a natural local phrase rather than a "
        "literal translation from another language.\n"
        "- Give back every phrase of the list as \"source\", exactly as it came.\n"
        "- For each one give 2 to 4 \"variants\": different ways people in Germany type it, the most natural first. "
        "Each keeps the meaning of the source.\n"
        "- Where people in Germany have no phrase of their own for it, leave \"variants\" empty.\n"
        "- \"meaning\": what the phrase means, in Russian — a few plain words in lowercase. When the phrase is already "
        "written in Russian, repeat the phrase.");
    // The heading names the language of the tracked market, not that of the target market or of
    // the meanings.
    EXPECT_EQ(request.userText.toStdString(),
              "App: Budget Buddy by Pennywise Ltd (Finance)\n"
              "What the owner says about it: Tracks what you spend.\n"
              "\n"
              "Phrases tracked in United States (English):\n"
              "- budget app\n"
              "- expense tracker");

    // An idea has no store page, so another opening line replaces the one with name, developer and
    // genre. With no text in about, the line for the owner's words is left out as well.
    TrackedApp idea;
    idea.kind = EAppKind::idea;
    idea.store = EStore::googlePlay;
    idea.name = QStringLiteral("Splitter");
    const auto play = buildAdaptedPrompt(idea, *marketByCode("gp-us"), "English", {}, *marketByCode("gp-jp"));
    // Only the parts that change with the store are checked here: this opening, with the fields
    // Google Play ranks by, and the rule on how queries are typed.
    EXPECT_TRUE(play.systemText.startsWith(
        "You optimise Google Play listings for search (QV). You work with Google Play search: people type a phrase, "
        "the store ranks apps by their title, short description and full description. Answer with JSON only, "
        "following the schema.\n"));
    EXPECT_TRUE(play.systemText.contains("type it into the Google Play search.\n"));
    EXPECT_EQ(play.userText.toStdString(),
              "An app idea, not in any store yet: Splitter\n\nPhrases tracked in United States (English):");
}

TEST(MeaningPrompts, SchemasCompileUnderBothValidators)
{
    TrackedApp app;
    const std::vector<AiJsonRequest> requests = {
        buildMeaningsPrompt("English", {}),
        buildAdaptedPrompt(app, *marketByCode("us"), "English", {}, *marketByCode("de"))};
    for (const auto &request : requests) {
        SCOPED_TRACE(request.schemaName.toStdString());
        // No samples are sent: the question is just whether the validator accepts the schema
        // itself. Checks that don't stop the test let both validators report on both schemas.
        const auto ajv = ajvVerdicts(request.schema, {});
        EXPECT_TRUE(ajv.compiled) << ajv.error;
        const auto python = pythonVerdicts(request.schema, {});
        EXPECT_TRUE(python.compiled) << python.error;
    }
}
