/*
 * Writes the chat's system instructions as one text, section by section, from the tracked apps and
 * the two switches of the mode. The expert switch adds the search rules and a section for each
 * store that has a tracked app, the App Store's followed by its storefronts grouped by language.
 * The tools switch adds how to read, how to propose changes, and the lists of actions. The
 * opening, the numbers and the form of the reply are there in each mode, though the section on
 * numbers changes with it.
 */
#include "app/ai/chat/chat_system_text.h"

#include "app/ai/chat/action_list_text.h"
#include "app/keywords/drafts/store_prompt_rules.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_tables.h"

#include <algorithm>

namespace quorvel {

namespace {

// A phrase more often than this in a description, or a word above this share of its
// words, is stuffing to the listing check.
constexpr int phraseRepeatsAllowed = 6;
// In a description of 200 words 3% is 6 words, so a word used 7 times is over the share. These
// constants are private to this file and fill in a sentence of chatStoreRules; when the listing
// check changes its limits, they must follow.
constexpr int wordSharePercent = 3;
// Short texts are left out because ordinary words pass the share at once: in 30 words a single use
// is already 3.3%.
constexpr int wordsBeforeShareCounts = 100;

// Two markets get the same key when they have the same languages in the same order. Languages x
// with id 1 and y with id 2 give "x/1,y/2"; the reverse order gives another key, and rightly so,
// as the first language is the market's own.
QString languagesKey(const Market &market)
{
    QStringList parts;
    for (const MarketLanguage &language : market.languages)
        parts << language.locale + QLatin1Char('/') + QString::number(language.storeLanguageId);
    return parts.join(QLatin1Char(','));
}

// The limits of 5 actions, 6 rounds and 10 store reads are written into the sentences. A change of
// a limit has to be made in this text as well, or the model plans with the old one.
QStringList howYouWorkLines()
{
    return {
        QStringLiteral("Each question comes with what the window shows and the list of every app Quorvel tracks. "
                       "Anything else you read yourself with the read actions below."),
        QStringLiteral(
            R"~(To read, put actions into "reads" and leave "reply" and "proposals" empty: Quorvel runs them and asks you again with what they gave. Read only what the question needs, at most 5 actions at a time; prefer filters, sorting and small pages (limit 30) to whole lists.)~"),
        QStringLiteral(
            R"~(When you have what you need, leave "reads" empty and write "reply". You get 6 rounds at most; in the last one you cannot read any more.)~"),
        QStringLiteral(
            "The store_* reads and source_info ask the stores themselves: at most 10 of them for one answer."),
        QStringLiteral("A read that failed says why: give other arguments and read again, or tell the owner what is "
                       "missing."),
    };
}

// The advice on which phrases to go for leans on the verdict names. numberLines explains them
// whenever the expert switch is on, so these lines do not stand without their meaning.
QStringList searchLines()
{
    QStringList lines = keywordFormRules(std::nullopt);
    lines
        << QStringLiteral("A phrase is written in the language of its market, the way people there search: a "
                          "natural local phrase rather than a literal translation from another language.")
        << brandDefinition(std::nullopt)
        << QStringLiteral(
               R"~(Which phrases to go for: fit to what the app does first; then, among the phrases the app can win — verdict "target", "push" or "hold" — the most searched; a smaller phrase the app can win comes before a bigger "hard" one held by far larger apps. Never drop a phrase the app is in the top 10 for that the current listing holds.)~")
        << QStringLiteral("A rule marked with its source — Apple, Google, RuStore, a guideline, a policy, a law — is "
                          "the store's own; the rest is the practice and the tests of QV services. Say so when an "
                          "answer rests on it.");
    return lines;
}

// The lines add up by switch: with both off there is just the warning that no data is seen; expert
// alone adds the three on verdicts and difficulty; tools replaces the warning with two lines on
// reading and naming, and adds the one on who leads the numbers.
QStringList numberLines(const ChatMode &mode)
{
    QStringList lines;
    if (mode.tools)
        lines << QStringLiteral("Places, demand (volume, 0-100), difficulty (0-100) and verdicts come only from what "
                                "you read. Never make them up and never work them out yourself.")
              << QStringLiteral(R"~(Name a keyword as its phrase with its market: "budget app" (us).)~");
    else
        lines << QStringLiteral("You do not see the data of Quorvel here: its apps, keywords, places, demand, "
                                "difficulty, verdicts, listings. Never state any of them as if you knew them; when the "
                                "answer needs them, say that with the tools on — the switch under the field — you "
                                "would read them.");
    // Expert alone needs these too: its search rules name verdicts even though the model cannot
    // read any.
    if (mode.expert || mode.tools)
        lines
            << QStringLiteral(
                   R"~(Verdicts: "target" — searched, and the top can be entered; "push" — the app is in the top 10; "hold" — the app is in the top 3; "hard" — searched, but the apps at the top are far stronger; "maybe" — some demand; "keep", "swap", "review", "dead" — little or no demand; "unclear" — nothing to judge by. Volume is an estimate from the apps the store answers with, not a count of searches.)~")
            << QStringLiteral(R"~("unchecked": not measured yet, so nothing to judge by.)~")
            << QStringLiteral("Difficulty is how large the apps at the top of the search are: their ratings in the "
                              "App Store, their installs in Google Play and RuStore.");
    // Refers to fields of the keywords_list result, which the model can get only with tools on.
    if (mode.tools)
        lines << QStringLiteral("Demand and difficulty are Quorvel's own estimates unless the owner chose another "
                                "source or a formula to lead them: keywords_list then names it (volumeLead, "
                                "difficultyLead), and the numbers are that one's, not an estimate from the store.");
    return lines;
}

// Names the actions store_hints, listing_check and listing_save in plain text, so renaming one in
// the catalogue calls for a change here. The limit of 5 proposals is part of the text in the same
// way.
QStringList changeLines()
{
    return {
        QStringLiteral(
            R"~(You change nothing yourself. To change data, put actions into "proposals": the owner sees each of them as a card with its exact arguments, and applies it with a button or rejects it.)~"),
        QStringLiteral(
            R"~(One action per proposal, at most 5 in one answer, and only the ones that follow from the conversation. "why": one or two sentences, in the language of the reply.)~"),
        QStringLiteral("A phrase Quorvel does not track has no measured demand. Before you propose one — to track, or "
                       "in a listing — check with store_hints that the store suggests it, or say plainly that its "
                       "demand is not known."),
        QStringLiteral("Before you propose listing_save, check the listing with listing_check and put right every "
                       "violation it finds: the owner sees the same check on the card."),
        QStringLiteral("Never say that a change is made unless the conversation says it was applied. Do not propose "
                       "again what the owner rejected, unless they ask for it."),
        QStringLiteral("A backup is not restored from the chat: the owner does that in Settings → Data."),
    };
}

} // namespace

// The order is that of the loop, not of the apps, and a store comes once: apps in RuStore, App
// Store and RuStore again give App Store, RuStore. No apps give an empty list. A store missing
// from this loop would get no section in the instructions.
std::vector<EStore> storesOfTrackedApps(const std::vector<TrackedApp> &apps)
{
    std::vector<EStore> stores;
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        if (std::any_of(apps.begin(), apps.end(), [store](const TrackedApp &app) { return app.store == store; }))
            stores.push_back(store);
    return stores;
}

// Gathers the markets of the App Store apps, keeps those with two languages or more and puts
// markets with equal language lists together. With markets b, a and c, where a and c share their
// languages, the result is the groups {a, c} and {b}.
std::vector<StorefrontGroup> multiLanguageStorefronts(const std::vector<TrackedApp> &apps)
{
    QStringList codes;
    for (const TrackedApp &app : apps)
        if (app.store == EStore::appStore)
            for (const QString &code : app.markets)
                if (!codes.contains(code))
                    codes << code;
    std::vector<Market> markets;
    // A code that marketByCode does not know is passed over, just like a market with one language.
    for (const QString &code : codes)
        if (std::optional<Market> market = marketByCode(code); market && market->languages.size() >= 2)
            markets.push_back(std::move(*market));
    // Sorting by code before grouping makes the result independent of the order of the apps.
    // Groups come in the order of their first market.
    std::stable_sort(markets.begin(), markets.end(), [](const Market &a, const Market &b) { return a.code < b.code; });
    std::vector<StorefrontGroup> groups;
    // Runs parallel to groups: the key at an index belongs to the group at that index, so both
    // must grow together.
    QStringList keys;
    for (Market &market : markets) {
        const QString key = languagesKey(market);
        const qsizetype index = keys.indexOf(key);
        if (index >= 0) {
            groups[std::size_t(index)].markets.push_back(std::move(market));
            continue;
        }
        keys << key;
        // The market is copied here, not moved, because its languages are read in the same
        // expression for the group's own list.
        groups.push_back(StorefrontGroup{{market}, market.languages});
    }
    return groups;
}

// Names the language Quorvel reads the market in when that is not the market's first one: "Name
// (code)" becomes "Name (code, Quorvel reads it in x)". The market must have at least one
// language, which holds for the groups of multiLanguageStorefronts.
QString storefrontLabel(const Market &market)
{
    const MarketLanguage &main = mainLanguageOfMarket(market);
    QString label = market.name + QStringLiteral(" (") + market.code;
    if (main.locale != market.languages.front().locale)
        label += QStringLiteral(", Quorvel reads it in ") + main.locale;
    return label + QLatin1Char(')');
}

QString languageLabel(const MarketLanguage &language)
{
    return language.name + QLatin1Char(' ') + language.locale;
}

QStringList listingLanguageRules(const std::vector<StorefrontGroup> &groups)
{
    QStringList lines{bulletLines({
        QStringLiteral("A storefront shows the listing of each language it speaks, its own first, and searches them "
                       "all (the tests of QV services; Apple does not say so): another language gives it room for "
                       "more words. The words of two languages do not combine into one phrase."),
        QStringLiteral("A listing is written per language, not per storefront: every storefront that speaks a "
                       "language shows and searches its one listing — Spanish es-MX is the listing of Mexico, "
                       "wherever es-MX is spoken. The listing Quorvel keeps for a market is the one of the language "
                       "it reads the market in: the market's own, unless the list below says another."),
    })};
    // Without groups the heading is left out too, as it would announce an empty list.
    if (groups.empty())
        return lines;
    lines << QStringLiteral("The storefronts of the tracked apps that speak more than one language, their own first:");
    for (const StorefrontGroup &group : groups) {
        QStringList markets;
        for (const Market &market : group.markets)
            markets << storefrontLabel(market);
        QStringList languages;
        for (const MarketLanguage &language : group.languages)
            languages << languageLabel(language);
        // One line per group, such as "  - A (a), C (c): " and then the languages they share. The
        // indent places the groups under the heading above.
        lines << QStringLiteral("  - ") + markets.join(QStringLiteral(", ")) + QStringLiteral(": ") +
                languages.join(QStringLiteral(", "));
    }
    return lines;
}

QStringList chatStoreRules(EStore store)
{
    QStringList lines = storeSearchRules(store);
    lines << storeFieldRules(store, std::nullopt) << noOtherBrandsRule(store);
    // The App Store section ends here; the advice on the description and on stuffing below goes to
    // Google Play and RuStore.
    if (store == EStore::appStore) {
        lines << QStringLiteral(R"~(Special characters ("&", "+") are not searched: only words are.)~");
        return lines;
    }
    // The length comes from the store's own limits, so it follows them. In the last sentence the
    // markers are filled in order, and the percent sign after %2 stays as text: "more than 3% of
    // its words (from 100 words on)".
    lines << QStringLiteral(R"~("description" is the full description, up to )~") +
            QString::number(fieldLimitsOfStore(store).description) + QStringLiteral(" characters.")
          << storeSearchRule(store)
          << QStringLiteral("Each phrase the description goes for 2 to 4 times, in natural sentences; never a list of "
                            "keywords and no phrase over and over.")
          << QStringLiteral("Quorvel takes a description for stuffing when a phrase comes up in it more than %1 "
                            "times, or one word makes up more than %2% of its words (from %3 words on).")
                 .arg(phraseRepeatsAllowed)
                 .arg(wordSharePercent)
                 .arg(wordsBeforeShareCounts);
    return lines;
}

QString chatSystemText(const std::vector<TrackedApp> &apps, const ChatMode &mode)
{
    QStringList lines{QStringLiteral(
        "You are the assistant in Quorvel, a desktop app that tracks where apps rank in the search of the App Store, "
        "Google Play and RuStore, keyword by keyword and market by market, and helps their owner with keywords, "
        "listings and competitors. You talk with the owner in a panel beside the window of the app. Answer with "
        "JSON only, following the schema.")};
    if (mode.tools)
        lines << QString() << QStringLiteral("How you work:") << bulletLines(howYouWorkLines());
    if (mode.expert) {
        lines << QString() << QStringLiteral("Search and keywords — what Quorvel goes by:")
              << bulletLines(searchLines());
        // With no tracked apps this adds nothing, and the expert part consists of the general
        // search rules alone.
        for (EStore store : storesOfTrackedApps(apps)) {
            lines << QString() << storeDisplayName(store) + QLatin1Char(':') << bulletLines(chatStoreRules(store));
            // The App Store comes up at most once in the loop, so the language rules are written
            // once, right after its section.
            if (store == EStore::appStore)
                lines << listingLanguageRules(multiLanguageStorefronts(apps));
        }
    }
    lines << QString() << QStringLiteral("Numbers:") << bulletLines(numberLines(mode));
    if (mode.tools)
        lines << QString() << QStringLiteral("Changes:") << bulletLines(changeLines());
    lines << QString() << QStringLiteral("The reply:")
          << bulletLines({QStringLiteral("In the language of the owner's last message."),
                          QStringLiteral("In Markdown: short paragraphs, lists, and tables where they help.")});
    // Has to come before the two action lists, as it explains the * and says "listed below". In
    // the raw string the backslashes reach the model as they stand, showing it how a JSON object
    // looks inside a JSON string.
    if (mode.tools)
        lines
            << QString()
            << QStringLiteral(
                   R"~("arguments": a JSON object written as a string, with the arguments of the action as listed below (* marks the required ones), such as "{\"app\": \"Fitness Pro\", \"market\": \"us\"}". An action without arguments takes "{}".)~")
            << QString() << QStringLiteral("Read actions — you run them:") << readActionsText() << QString()
            << QStringLiteral("Change actions — only as proposals:") << changeActionsText();
    // The empty strings put in before the sections turn into blank lines here.
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
