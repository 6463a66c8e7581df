// Message functions: filling placeholders, plural choice, and the texts that differ in
// more than a noun.

#include "app/texts/text_functions.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

using namespace quorvel::texts;

namespace {

// The table is owned by the settings singleton and only borrowed here, so the tests in this file
// share it.
const Translations &en()
{
    return TranslationSettings::instance().englishTable();
}

// Fills a message by its key string and name/value pairs. This route bypasses the typed accessors,
// so a value that an accessor would fix itself must be passed in args.
QString flat(const char *key, MessageArguments args)
{
    const TranslationEntry e = en().translationByKey(QString::fromUtf8(key));
    // A key that holds plain text instead of a message is reported here with its name.
    EXPECT_TRUE(e.isMessage()) << key;
    return e.message()(args);
}

} // namespace

TEST(MessageFunctions, PluralFormsFollowTheEnglishRule)
{
    struct Case
    {
        // Takes whole numbers and fractions alike, so the table can mix 1, 1.0 and 0.5.
        MessageValue count;
        const char *text;
    };
    // Covers the choice of form and the printing of the number. 1.0 prints as "1" and takes the
    // singular; 0.5, 0 and -1 take the plural; 12000 is printed without a thousands separator.
    const Case cases[] = {
        {1, "1 keyword"},      {0, "0 keywords"},   {2, "2 keywords"},   {1.0, "1 keyword"},
        {0.5, "0.5 keywords"}, {-1, "-1 keywords"}, {21, "21 keywords"}, {12000, "12000 keywords"},
    };
    for (const Case &c : cases) {
        // The typed accessor and the flat lookup get the same count and must give the same text,
        // so a change to one route alone fails here.
        EXPECT_EQ(en().common().keywordsCount({.count = c.count}), QString::fromUtf8(c.text));
        EXPECT_EQ(flat("common.keywordsCount", {{"count", c.count}}), QString::fromUtf8(c.text));
    }
}

// Swapping the noun is not enough for these messages: cardsPerRequest says "one per request" for 1
// with no digit at all, and "up to 20 per request" for 20.
TEST(MessageFunctions, FormsThatDifferInMoreThanTheNoun)
{
    struct Case
    {
        const char *key;
        MessageArguments args;
        const char *text;
    };
    // Arguments are matched by name, not by position. The checkedNow row passes total before done
    // and still reads "3 of 10". Values may be text or numbers in one message, as in notices.line,
    // and a negative number such as -3 keeps its sign.
    const Case cases[] = {
        {"settings.sources.cardsPerRequest", {{"count", 1}}, "cards one per request"},
        {"settings.sources.cardsPerRequest", {{"count", 20}}, "cards up to 20 per request"},
        {"common.daysAgo", {{"count", 1}}, "1 day ago"},
        {"common.daysAgo", {{"count", 3}}, "3 days ago"},
        {"errors.ai.ollamaPull",
         {{"model", "llama3"}},
         "Ollama has no model \u201cllama3\u201d on this computer. Download it in a terminal: "
         "ollama pull llama3"},
        {"common.quoted", {{"text", "step counter"}}, "\u201cstep counter\u201d"},
        {"notices.line",
         {{"arrow", "\u2191"}, {"phrase", "pedometer"}, {"country", "US"}, {"before", 12}, {"after", 3}},
         "\u2191 pedometer (US): 12 \u2192 3"},
        {"tasks.progress.counted", {{"done", -3}, {"total", 12000}}, "-3 of 12000"},
        {"settings.sources.checkedNow", {{"total", 10}, {"done", 3}}, "Check: 3 of 10 so far"},
        {"drafts.exportDialog.option", {{"locale", "A"}, {"variant", "B"}, {"name", "C"}}, "A \u2014 \u201cB\u201d: C"},
        {"settings.sources.operationsCount", {{"count", 1}}, "1 operation"},
        {"settings.sources.operationsCount", {{"count", 0}}, "0 operations"},
        {"settings.sources.operationsCount", {{"count", 2}}, "2 operations"},
        {"keywords.insights.targets", {{"count", 1}}, "1 target"},
        {"keywords.insights.targets", {{"count", 2}}, "2 targets"},
        {"settings.keywords.above", {{"value", 5}}, "above 5"},
        {"charts.standings.ofTotal", {{"part", 2}, {"total", 7}}, "2 of 7"},
        {"rivals.shownOf", {{"shown", 2}, {"total", 7}}, "2 of 7"},
        {"keywords.insights.up", {{"count", 4}}, "4 up"},
        {"keywords.insights.down", {{"count", 4}}, "4 down"},
        {"keywords.openIn", {{"store", "App Store"}}, "Open in App Store"},
    };
    for (const Case &c : cases) {
        const QString got = flat(c.key, c.args);
        // A row with a null text would ask only that the result is not empty.
        if (c.text)
            EXPECT_EQ(got, QString::fromUtf8(c.text)) << c.key;
        else
            EXPECT_FALSE(got.isEmpty()) << c.key;
    }
}

TEST(MessageFunctions, PluralFormsThatDifferInWording)
{
    struct Case
    {
        const char *key;
        // The arguments shared by both counts; count itself is left out because the loop adds it.
        MessageArguments args;
        const char *one;
        const char *other;
    };
    // The count changes more than one word here. With 2, removeChosen turns "It goes to another
    // module" into "They go to other modules", and trial.ideas adds an ellipsis after the list.
    // That is why both sentences are written out in full instead of being built from a noun.
    const Case cases[] = {
        {"overview.visibility.allScanned", {}, "1 keyword, scanned", "2 keywords, all scanned"},
        {"settings.sources.givesNumbers",
         {{"kinds", "K"}, {"scope", "S"}},
         "Numbers of phrases: K \u00b7 S \u00b7 1 phrase in a request",
         "Numbers of phrases: K \u00b7 S \u00b7 up to 2 phrases in a request"},
        {"settings.sources.trial.ideas",
         {{"ideas", "a, b"}, {"seconds", 3}},
         "Ideas: 1 phrase \u2014 a, b \u2014 3 s",
         "Ideas: 2 phrases \u2014 a, b\u2026 \u2014 3 s"},
        {"hints.volume.apart",
         {{"amount", "5K"}},
         "1 has the words apart: that adds 5K.",
         "2 have the words apart: that adds 5K."},
        {"keywords.empty.hiddenHere", {}, "1 keyword is hidden here.", "2 keywords are hidden here."},
        {"drafts.unmeasured",
         {{"error", "offline"}},
         "1 phrase was not measured: offline",
         "2 phrases were not measured: offline"},
        {"settings.sources.removeChosen",
         {{"operations", "cards"}},
         "It does 1 operation: cards. It goes to another module of the store that does it, or is "
         "left without a source.",
         "It does 2 operations: cards. They go to other modules of their stores that do them, or "
         "are left without a source."},
    };
    for (const Case &c : cases) {
        // The row is const and serves two calls, so each call gets its own copy to append a count
        // to.
        MessageArguments one = c.args, other = c.args;
        // The count goes last wherever its placeholder stands in the text; the name alone ties the
        // two together.
        one.emplace_back("count", 1);
        other.emplace_back("count", 2);
        EXPECT_EQ(flat(c.key, one), QString::fromUtf8(c.one)) << c.key;
        EXPECT_EQ(flat(c.key, other), QString::fromUtf8(c.other)) << c.key;
    }
    // The two variant names are easy to swap: B is the draft being described and A the one it
    // matches.
    EXPECT_EQ(flat("drafts.sameAsVariant", {{"variant", "B"}, {"otherVariant", "A"}}),
              QStringLiteral("B \u2014 the same text as variant A"));
    // Four numbers in one message, set by field name, so that a value landing in the wrong place
    // shows. 4500 is printed without a separator, and "ideas" stays plural beside 1 because these
    // are labels, not counted nouns.
    EXPECT_EQ(en().settings().data().saved({.apps = 3, .ideas = 1, .keywords = 120, .answers = 4500}),
              QStringLiteral("Copy saved: apps \u2014 3, ideas \u2014 1, keywords \u2014 120, answers "
                             "of the stores \u2014 4500."));
}

TEST(MessageFunctions, PluralMessagesWithOneTextStillTakeACount)
{
    // Keys whose wording does not change with the number. They must still be marked plural and
    // list a count parameter, or callers that pass a count by name would no longer match the
    // table.
    const char *keys[] = {"tasks.outcome.numbersIssues", "keywords.ai.more",          "charts.daysInHint",
                          "chat.outcome.added",          "chat.outcome.changed",      "chat.outcome.removed",
                          "chat.outcome.checked",        "exchange.import.phrasesGo", "exchange.import.numbersDone"};
    for (const char *key : keys) {
        // keyOf gives an empty optional for an unknown name, so the ASSERT below must come before
        // the id is dereferenced.
        const std::optional<TextKey> id = TranslationTable::keyOf(QString::fromUtf8(key));
        ASSERT_TRUE(id) << key;
        // Two sources must agree: the plural mark is read by key id, the parameter list from the
        // entry found by name.
        EXPECT_TRUE(en().isPlural(*id)) << key;
        const TranslationEntry e = en()[QString::fromUtf8(key)];
        EXPECT_TRUE(e.message().parameters().contains(QStringLiteral("count"))) << key;
    }
}

TEST(MessageFunctions, LineBreakStaysInTheText)
{
    // The text holds a real newline after the name, not a backslash and an n. The singular name
    // and the plural noun stand in one message, with count 3 and total 9 both filled in.
    const QString hint = flat("keywords.rivals.columnHint", {{"name", "Fitness Pro"}, {"count", 3}, {"total", 9}});
    EXPECT_EQ(hint, QStringLiteral("Fitness Pro\nIn front of you on 3 of the 9 keywords it shows up for"));
}

TEST(MessageFunctions, ExportOptionJoinsItsParts)
{
    // The typed route to the message that the table above calls by key with the same three values;
    // both must give one text.
    EXPECT_EQ(en().drafts().exportDialog().option({.locale = "A", .variant = "B", .name = "C"}),
              QStringLiteral("A \u2014 \u201cB\u201d: C"));
}

// These accessors hold the value themselves, such as a shortcut, a limit or the product name, so
// the caller cannot pass it. A change to one of those constants must be matched by the text
// expected here.
TEST(MessageFunctions, FixedValuesAreFilledByTheTypedAccessor)
{
    EXPECT_EQ(en().chat().toggle(), QStringLiteral("Chat with the AI (Ctrl+J)"));
    EXPECT_EQ(en().chat().close(), QStringLiteral("Close the chat (Ctrl+J)"));
    EXPECT_EQ(en().shell().openSidebar(), QStringLiteral("Show the sidebar (Ctrl+B)"));
    EXPECT_EQ(en().shell().foldSidebar(), QStringLiteral("Hide the sidebar (Ctrl+B)"));
    EXPECT_EQ(en().rivals().foldKeywords(), QStringLiteral("Fold back to 12"));
    EXPECT_EQ(en().tasks().queueFull(),
              QStringLiteral("The queue is full: at most 10 tasks at a time. Wait until one of "
                             "them is over."));
    EXPECT_EQ(en().keywords().history().chartFull(),
              QStringLiteral("The chart draws up to 8 keywords. Take one off first."));
    EXPECT_EQ(en().settings().agents().noCommand(), QStringLiteral("The command claude was not found"));
    EXPECT_EQ(en().menuBar().quitTitle(), QStringLiteral("Quit Quorvel?"));
    EXPECT_EQ(en().menuBar().quit(), QStringLiteral("Quit Quorvel"));
    EXPECT_EQ(en().menuBar().open(), QStringLiteral("Open Quorvel"));
    EXPECT_EQ(en().errors().modules().noManifest(), QStringLiteral("the folder has no quorvel-module.json"));
    EXPECT_EQ(en().settings().connections().contextLeast(), QStringLiteral("At least 4096"));
    // Only the step comes from the caller; the total of 5 is filled in by the accessor.
    EXPECT_EQ(en().onboarding().counter({.step = 2}), QStringLiteral("2 of 5"));
    // The count is the caller's and the limit of 4000 is fixed, so 4100 must not appear in both
    // places.
    EXPECT_EQ(en().errors().drafts().descriptionLong({.count = 4100}),
              QStringLiteral("The AI wrote 4100 characters, the limit is 4000."));
    // The flat table keeps the placeholder.
    EXPECT_EQ(flat("chat.toggle", {{"shortcut", "Ctrl+K"}}), QStringLiteral("Chat with the AI (Ctrl+K)"));
}

TEST(MessageFunctions, AValueLeftOutIsLeftEmptyWithoutHarm)
{
    // A missing value becomes an empty string, leaving the text before it with its trailing space.
    // An argument with an unknown name is ignored, which gives the same result as passing none.
    EXPECT_EQ(flat("common.copied", {}), QStringLiteral("Copied: "));
    EXPECT_EQ(flat("common.copied", {{"wrong", "x"}}), QStringLiteral("Copied: "));
}

TEST(MessageFunctions, ValuesAreNeverTested)
{
    // Values are put in once and not scanned again: a value that looks like a placeholder comes
    // out as it went in, instead of being filled a second time.
    EXPECT_EQ(flat("common.copied", {{"what", "{what}"}}), QStringLiteral("Copied: {what}"));
    // The literal is split after \x01 because a hex escape takes all the hex digits that follow;
    // written together, \x010 would be one escape and not a control character followed by "0".
    EXPECT_EQ(flat("common.copied",
                   {{"what",
                     "\x01"
                     "0"}}),
              QStringLiteral("Copied: \x01"
                             "0"));
    // A count may arrive as text. "1" still picks the singular, while "many" is no number, so it
    // takes the other form and is printed as given.
    EXPECT_EQ(flat("common.keywordsCount", {{"count", "1"}}), QStringLiteral("1 keyword"));
    EXPECT_EQ(flat("common.keywordsCount", {{"count", "many"}}), QStringLiteral("many keywords"));
}

TEST(TextFunctions, JoinAndWords)
{
    EXPECT_EQ(joinWithSpace("a", "b"), QStringLiteral("a b"));
    EXPECT_EQ(joinWithOr({"a", "b", "c"}), QStringLiteral("a or b or c"));
    EXPECT_EQ(joinWithOr({"a"}), QStringLiteral("a"));
    // An empty list gives an empty string, and a single item is returned without the joining word.
    // Comparing with QString() does not tell a null string from an empty one.
    EXPECT_EQ(joinWithOr({}), QString());
    EXPECT_EQ(booleanText(true), QStringLiteral("true"));
    EXPECT_EQ(booleanText(false), QStringLiteral("false"));
    // emptyLabel returns a callable that ignores its argument, for places that need a label
    // function but no label.
    EXPECT_EQ(emptyLabel()(QStringLiteral("anything")), QString());
}
