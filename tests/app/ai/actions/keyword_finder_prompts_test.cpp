// The finder's two questions to the AI: what stands in them for an app and an idea, a
// listing of each store, the owner's steer and the hidden phrases.
#include "app/ai/actions/keyword_finder_prompts.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

FinderPromptInput inputFor(EAppKind kind, EStore store, const QString &market)
{
    FinderPromptInput input;
    input.app.name = QStringLiteral("Budget Buddy");
    input.app.developer = QStringLiteral("Money Mind");
    input.app.kind = kind;
    input.app.store = store;
    input.market = marketOrFail(market);
    input.brands = {true, false};
    input.count = 12;
    input.meaningLanguageName = QStringLiteral("German");
    return input;
}

StoreListing listingOf(const QString &market, const QString &keywords, const QString &description)
{
    StoreListing listing;
    listing.marketCode = market;
    listing.name = QStringLiteral("Budget Buddy");
    listing.subtitle = QStringLiteral("Track spending");
    listing.keywords = keywords;
    listing.description = description;
    return listing;
}

} // namespace

// Each row: the texts the question's prompt (user) and instructions (system) hold, and
// those they must not.
TEST(FinderPrompts, WhatStandsInTheIdeasQuestion)
{
    struct Row
    {
        const char *name;
        FinderPromptInput input;
        QStringList tracked;
        std::optional<ListingTexts> pattern;
        QStringList has; // in the prompt or the instructions
        QStringList lacks;
    };
    FinderPromptInput app = inputFor(EAppKind::mine, EStore::appStore, QStringLiteral("us"));
    app.listing = listingOf(QStringLiteral("us"), QString(), QString());
    FinderPromptInput idea = inputFor(EAppKind::idea, EStore::appStore, QStringLiteral("us"));
    idea.listing = app.listing;
    FinderPromptInput play = inputFor(EAppKind::competitor, EStore::googlePlay, QStringLiteral("gp-de"));
    play.listing =
        listingOf(QStringLiteral("gp-de"), QStringLiteral("kept, out"), QStringLiteral("Plan  every\ncoin."));
    play.hint = QStringLiteral("  envelopes ");
    play.hiddenPhrases = {QStringLiteral("tax (old)")};
    play.brands = {false, true};
    FinderPromptInput blankSteer = app;
    blankSteer.hint = QStringLiteral("   ");
    const std::vector<Row> rows = {
        {"an app with an App Store listing without keyword field and description",
         app,
         {QStringLiteral("budget")},
         std::nullopt,
         {QStringLiteral("Listing in United States: name=\"Budget Buddy\" subtitle=\"Track spending\"\n"),
          QStringLiteral("Already tracked:\n- budget"),
          QStringLiteral("The app's own name, when it has one, is one of the \"held\" phrases."),
          QStringLiteral("Task: propose search keywords for the app in United States."),
          QStringLiteral("\"meaning\": what the phrase means, in German")},
         {QStringLiteral("keywords="), QStringLiteral("description (not searched)"),
          QStringLiteral("The owner steers")}},
        {"an idea: no listing line, only new phrases, its pattern app",
         idea,
         {},
         ListingTexts{QStringLiteral("Save Up"), QStringLiteral("Goals"), QString()},
         {QStringLiteral("Already tracked:\n- none"),
          QStringLiteral("A store app the idea is patterned on: name=\"Save Up\" subtitle=\"Goals\""),
          QStringLiteral("kind is always \"new\": there is no listing yet. Propose up to 12 phrases")},
         {QStringLiteral("Listing in "), QStringLiteral("one of the \"held\" phrases")}},
        {"Google Play never shows a keyword field; the steer trimmed; hidden phrases after the tracked",
         play,
         {QStringLiteral("budget")},
         std::nullopt,
         {QStringLiteral("title=\"Budget Buddy\" short description=\"Track spending\" full description starts with "
                         "\"Plan every coin.\""),
          QStringLiteral("\n\nThe owner steers this search: envelopes.\n"),
          QStringLiteral("- budget\n\nThe owner does not go for these (the reason follows where given). Propose "
                         "neither them nor phrases that mean the same:\n- tax (old)"),
          QStringLiteral("No phrase with the app's own name."),
          QStringLiteral("Phrases with the name of another app, company or product may be among them")},
         {QStringLiteral("kept, out"), QStringLiteral("nor with an Apple product name")}},
        {"a steer of spaces adds nothing", blankSteer, {}, std::nullopt, {}, {QStringLiteral("The owner steers")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AiJsonRequest request = buildKeywordIdeasPrompt(row.input, row.tracked, row.pattern);
        const QString all = request.systemText + QLatin1Char('\n') + request.userText;
        for (const QString &text : row.has)
            EXPECT_TRUE(all.contains(text)) << text.toStdString() << "\n---\n" << all.toStdString();
        for (const QString &text : row.lacks)
            EXPECT_FALSE(all.contains(text)) << text.toStdString();
        EXPECT_EQ(request.schemaName, QStringLiteral("ideas"));
        EXPECT_EQ(request.role, EAiRole::smart);
        const auto kinds = request.schema.at("properties").at("keywords").at("items").at("properties").at("kind");
        EXPECT_EQ(kinds.at("enum"),
                  row.input.app.kind == EAppKind::idea ? nlohmann::ordered_json({"new"})
                                                       : nlohmann::ordered_json({"held", "new"}));
    }
}

// The choice lists the hidden phrases before the store's suggestions, asks for at most
// the given number and names the store's search box.
TEST(FinderPrompts, TheChoiceQuestion)
{
    FinderPromptInput input = inputFor(EAppKind::mine, EStore::appStore, QStringLiteral("us"));
    input.count = 25;
    input.hiddenPhrases = {QStringLiteral("tax")};
    input.brands = {true, false};
    const AiJsonRequest request =
        buildHintChoicePrompt(input, {QStringLiteral("budget planner"), QStringLiteral("monthly budget")});
    EXPECT_EQ(request.schemaName, QStringLiteral("choice"));
    EXPECT_TRUE(request.userText.endsWith(QStringLiteral(
        "Choose neither them nor phrases that mean the same:\n- tax\n\nSuggested by the store:\n- budget planner\n- "
        "monthly budget")))
        << request.userText.toStdString();
    EXPECT_TRUE(request.userText.contains(QStringLiteral("Listing in United States: not known")));
    EXPECT_TRUE(request.systemText.contains(QStringLiteral(
        "Task: the list below is what the App Store search box suggests in United States: phrases people there "
        "really type. Choose the ones worth tracking for the app.")));
    EXPECT_TRUE(request.systemText.contains(QStringLiteral("- At most 25 phrases, the most fitting first.")));
    EXPECT_TRUE(request.systemText.contains(QStringLiteral(
        "- No phrase with the name of another app, company or product, nor with an Apple product name.")));
    const auto required = request.schema.at("properties").at("keywords").at("items").at("required");
    EXPECT_EQ(required, nlohmann::ordered_json({"phrase", "brand", "meaning"}));
}

TEST(FinderPrompts, ShortenTextCountsCharacters)
{
    EXPECT_EQ(shortenText(QString(600, QLatin1Char('a')), 500), QString(500, QLatin1Char('a')) + QStringLiteral("…"));
    EXPECT_EQ(shortenText(QStringLiteral("  a \n b  "), 500), QStringLiteral("a b"));
    EXPECT_EQ(shortenText(QStringLiteral("   "), 500), QString());
    // Emoji are one character each and never cut in half.
    QString emoji;
    for (int i = 0; i < 3; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_EQ(shortenText(emoji, 2), emoji.left(4) + QStringLiteral("…"));
}
