// The English table as data: every key, the counts per section, and the lookup by key.

#include "app/texts/translations.h"
#include "app/texts/translation_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace quorvel::texts;

namespace {

// Returns a reference to the table held by the settings singleton, so the tests read the
// application's own English table and no copy of it.
const Translations &english()
{
    return TranslationSettings::instance().englishTable();
}

// One row of the expected layout. A key added to or removed from the table needs its section's
// number here changed, together with the totals in the tests below.
struct SectionCount
{
    const char *section;
    int keys;
};

// The size of every section of the table, in the table's order.
const SectionCount expectedSections[] = {
    {"common", 54},    {"units", 9},        {"fields", 7},     {"shell", 43},    {"menuBar", 18},   {"appMenu", 22},
    {"notices", 6},    {"agent", 46},       {"console", 12},   {"tasks", 102},   {"workspace", 43}, {"markets", 9},
    {"overview", 71},  {"keywords", 361},   {"sheet", 25},     {"verdicts", 29}, {"spots", 11},     {"reach", 3},
    {"hints", 20},     {"charts", 225},     {"rivals", 26},    {"listing", 54},  {"drafts", 182},   {"apps", 18},
    {"ideas", 67},     {"onboarding", 107}, {"settings", 496}, {"system", 5},    {"errors", 109},   {"countries", 177},
    {"languages", 77}, {"chat", 189},       {"exchange", 146}, {"numbers", 40},  {"formulas", 10},  {"catalog", 127},
};

} // namespace

// Checks that the sections lie one after another without gaps or overlaps, which is what lets a
// section be described by its first key and its key count.
TEST(EnglishTable, HoldsEveryKeyOfEverySectionInOrder)
{
    // This has to stop the test, because the loop uses one index for both arrays and would read
    // past the end of the shorter one.
    ASSERT_EQ(textSectionCount, int(std::size(expectedSections)));
    int total = 0;
    for (int s = 0; s < textSectionCount; ++s) {
        EXPECT_STREQ(sectionSchema[s].name, expectedSections[s].section);
        EXPECT_EQ(sectionSchema[s].keyCount, expectedSections[s].keys) << expectedSections[s].section;
        // The running total before a section is added must be its first key: common starts at 0,
        // units at 54, fields at 54 + 9 = 63 and shell at 70.
        EXPECT_EQ(sectionSchema[s].firstKey, total);
        total += sectionSchema[s].keyCount;
    }
    EXPECT_EQ(total, 2946);
    EXPECT_EQ(textKeyCount, 2946);
}

// Sorts the keys into plain texts and messages, with plurals counted as a part of the messages.
// The first two numbers therefore add up to the whole table: 2189 + 757 = 2946.
TEST(EnglishTable, SplitsIntoTextsMessagesAndPlurals)
{
    // Per section: messages among its keys.
    const std::map<std::string, int> messagesOf = {
        {"common", 10},   {"units", 6},      {"fields", 0},     {"shell", 8},    {"menuBar", 11},   {"appMenu", 2},
        {"notices", 5},   {"agent", 33},     {"console", 0},    {"tasks", 56},   {"workspace", 10}, {"markets", 3},
        {"overview", 21}, {"keywords", 111}, {"sheet", 10},     {"verdicts", 0}, {"spots", 6},      {"reach", 0},
        {"hints", 13},    {"charts", 17},    {"rivals", 6},     {"listing", 33}, {"drafts", 63},    {"apps", 4},
        {"ideas", 11},    {"onboarding", 3}, {"settings", 110}, {"system", 0},   {"errors", 80},    {"countries", 0},
        {"languages", 0}, {"chat", 27},      {"exchange", 28},  {"numbers", 27}, {"formulas", 1},   {"catalog", 42},
    };
    std::map<std::string, int> messages;
    int texts = 0, allMessages = 0, plurals = 0;
    for (int i = 0; i < textKeyCount; ++i) {
        const KeySchema &k = keySchema[i];
        if (k.message) {
            ++allMessages;
            // The map gets an entry only when a section's first message turns up, so sections
            // without messages are absent after the loop.
            ++messages[sectionSchema[k.section].name];
            if (english().isPlural(TextKey(i)))
                ++plurals;
        } else {
            ++texts;
        }
    }
    EXPECT_EQ(texts, 2189);
    EXPECT_EQ(allMessages, 757);
    EXPECT_EQ(plurals, 123);
    // Looking up an absent section with [] creates it with 0, which is the number expected for
    // sections such as "fields". This is why the map cannot be const.
    for (const auto &[section, count] : messagesOf)
        EXPECT_EQ(messages[section], count) << section;
}

// Turns each key into its name and looks that name up again, so a key whose name does not lead
// back to an entry fails here too.
TEST(EnglishTable, EveryTextIsWritten)
{
    for (int i = 0; i < textKeyCount; ++i) {
        const TranslationEntry e = english().translationByKey(TranslationTable::keyName(TextKey(i)));
        ASSERT_FALSE(e.isNull()) << keySchema[i].key;
        // Messages only have to exist. The checks on the wording apply to plain texts.
        if (e.isText()) {
            EXPECT_FALSE(e.text().trimmed().isEmpty()) << keySchema[i].key;
            EXPECT_FALSE(e.text().contains(u'\u27EA')) << keySchema[i].key;
            // Catches a stray space or line break at either end, which the check for emptiness
            // lets through.
            EXPECT_EQ(e.text(), e.text().trimmed()) << keySchema[i].key;
        }
    }
}

// A lookup needs the full name, letter for letter. Other capitals, a trailing space, a leading dot
// or a section's name alone find nothing.
TEST(EnglishTable, LooksKeysUpExactly)
{
    struct Case
    {
        const char *key;
        const char *text; // nullptr: nothing
    };
    // List entries are addressed by a number from zero, so months run from 0 to 11 and 12 finds
    // nothing. Several keys share one wording, such as "charts.out" and "charts.left", and each
    // must be found under its own name.
    const Case cases[] = {
        {"common.cancel", "Cancel"},
        {"common.Cancel", nullptr},
        {"common", nullptr},
        {"", nullptr},
        {"common.cancel ", nullptr},
        {".common.cancel", nullptr},
        {"common.months.0", "Jan"},
        {"common.months.11", "Dec"},
        {"common.months.12", nullptr},
        {"workspace.tabs.rivals", "Competitors"},
        {"workspace.tabs.drafts", "Optimize"},
        {"charts.out", "out"},
        {"charts.left", "out"},
        {"charts.entered", "new"},
        {"keywords.history.out", "out"},
        {"keywords.history.fellOut", "out"},
        {"keywords.history.cameIn", "new"},
        {"charts.categories.appStore.6014", "Games"},
        {"charts.categories.googlePlay.GAME_PUZZLE", "Puzzle"},
        {"charts.categories.ruStoreGames.shooter", "Shooters"},
        {"charts.categories.appStore.6019", nullptr},
        {"charts.categories.appStore.6022", nullptr},
        {"charts.categories.appStore.6025", nullptr},
        {"countries.us", "United States"},
        {"countries.gb", "United Kingdom"},
        {"countries.cn", "China mainland"},
        {"countries.tr", "T\u00fcrkiye"},
        {"countries.ci", "C\u00f4te d'Ivoire"},
        {"countries.xk", "Kosovo"},
        {"countries.zz", nullptr},
        {"languages.iw", "Hebrew"},
        {"languages.he", "Hebrew"},
        {"languages.en", "English"},
        {"languages.en-GB", "English (UK)"},
        {"errors.ai.stopped", "Stopped."},
        {"tasks.outcome.stopped", "Stopped"},
        {"numbers.ours", "Built-in"},
        {"numbers.oursVolume", "Built-in"},
        {"numbers.oursDifficulty", "Built-in"},
        {"exchange.listing.name", "Name"},
        {"fields.name", "Name"},
        {"settings.look.languageSystem", "As the system"},
        {"settings.sources.none", "none"},
        {"chat.actions.keywords_add", "Add keywords"},
        {"chat.args.rank_from", "From place"},
        {"chat.args.meaning_language", "Language of the meanings"},
        {"chat.args.own_brand", "Own brand"},
        {"chat.actions.no_such_action", nullptr},
        {"verdicts.unchecked.label", "Not scanned"},
        {"verdicts.noData.label", "No data"},
        {"drafts.goals.free", "The AI\u2019s own way"},
        {"formulas.builtIn.difficulty",
         "Difficulty, 0\u2013100: how large the middle app of the top is,\nfrom zeroAt (0) to "
         "fullAt (100) on a logarithmic scale."},
    };
    for (const Case &c : cases) {
        // An unknown key gives a null entry and no error, which the rows without a text rely on.
        const TranslationEntry e = english()[QString::fromUtf8(c.key)];
        if (!c.text) {
            EXPECT_TRUE(e.isNull()) << c.key;
            continue;
        }
        // Stops before text() is read from an entry that is missing or is a message.
        ASSERT_TRUE(e.isText()) << c.key;
        EXPECT_EQ(e.text(), QString::fromUtf8(c.text)) << c.key;
    }
    // A message is found by its name as well, but it is not a plain text, so it could not stand as
    // a row in the table above.
    EXPECT_TRUE(english()["common.daysAgo"].isMessage());
}

// Ties wording together across keys: the note on the stores must quote the word that
// "settings.sources.none" shows, so changing one of them means changing the other.
TEST(EnglishTable, SettingsQuoteTheirOwnValues)
{
    const QString storesNote = english().text(TextKey::settings_sources_storesNote);
    EXPECT_TRUE(storesNote.contains(u"\u201cnone\u201d")) << storesNote.toStdString();
    // The order must match the words below, since the two arrays are compared by index.
    const QString levels[] = {english().settings().ai().effortAuto(),    english().settings().ai().effortNone(),
                              english().settings().ai().effortMinimal(), english().settings().ai().effortLow(),
                              english().settings().ai().effortMedium(),  english().settings().ai().effortHigh(),
                              english().settings().ai().effortXhigh(),   english().settings().ai().effortMax()};
    // Two words differ from their accessor's name: effortNone reads "off" and effortXhigh reads
    // "extra high".
    const char *words[] = {"auto", "off", "minimal", "low", "medium", "high", "extra high", "max"};
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_EQ(levels[i], QString::fromUtf8(words[i]));
}

// Covers the plain texts of the agent section. By the counts above these are 46 keys less 33
// messages, so 13 texts.
TEST(EnglishTable, AgentRefusalsAreWholeSentences)
{
    for (int i = 0; i < textKeyCount; ++i) {
        if (QByteArray(keySchema[i].key).startsWith("agent.") && !keySchema[i].message) {
            const QString t = english().text(TextKey(i));
            EXPECT_TRUE(t.endsWith(u'.')) << keySchema[i].key;
            // A sentence may open with the lower-case name quorvel, and otherwise needs a capital.
            // Reading the first character requires a text that is not empty.
            EXPECT_TRUE(t.at(0).isUpper() || t.startsWith(u"quorvel")) << keySchema[i].key;
        }
    }
}

// The ellipsis is the single character U+2026, so three typed dots would fail. "Stop tasks" is the
// counterexample that has none.
TEST(EnglishTable, MenuEntriesThatOpenADialogEndInAnEllipsis)
{
    EXPECT_EQ(english().shell().newFolderMenu(), QStringLiteral("New folder\u2026"));
    EXPECT_EQ(english().shell().renameFolder(), QStringLiteral("Rename\u2026"));
    EXPECT_EQ(english().appMenu().settings(), QStringLiteral("Settings\u2026"));
    EXPECT_EQ(english().menuBar().stop(), QStringLiteral("Stop tasks"));
}

// Fixes the words that name where keys are kept, so that they agree with the keyring the
// application uses.
TEST(EnglishTable, TheKeysPlaceIsTheSystemKeyring)
{
    EXPECT_EQ(english().system().credentialsIn(), QStringLiteral("in the system keyring"));
}
