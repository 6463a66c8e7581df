/*
 * Checks, mostly line by line, the system text built from the tracked apps and a ChatMode, whose
 * first flag is the expert switch and whose second is the tools switch. The tests make apps with
 * appOf, split the text with linesOf, then find a heading and count lines from it, so a line added
 * to or moved in the text shifts the numbers here. The store rules and the token estimate are
 * checked through their own functions. The languages of markets are shared state that a test may
 * override, so the fixture resets them after each test.
 */
#include "app/ai/chat/action_list_text.h"
#include "app/ai/chat/chat_modes.h"
#include "app/ai/chat/chat_system_text.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The id comes from the store alone, so two apps of one store share an id and a name and differ
// only in their markets.
TrackedApp appOf(EStore store, QStringList markets)
{
    TrackedApp app;
    app.id = QStringLiteral("a%1").arg(int(store));
    app.store = store;
    app.name = QStringLiteral("Fitness Pro");
    app.markets = std::move(markets);
    return app;
}

// split keeps empty parts by default, so the blank lines between blocks count in the sizes and
// offsets below.
QStringList linesOf(const std::vector<TrackedApp> &apps, ChatMode mode)
{
    return chatSystemText(apps, mode).split(QLatin1Char('\n'));
}

// Compared with startsWith, as the opening of its line, while storefrontsHeading has to match a
// whole line.
const QString listingsPerLanguage = QStringLiteral("- A listing is written per language, not per storefront:");
const QString storefrontsHeading =
    QStringLiteral("The storefronts of the tracked apps that speak more than one language, their own first:");

class ChatSystemText : public ::testing::Test
{
protected:
    // GoogleTest runs this even after a failed ASSERT, so languages applied by one test do not
    // reach the next.
    void TearDown() override { applyMarketLanguages({}); }
};

} // namespace

TEST_F(ChatSystemText, WithNeitherSwitchItHoldsTheOpeningTheDataLineAndTheReply)
{
    // An App Store app is tracked, yet no store block is expected: those come with the expert
    // switch, which is off.
    const QStringList lines = linesOf({appOf(EStore::appStore, {QStringLiteral("us")})}, ChatMode{false, false});
    // Fatal, because the checks after it index into the list. The eight lines are the opening,
    // then a blank, a heading and one line, then a blank, a heading and two lines.
    ASSERT_EQ(lines.size(), 8) << chatSystemText({}, ChatMode{false, false}).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("You are the assistant in Quorvel, a desktop app that tracks")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Answer with JSON only, following the schema.")));
    const QStringList rest = lines.mid(1);
    EXPECT_EQ(rest,
              (QStringList{QString(), QStringLiteral("Numbers:"),
                           QStringLiteral("- You do not see the data of Quorvel here: its apps, keywords, places, "
                                          "demand, difficulty, verdicts, listings. Never state any of them as "
                                          "if you knew them; when the answer needs them, say that with the "
                                          "tools on — the switch under the field — you would read them."),
                           QString(), QStringLiteral("The reply:"),
                           QStringLiteral("- In the language of the owner's last message."),
                           QStringLiteral("- In Markdown: short paragraphs, lists, and tables where they help.")}));
}

TEST_F(ChatSystemText, ExpertGivesOneBlockPerStoreOfTheTrackedAppsInTheFixedOrder)
{
    struct Case
    {
        const char *name;
        std::vector<TrackedApp> apps;
        // In the order the text must have them, whatever the order of the apps.
        QStringList headings;
        // Tied to the App Store: the Google Play case has a block but not these lines.
        bool listingLines;
        // Needs an App Store storefront with more than one language: "us" brings the list, "gb"
        // does not.
        bool storefrontLines;
    };
    const std::vector<Case> cases{
        {"none", {}, {}, false, false},
        {"Google Play only", {appOf(EStore::googlePlay, {QStringLiteral("gp-us")})}, {"Google Play:"}, false, false},
        {"one-language storefront", {appOf(EStore::appStore, {QStringLiteral("gb")})}, {"App Store:"}, true, false},
        {"multi-language storefront", {appOf(EStore::appStore, {QStringLiteral("us")})}, {"App Store:"}, true, true},
        {"three stores in any order",
         {appOf(EStore::ruStore, {QStringLiteral("rs-ru")}), appOf(EStore::googlePlay, {QStringLiteral("gp-us")}),
          appOf(EStore::appStore, {QStringLiteral("gb")}), appOf(EStore::googlePlay, {QStringLiteral("gp-de")})},
         {"App Store:", "Google Play:", "RuStore:"},
         true,
         false},
    };
    for (const Case &c : cases) {
        const QStringList lines = linesOf(c.apps, ChatMode{true, false});
        QStringList headings;
        // Headings are collected in text order and with repeats, so the last case, with two Google
        // Play apps, also shows that a store gets one block and not one per app.
        for (const QString &line : lines)
            if (line == QLatin1String("App Store:") || line == QLatin1String("Google Play:") ||
                line == QLatin1String("RuStore:"))
                headings << line;
        EXPECT_EQ(headings, c.headings) << c.name;
        const bool hasListingLines =
            std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(listingsPerLanguage); });
        EXPECT_EQ(hasListingLines, c.listingLines) << c.name;
        EXPECT_EQ(lines.contains(storefrontsHeading), c.storefrontLines) << c.name;
        // value(0) gives an empty string when no heading is expected, where an index would be out
        // of range. The "us" case is skipped because its block also holds the storefront lines.
        if (c.headings.value(0) == QLatin1String("App Store:") && !c.storefrontLines) {
            // The two lines on listings per language close the App Store block.
            const qsizetype at = lines.indexOf(QStringLiteral("App Store:"));
            // Counted from the heading: the 16 rules take at + 1 to at + 16, the two listing lines
            // at + 17 and at + 18, and the closing blank at + 19. One more App Store rule moves
            // all three, and changes the count in TheChatsStoreRulesHaveTheirLinesInOrder too.
            EXPECT_TRUE(lines[at + 17].startsWith(QStringLiteral("- A storefront shows the listing"))) << c.name;
            EXPECT_TRUE(lines[at + 18].startsWith(listingsPerLanguage)) << c.name;
            EXPECT_TRUE(lines[at + 19].isEmpty()) << c.name;
        }
    }
}

TEST_F(ChatSystemText, StorefrontsOfTheSameLanguagesShareOneLine)
{
    // Has to run before the text is built. It sets the language Quorvel reads Mexico in, which the
    // expected line names in brackets.
    applyMarketLanguages({{QStringLiteral("mx"), QStringLiteral("en-GB")}});
    const std::vector<TrackedApp> apps{
        appOf(EStore::appStore, {QStringLiteral("mx"), QStringLiteral("de"), QStringLiteral("zz")}),
        appOf(EStore::googlePlay, {QStringLiteral("gp-at")}),
        appOf(EStore::appStore, {QStringLiteral("gb"), QStringLiteral("at"), QStringLiteral("de")}),
    };
    const QStringList lines = linesOf(apps, ChatMode{true, true});
    const qsizetype heading = lines.indexOf(storefrontsHeading);
    // indexOf gives -1 for a missing heading, and mid(0, 3) would then compare the top of the
    // text.
    ASSERT_GE(heading, 0);
    // The blank third line ends the list, which shows that "gb", with one language, and "zz" get
    // no line. "de" is tracked by two apps but named once, and it shares a line with "at" because
    // their languages are the same.
    EXPECT_EQ(lines.mid(heading + 1, 3),
              (QStringList{QStringLiteral("  - Austria (at), Germany (de): German de, English en-GB"),
                           QStringLiteral("  - Mexico (mx, Quorvel reads it in en-GB): Spanish es-MX, English en-GB"),
                           QString()}));
}

TEST_F(ChatSystemText, TheChatsStoreRulesHaveTheirLinesInOrder)
{
    struct Case
    {
        EStore store;
        int count;
        const char *first;
        const char *last;
    };
    const Case cases[] = {
        {EStore::appStore, 16,
         "App Store search matches a query against the name, the subtitle, the hidden keyword field and the category "
         "(Apple). The description is not searched: it is written for people.",
         "Special characters (\"&\", \"+\") are not searched: only words are."},
        {EStore::googlePlay, 15,
         "Google Play search reads the title, the short description and the full description, and understands "
         "synonyms (Google).",
         "Quorvel takes a description for stuffing when a phrase comes up in it more than 6 times, or one word makes "
         "up more than 3% of its words (from 100 words on)."},
        {EStore::ruStore, 14,
         "RuStore finds apps by the words of the name, the short and the full description and the tags, and by what "
         "they mean; then it ranks them by how people use them (RuStore).",
         "Quorvel takes a description for stuffing when a phrase comes up in it more than 6 times, or one word makes "
         "up more than 3% of its words (from 100 words on)."},
    };
    for (const Case &c : cases) {
        const QStringList rules = chatStoreRules(c.store);
        // Fatal, because front() and back() need a list that is not empty. The fixed indexes after
        // the loop lean on these counts as well: 5 is within the 14 of RuStore, 11 within the 15
        // of Google Play.
        ASSERT_EQ(rules.size(), c.count) << storeDisplayName(c.store).toStdString();
        EXPECT_EQ(rules.front(), QString::fromUtf8(c.first));
        EXPECT_EQ(rules.back(), QString::fromUtf8(c.last));
    }
    EXPECT_EQ(chatStoreRules(EStore::ruStore)[5],
              QStringLiteral("The name starts with the app's own name — for an idea, the name it will have on the "
                             "phone — then at most a short phrase."));
    EXPECT_EQ(chatStoreRules(EStore::googlePlay)[11],
              QStringLiteral("\"description\" is the full description, up to 4000 characters."));
}

TEST_F(ChatSystemText, ToolsAddTheWorkTheChangesAndTheActionLists)
{
    const QString text = chatSystemText({}, ChatMode{false, true});
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    // The change actions close the text, so anything appended after them breaks this.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Change actions — only as proposals:\n") + changeActionsText()));
    // The blank lines on both sides make the read actions a block of their own, with more text
    // before and after.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nRead actions — you run them:\n") + readActionsText() +
                              QStringLiteral("\n\n")));
    // The line breaks at both ends pin this as one whole line. The quotes inside the example stay
    // escaped in the text itself, because the model has to write the object as a string.
    EXPECT_TRUE(text.contains(
        QStringLiteral("\n\"arguments\": a JSON object written as a string, with the arguments of the action as "
                       "listed below (* marks the required ones), such as \"{\\\"app\\\": \\\"Fitness Pro\\\", "
                       "\\\"market\\\": \\\"us\\\"}\". An action without arguments takes \"{}\".\n")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const char *heading : {"How you work:", "Numbers:", "Changes:", "The reply:"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(heading))) << heading;
    // The search block belongs to the expert switch, which is off here.
    EXPECT_FALSE(lines.contains(QStringLiteral("Search and keywords — what Quorvel goes by:")));
    const qsizetype numbers = lines.indexOf(QStringLiteral("Numbers:"));
    // With tools off, the first line under this heading says that the data is not seen; with tools
    // on, the line on places and demand stands there.
    EXPECT_TRUE(lines[numbers + 1].startsWith(QStringLiteral("- Places, demand (volume, 0-100)")));
    EXPECT_TRUE(lines[numbers + 6].startsWith(QStringLiteral("- Demand and difficulty are Quorvel's own estimates")));
}

TEST_F(ChatSystemText, TheCostOfExpertWithoutAppsIsTheSearchAndVerdictLines)
{
    const QStringList none = linesOf({}, ChatMode{false, false});
    const QStringList expert = linesOf({}, ChatMode{true, false});
    // A blank, the heading, seven search lines and three verdict lines.
    EXPECT_EQ(expert.size() - none.size(), 12);
    const qsizetype numbers = expert.indexOf(QStringLiteral("Numbers:"));
    // The verdict lines go under "Numbers:", from its second line on, and not into the search
    // block.
    EXPECT_TRUE(expert[numbers + 2].startsWith(QStringLiteral("- Verdicts: \"target\"")));
    EXPECT_EQ(expert[numbers + 3], QStringLiteral("- \"unchecked\": not measured yet, so nothing to judge by."));

    const std::vector<TrackedApp> apps{appOf(EStore::googlePlay, {QStringLiteral("gp-us")})};
    const auto length = [&apps](bool expertOn, bool tools) {
        return chatSystemText(apps, ChatMode{expertOn, tools}).size();
    };
    const ModeCost cost = estimateModeCost(apps);
    // Each switch is priced alone against the text with neither, at four characters a token with
    // the remainder dropped: 4,003 more characters would give 1,000 tokens.
    EXPECT_EQ(cost.expertTokens, int((length(true, false) - length(false, false)) / 4));
    EXPECT_EQ(cost.toolsTokens, int((length(false, true) - length(false, false)) / 4));
    // The Google Play block lengthens the expert text, so the estimate has to follow the apps it
    // is given.
    EXPECT_GT(cost.expertTokens, estimateModeCost({}).expertTokens);
}
