// The finder's two questions to the AI: what stands in them for an app and an idea, a
// listing of each store, the owner's steer and the hidden phrases.
#include "app/ai/actions/keyword_finder_prompts.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Gives the base input the tests share; the caller sets listing, hint, hidden phrases and whatever
// else differs. Store and market are separate arguments, so each caller has to pair them itself:
// "us" goes with the App Store, "gp-de" with Google Play and "rs-ru" with RuStore.
FinderPromptInput inputFor(EAppKind kind, EStore store, const QString &market)
{
    FinderPromptInput input;
    input.app.name = QStringLiteral("Budget Buddy");
    input.app.developer = QStringLiteral("Money Mind");
    input.app.kind = kind;
    input.app.store = store;
    input.market = marketOrFail(market);
    // The first flag allows phrases with the app's own name, the second phrases with the names of
    // others. {true, false} therefore gives "Phrases with the app's own name may be among them."
    // and "No phrase with the name of another app, company or product".
    input.brands = {true, false};
    // The count appears as a number in the instructions, such as "up to 12 further phrases".
    // Changing it here breaks the expected texts of the tests that don't set their own.
    input.count = 12;
    // Deliberately not the language of the "us" market: the phrases are asked for in English and
    // their meanings in German, so a mix-up of the two would show in the expected texts.
    input.meaningLanguageName = QStringLiteral("German");
    return input;
}

// Name and subtitle are fixed, while keywords and description vary because the tests need them
// both filled and empty. The market code should be the one given to inputFor for the same input.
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
    // Holds the input by value, so a row keeps its own copy of the variants built below.
    struct Row
    {
        const char *name;
        FinderPromptInput input;
        QStringList tracked;
        // The store app an idea is patterned on; std::nullopt where the question is asked without
        // one.
        std::optional<ListingTexts> pattern;
        QStringList has; // in the prompt or the instructions
        QStringList lacks;
    };
    FinderPromptInput app = inputFor(EAppKind::mine, EStore::appStore, QStringLiteral("us"));
    // Empty keywords and description must drop their labels too, not just leave empty quotes: the
    // first row lists "keywords=" and "description (not searched)" among the texts that must be
    // absent.
    app.listing = listingOf(QStringLiteral("us"), QString(), QString());
    FinderPromptInput idea = inputFor(EAppKind::idea, EStore::appStore, QStringLiteral("us"));
    // The idea gets a filled listing on purpose. Its row expects no "Listing in " text, which
    // shows that the kind of app decides this and not a listing that happens to be empty.
    idea.listing = app.listing;
    FinderPromptInput play = inputFor(EAppKind::competitor, EStore::googlePlay, QStringLiteral("gp-de"));
    // The keyword field is filled so that its absence from a Google Play prompt means something.
    // The double space and the line break in the description have to come out as single spaces:
    // "Plan every coin."
    play.listing =
        listingOf(QStringLiteral("gp-de"), QStringLiteral("kept, out"), QStringLiteral("Plan  every\ncoin."));
    // The spaces around the steer must go: the row expects "envelopes." with the full stop
    // straight after the word.
    play.hint = QStringLiteral("  envelopes ");
    // The reason is part of the same string, in brackets after the phrase, and reaches the prompt
    // unchanged as "- tax (old)".
    play.hiddenPhrases = {QStringLiteral("tax (old)")};
    // The reverse of the flags from inputFor, so that this row covers the other wording of both
    // brand rules.
    play.brands = {false, true};
    // A copy of the first app, so the steer of spaces is the only difference between the two
    // inputs.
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
        // Puts the row's name into the failure message. The checks below are EXPECT and not
        // ASSERT, so one failing row doesn't keep the later ones from running.
        SCOPED_TRACE(row.name);
        const AiJsonRequest request = buildKeywordIdeasPrompt(row.input, row.tracked, row.pattern);
        // Both halves are searched as one text, so a row needn't say which half holds a phrase,
        // and a forbidden phrase is caught in either. The line break keeps the end of one from
        // running into the start of the other.
        const QString all = request.systemText + QLatin1Char('\n') + request.userText;
        for (const QString &text : row.has)
            EXPECT_TRUE(all.contains(text)) << text.toStdString() << "\n---\n" << all.toStdString();
        for (const QString &text : row.lacks)
            EXPECT_FALSE(all.contains(text)) << text.toStdString();
        EXPECT_EQ(request.schemaName, QStringLiteral("ideas"));
        EXPECT_EQ(request.role, EAiRole::smart);
        // at() throws on a missing key, so a field moved elsewhere in the schema fails the test
        // instead of reading as null.
        const auto kinds = request.schema.at("properties").at("keywords").at("items").at("properties").at("kind");
        // The schema itself limits the kinds: an idea has no listing whose phrases could be
        // "held", so only "new" may be answered. Arrays compare by order, so "held" has to come
        // first for the others.
        EXPECT_EQ(kinds.at("enum"),
                  row.input.app.kind == EAppKind::idea ? nlohmann::ordered_json({"new"})
                                                       : nlohmann::ordered_json({"held", "new"}));
    }
}

// The choice lists the hidden phrases before the store's suggestions, asks for at most
// the given number and names the store's search box.
TEST(FinderPrompts, TheChoiceQuestion)
{
    // The listing is left unset here, which leads to the "not known" line checked below.
    FinderPromptInput input = inputFor(EAppKind::mine, EStore::appStore, QStringLiteral("us"));
    // Differs from the 12 of inputFor, so the "At most 25 phrases" check proves that the number
    // comes from the input.
    input.count = 25;
    input.hiddenPhrases = {QStringLiteral("tax")};
    input.brands = {true, false};
    const AiJsonRequest request =
        buildHintChoicePrompt(input, {QStringLiteral("budget planner"), QStringLiteral("monthly budget")});
    EXPECT_EQ(request.schemaName, QStringLiteral("choice"));
    // Checking the end of the text pins the order as well: hidden phrases first, then the
    // suggestions in the order given, with nothing after them.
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
    // Unlike the ideas question there is no "kind" here.
    const auto required = request.schema.at("properties").at("keywords").at("items").at("required");
    EXPECT_EQ(required, nlohmann::ordered_json({"phrase", "brand", "meaning"}));
}

TEST(FinderPrompts, ShortenTextCountsCharacters)
{
    // The limit counts the kept text without the ellipsis: 600 letters at a limit of 500 give 500
    // letters plus "…", 501 characters in all.
    EXPECT_EQ(shortenText(QString(600, QLatin1Char('a')), 500), QString(500, QLatin1Char('a')) + QStringLiteral("…"));
    // Runs of spaces and line breaks become one space and the ends are trimmed, even when the text
    // is far below the limit. No ellipsis is added then.
    EXPECT_EQ(shortenText(QStringLiteral("  a \n b  "), 500), QStringLiteral("a b"));
    EXPECT_EQ(shortenText(QStringLiteral("   "), 500), QString());
    // Emoji are one character each and never cut in half.
    QString emoji;
    // QString stores UTF-16, where this emoji takes two units, so three of them make a string of
    // length 6.
    for (int i = 0; i < 3; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    // Two emoji are the first four units, hence left(4). A limit counted in units would keep only
    // one emoji.
    EXPECT_EQ(shortenText(emoji, 2), emoji.left(4) + QStringLiteral("…"));
}

// Both questions whole, as the finder's texts give them word for word: an App Store app
// with everything filled in, and a RuStore idea that allows no brand at all.
TEST(FinderPrompts, BothQuestionsWholeAsTheTextsGiveThem)
{
    // Shared by both questions. The App Store row appends the sentence on Apple product names to
    // the same line, the RuStore row doesn't.
    const QString brandLine = QStringLiteral(
        "A brand is the name of an app, a company or a product — a proper or made-up name such as \"strava\" or "
        "\"duolingo\" — the app's own or another's. Ordinary words (tracker, timer, counter, the name of a sport) are "
        "not brands, and an app named only with such words has no brand of its own. Tell the app's own name by its "
        "full name.");
    const QString brandField = QStringLiteral(
        "- \"brand\": \"own\" on a phrase with the app's own name and no other brand, \"other\" on a phrase with the "
        "name of another app, company or product, \"none\" on the rest.");

    FinderPromptInput app = inputFor(EAppKind::mine, EStore::appStore, QStringLiteral("us"));
    app.app.genre = QStringLiteral("Finance");
    // The outer spaces must not reach the prompt: the expected line ends right after "month."
    app.app.about = QStringLiteral(" Envelopes for every month. ");
    app.listing = listingOf(QStringLiteral("us"), QStringLiteral("budget,money"), QStringLiteral("Plan\n every coin."));
    app.hint = QStringLiteral("envelopes");
    app.hiddenPhrases = {QStringLiteral("tax (old)")};
    const AiJsonRequest ideas = buildKeywordIdeasPrompt(app, {QStringLiteral("budget"), QStringLiteral("savings")}, {});

    // inputFor still sets a developer, yet the expected first line names only the idea. With no
    // listing set, the prompt has no listing line at all, whereas a published app gets "not
    // known".
    FinderPromptInput idea = inputFor(EAppKind::idea, EStore::ruStore, QStringLiteral("rs-ru"));
    idea.app.about = QStringLiteral("Envelopes.");
    // With both flags off, the instructions carry two separate "No phrase" lines, one for the own
    // name and one for others.
    idea.brands = {false, false};
    idea.count = 40;
    idea.meaningLanguageName = QStringLiteral("English");
    idea.hiddenPhrases = {QStringLiteral("tax")};
    const AiJsonRequest choice =
        buildHintChoicePrompt(idea, {QStringLiteral("бюджет"), QStringLiteral("учет расходов")});

    struct Row
    {
        const char *name;
        // Refers to the requests built above, so those have to outlive the rows.
        const AiJsonRequest &request;
        // One entry per line of the text, in order; an empty QString() stands for a blank line
        // between paragraphs.
        QStringList system;
        QStringList user;
        // The schema as compact JSON. Its keys keep the order in which they were added, so
        // reordering them in the builder changes this text.
        const char *schema;
    };
    const Row rows[] = {
        {"ideas for an App Store app",
         ideas,
         {QStringLiteral(
              "You optimise App Store listings for search (QV). You work with App Store search: people type a "
              "phrase, the store ranks apps by their name, subtitle and hidden keyword field. Answer with "
              "JSON only, following the schema."),
          QString(), QStringLiteral("Task: propose search keywords for the app in United States."),
          QStringLiteral("- Each keyword is a single search query, written the way people type it into the App Store "
                         "search."),
          QStringLiteral("- Phrases are lowercase, 1 to 4 words, without punctuation."),
          QStringLiteral("- Every phrase must fit what the app really does: don't invent features."),
          QStringLiteral("- ") + brandLine + QStringLiteral(" Apple product names are brands too."),
          QStringLiteral("- Phrases with the app's own name may be among them."),
          QStringLiteral("- No phrase with the name of another app, company or product, nor with an Apple product "
                         "name."),
          brandField, QStringLiteral("- The app's own name, when it has one, is one of the \"held\" phrases."),
          QStringLiteral("- Write every phrase in English, the way people in United States search: a natural local "
                         "phrase rather than a literal translation from another language."),
          QStringLiteral("- kind \"held\": the phrases the current listing targets, 6 to 12 as a rule. Build them from "
                         "the words of the name, the subtitle and the keyword field; each one a full query somebody "
                         "would really type."),
          QStringLiteral("- kind \"new\": up to 12 further phrases the listing has no words for yet: what else people "
                         "type when they look for the things this app does."),
          QStringLiteral("- Never repeat a phrase from the \"Already tracked\" list."),
          QStringLiteral("- \"meaning\": what the phrase means, in German — a few plain words in lowercase. When the "
                         "phrase is already written in German, repeat the phrase.")},
         {QStringLiteral("App: Budget Buddy by Money Mind (Finance)"),
          QStringLiteral("What the owner says about it: Envelopes for every month."), QString(),
          QStringLiteral("Listing in United States: name=\"Budget Buddy\" subtitle=\"Track spending\" "
                         "keywords=\"budget,money\" description (not searched) starts with \"Plan every coin.\""),
          QString(), QStringLiteral("The owner steers this search: envelopes."), QString(),
          QStringLiteral("Already tracked:"), QStringLiteral("- budget"), QStringLiteral("- savings"), QString(),
          QStringLiteral("The owner does not go for these (the reason follows where given). Propose neither them nor "
                         "phrases that mean the same:"),
          QStringLiteral("- tax (old)")},
         R"({"type":"object","additionalProperties":false,"required":["keywords"],"properties":{"keywords":{"type":"array","items":{"type":"object","additionalProperties":false,"required":["phrase","kind","brand","meaning"],"properties":{"phrase":{"type":"string"},"kind":{"type":"string","enum":["held","new"]},"brand":{"type":"string","enum":["none","own","other"]},"meaning":{"type":"string"}}}}}})"},
        {"a choice for a RuStore idea",
         choice,
         {QStringLiteral("You optimise RuStore listings for search (QV). You work with RuStore search: people type a "
                         "phrase, the store ranks apps by their title, short description and full description. Answer "
                         "with JSON only, following the schema."),
          QString(),
          QStringLiteral("Task: the list below is what the RuStore search box suggests in Russia: phrases people there "
                         "really type. Choose the ones worth tracking for the app."),
          QStringLiteral("- Choose only from the list and give each phrase back exactly as it stands there. Add no "
                         "phrase of your own."),
          QStringLiteral("- Choose a phrase when somebody who types it could be looking for what this app does."),
          QStringLiteral("- Leave out phrases about other things."), QStringLiteral("- ") + brandLine,
          QStringLiteral("- No phrase with the app's own name."),
          QStringLiteral("- No phrase with the name of another app, company or product."), brandField,
          QStringLiteral("- At most 40 phrases, the most fitting first."),
          QStringLiteral("- \"meaning\": what the phrase means, in English — a few plain words in lowercase. When the "
                         "phrase is already written in English, repeat the phrase.")},
         {QStringLiteral("An app idea, not in any store yet: Budget Buddy"),
          QStringLiteral("What the app would do: Envelopes."), QString(),
          QStringLiteral("The owner does not go for these (the reason follows where given). Choose neither them nor "
                         "phrases that mean the same:"),
          QStringLiteral("- tax"), QString(), QStringLiteral("Suggested by the store:"), QStringLiteral("- бюджет"),
          QStringLiteral("- учет расходов")},
         R"({"type":"object","additionalProperties":false,"required":["keywords"],"properties":{"keywords":{"type":"array","items":{"type":"object","additionalProperties":false,"required":["phrase","brand","meaning"],"properties":{"phrase":{"type":"string"},"brand":{"type":"string","enum":["none","own","other"]},"meaning":{"type":"string"}}}}}})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // split keeps empty parts, so blank lines count, and even a trailing line break would add
        // an entry. Comparing whole lists makes an added, missing or moved line fail, which the
        // contains checks above would let through.
        EXPECT_EQ(row.request.systemText.split(QLatin1Char('\n')), row.system);
        EXPECT_EQ(row.request.userText.split(QLatin1Char('\n')), row.user);
        EXPECT_EQ(row.request.schema.dump(), row.schema);
    }
}
