/*
 * Feeds hand-written replies to readMeaningsAnswer and readAdaptedAnswer and checks two separate
 * results: what was kept, and the wellFormed flag. Keeping is forgiving, so a bad item is dropped
 * while its neighbours stay; wellFormed is strict about the shape of the whole reply. The two
 * table tests collect that flag for replies that parse as JSON, then give the same replies to two
 * outside schema validators, whose verdicts must match it position by position. The nesting tests
 * then check that a reply nested too deeply yields nothing.
 */
#include "app/keywords/meanings/meaning_answers.h"
#include "app/keywords/meanings/meaning_prompts.h"
#include "app/sources/markets/market_tables.h"
#include "tests/app/keywords/meanings/schema_peers.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Json = nlohmann::json;

// Items are numbered from 0, so a count of 10000 ends with "phrase 9999". Asking for the first and
// the last phrase then shows that the reader goes through the whole list.
std::string manyMeanings(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back({{"phrase", "phrase " + std::to_string(i)}, {"meaning", "meaning " + std::to_string(i)}});
    return Json{{"meanings", items}}.dump();
}

// An "adapted" answer of `count` entries, each with one variant.
std::string manyEntries(int count)
{
    Json items = Json::array();
    // Json::array states outright that the single variant sits in a list, instead of leaving
    // nested braces to decide between a list and an object.
    for (int i = 0; i < count; ++i)
        items.push_back({{"source", "s" + std::to_string(i)},
                         {"variants", Json::array({{{"phrase", "v " + std::to_string(i)}, {"meaning", "m"}}})}});
    return Json{{"keywords", items}}.dump();
}

// The expected result for manyEntries with the same count: both must build the same strings in the
// same order, since the test compares the whole vector.
std::vector<AdaptedEntry> manyEntriesKept(int count)
{
    std::vector<AdaptedEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({QString("s%1").arg(i), {{QString("v %1").arg(i), QStringLiteral("m")}}});
    return entries;
}

} // namespace

TEST(MeaningAnswers, MeaningsKeepWhatIsValidAndAgreeWithTheSchema)
{
    // A meaning is kept only for a phrase in this list. The last two are there for the reply of
    // ten thousand items, of which just these two may survive.
    const QStringList asked = {"家計簿 アプリ", "haushaltsbuch", "phrase 0", "phrase 9999"};
    const QString longMeaning(161, QLatin1Char('m'));
    struct Case
    {
        const char *name;
        std::string reply;
        // Expected pairs, in the order of the reply. The phrase stands as it was asked, so "
        // Haushaltsbuch " comes back as "haushaltsbuch", and runs of spaces inside a meaning
        // shrink to one.
        std::vector<std::pair<QString, QString>> kept;
    };
    // A reply can be well formed and still give nothing: the schema sets no lengths and doesn't
    // know what was asked, so the 161-character meaning and the phrase not asked pass it, yet the
    // reader drops them. The reverse holds too: an extra key breaks the schema, but its item is
    // kept.
    const std::vector<Case> cases = {
        {"clean",
         R"({"meanings":[{"phrase":"家計簿 アプリ","meaning":"household  budget app"},)"
         R"({"phrase":" Haushaltsbuch ","meaning":"budget book"}]})",
         {{"家計簿 アプリ", "household budget app"}, {"haushaltsbuch", "budget book"}}},
        {"a phrase not asked and an empty meaning",
         R"({"meanings":[{"phrase":"other","meaning":"x"},{"phrase":"haushaltsbuch","meaning":"  "}]})",
         {}},
        {"a meaning of 161 characters",
         R"({"meanings":[{"phrase":"haushaltsbuch","meaning":")" + longMeaning.toStdString() + R"("}]})",
         {}},
        {"an extra key on an item keeps the item",
         R"({"meanings":[{"phrase":"haushaltsbuch","meaning":"budget book","why":"x"}]})",
         {{"haushaltsbuch", "budget book"}}},
        {"an extra key at the top",
         R"({"meanings":[{"phrase":"haushaltsbuch","meaning":"b"}],"note":"x"})",
         {{"haushaltsbuch", "b"}}},
        {"a meaning of the wrong type beside a good one",
         R"({"meanings":[{"phrase":"家計簿 アプリ","meaning":5},{"phrase":"haushaltsbuch","meaning":"b"}]})",
         {{"haushaltsbuch", "b"}}},
        {"an item that is no object",
         R"({"meanings":["haushaltsbuch",{"phrase":"haushaltsbuch","meaning":"b"}]})",
         {{"haushaltsbuch", "b"}}},
        {"the same phrase twice keeps the first",
         R"({"meanings":[{"phrase":"haushaltsbuch","meaning":"a"},{"phrase":"HAUSHALTSBUCH","meaning":"b"}]})",
         {{"haushaltsbuch", "a"}}},
        {"not a list", R"({"meanings":{"phrase":"haushaltsbuch"}})", {}},
        {"a list at the top", R"([{"phrase":"haushaltsbuch","meaning":"b"}])", {}},
        {"ten thousand items", manyMeanings(10000), {{"phrase 0", "meaning 0"}, {"phrase 9999", "meaning 9999"}}},
        {"no JSON", "the meanings are: budget", {}},
        {"JSON cut short", R"({"meanings":[{"phrase":"haushaltsbuch","meaning":"b"})", {}},
        {"NaN for a meaning", R"({"meanings":[{"phrase":"haushaltsbuch","meaning":NaN}]})", {}},
        {"a lone surrogate escape", R"({"meanings":[{"phrase":"haushaltsbuch","meaning":"b\ud800"}]})", {}},
        {"bytes that are no UTF-8", "{\"meanings\":[{\"phrase\":\"haushaltsbuch\",\"meaning\":\"b\xff\"}]}", {}},
        {"a number at the top", "5", {}},
        {"meanings of the wrong type", R"({"meanings":"haushaltsbuch: budget book"})", {}},
        {"a phrase of the wrong type beside a good one",
         R"({"meanings":[{"phrase":["haushaltsbuch"],"meaning":"a"},{"phrase":"haushaltsbuch","meaning":"b"}]})",
         {{"haushaltsbuch", "b"}}},
        {"a meaning that is an object",
         R"({"meanings":[{"phrase":"haushaltsbuch","meaning":{"text":"b"}},{"phrase":"phrase 0","meaning":"c"}]})",
         {{"phrase 0", "c"}}},
        {"a word of 61 characters in a meaning is kept",
         R"({"meanings":[{"phrase":"haushaltsbuch","meaning":")" + std::string(61, 'w') + R"("}]})",
         {{"haushaltsbuch", QString(61, QLatin1Char('w'))}}},
    };
    // These two lists run in parallel: ours[i] is the reader's flag for samples[i]. Adding to one
    // without the other would shift every later comparison.
    std::vector<Json> samples;
    std::vector<bool> ours;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = readMeaningsAnswer(QByteArray::fromStdString(c.reply), asked);
        EXPECT_EQ(answer.meanings, c.kept);
        // The false turns exceptions off, so text that can't be parsed comes back as a discarded
        // value instead of ending the test.
        const Json parsed = Json::parse(c.reply, nullptr, false);
        // A validator takes parsed JSON, so a reply such as the one with NaN can't be put to it.
        // For those the flag is checked here and they stay out of both lists.
        if (parsed.is_discarded()) {
            EXPECT_FALSE(answer.wellFormed);
            continue;
        }
        samples.push_back(parsed);
        ours.push_back(answer.wellFormed);
    }
    // Built just for its schema, so an empty phrase list is enough.
    const auto schema = buildMeaningsPrompt("English", {}).schema;
    const auto ajv = ajvVerdicts(schema, samples);
    const auto python = pythonVerdicts(schema, samples);
    // Verdicts are filled in only when the schema compiled. Stopping here shows the validator's
    // own error rather than a puzzling mismatch with an empty list.
    ASSERT_TRUE(ajv.compiled) << ajv.error;
    ASSERT_TRUE(python.compiled) << python.error;
    EXPECT_EQ(ajv.verdicts, ours);
    EXPECT_EQ(python.verdicts, ours);
    // The clean ones pass and the broken ones fail: the samples test both sides.
    EXPECT_EQ(std::count(ours.begin(), ours.end(), true), 6);
}

// Unlike a meaning in the other answer, a variant's meaning may be missing: when it is absent,
// empty or of the wrong type, the phrase stays with std::nullopt. A variant whose phrase is
// unusable goes, and an entry left with no variants goes with it.
TEST(MeaningAnswers, AdaptedVariantsKeepWhatIsValidAndAgreeWithTheSchema)
{
    const std::string word61(61, 'w');
    struct Case
    {
        const char *name;
        std::string reply;
        std::vector<AdaptedEntry> kept;
    };
    // The case with a 101-character phrase shows the steps together: the long phrase and the blank
    // one are dropped, "ok" loses its empty meaning, and entry "s" remains with one variant. Its
    // shape fits the schema, so it still counts as well formed.
    const std::vector<Case> cases = {
        {"clean",
         R"({"keywords":[{"source":"budget app","variants":[{"phrase":" Haushalts  Buch ","meaning":"budget book"},)"
         R"({"phrase":"finanzen app","meaning":"  finance app "}]}]})",
         {{"budget app", {{"haushalts buch", "budget book"}, {"finanzen app", "finance app"}}}}},
        {"no variants adds nothing", R"({"keywords":[{"source":"budget app","variants":[]}]})", {}},
        {"a phrase of 101 characters and a blank one are dropped, an empty meaning is none",
         R"({"keywords":[{"source":"s","variants":[{"phrase":")" + std::string(101, 'x') +
             R"(","meaning":"m"},{"phrase":" ","meaning":"m"},{"phrase":"ok","meaning":""}]}]})",
         {{"s", {{"ok", std::nullopt}}}}},
        {"a word of 61 characters is a phrase like another",
         R"({"keywords":[{"source":"s","variants":[{"phrase":")" + word61 + R"(","meaning":"m"}]}]})",
         {{"s", {{QString::fromStdString(word61), "m"}}}}},
        {"a variant without a meaning",
         R"({"keywords":[{"source":"s","variants":[{"phrase":"ok"}]}]})",
         {{"s", {{"ok", std::nullopt}}}}},
        {"an entry whose source is no text",
         R"({"keywords":[{"source":7,"variants":[{"phrase":"a","meaning":"m"}]},)"
         R"({"source":"s","variants":[{"phrase":"b","meaning":"m"}]}]})",
         {{"s", {{"b", "m"}}}}},
        {"an extra key on an entry",
         R"({"keywords":[{"source":"s","variants":[{"phrase":"b","meaning":"m"}],"x":1}]})",
         {{"s", {{"b", "m"}}}}},
        {"wrong top key", R"({"variants":[]})", {}},
        {"keywords of the wrong type", R"({"keywords":"budget app"})", {}},
        {"variants of the wrong type beside good ones",
         R"({"keywords":[{"source":"s","variants":"b"},{"source":"t","variants":[{"phrase":"c","meaning":"m"}]}]})",
         {{"t", {{"c", "m"}}}}},
        {"a variant phrase of the wrong type and a meaning of the wrong type",
         R"({"keywords":[{"source":"s","variants":[{"phrase":5,"meaning":"m"},{"phrase":"b","meaning":5}]}]})",
         {{"s", {{"b", std::nullopt}}}}},
        {"ten thousand entries", manyEntries(10000), manyEntriesKept(10000)},
    };
    std::vector<Json> samples;
    std::vector<bool> ours;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = readAdaptedAnswer(QByteArray::fromStdString(c.reply));
        EXPECT_EQ(answer.entries, c.kept);
        // This parse throws on bad JSON, so each reply in the table must be parsable. Broken text
        // belongs in the loop below.
        samples.push_back(Json::parse(c.reply));
        ours.push_back(answer.wellFormed);
    }
    // Not JSON at all: nothing, and not well formed.
    for (const std::string reply : {std::string("keywords: budget"), std::string(R"({"keywords":[{"source":"s",)"),
                                    std::string(R"({"keywords":[{"source":"s","variants":[{"phrase":NaN}]}]})"),
                                    std::string("{\"keywords\":[{\"source\":\"s\xff\",\"variants\":[]}]}")}) {
        // Three of these replies break after the list has begun, and still nothing of it is kept:
        // text that isn't JSON as a whole gives no partial answer.
        const auto answer = readAdaptedAnswer(QByteArray::fromStdString(reply));
        EXPECT_TRUE(answer.entries.empty()) << reply;
        EXPECT_FALSE(answer.wellFormed) << reply;
    }
    // A blank app will do, as only the schema is used. The market codes must be known ones,
    // because the results are dereferenced straight away.
    TrackedApp app;
    const auto schema = buildAdaptedPrompt(app, *marketByCode("us"), "English", {}, *marketByCode("de")).schema;
    const auto ajv = ajvVerdicts(schema, samples);
    const auto python = pythonVerdicts(schema, samples);
    ASSERT_TRUE(ajv.compiled) << ajv.error;
    ASSERT_TRUE(python.compiled) << python.error;
    EXPECT_EQ(ajv.verdicts, ours);
    EXPECT_EQ(python.verdicts, ours);
    // The five are the clean reply, the empty variants, the 101-character phrase, the 61-character
    // word and the ten thousand entries. A variant without a meaning is kept but isn't among them.
    EXPECT_EQ(std::count(ours.begin(), ours.end(), true), 5);
}

// Reaching the end is part of the check: a reader that ran out of stack would take the whole test
// program down instead of failing an expectation.
TEST(MeaningAnswers, DeepNestingGivesNothingAndEnds)
{
    // 100,000 lists inside each other, closed, and the same left open.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string open = R"({"meanings":)" + std::string(100000, '[');
    // Both readers get all four replies, so each also meets the deep list under a key that belongs
    // to the other.
    for (const std::string &reply : {deep, open, R"({"meanings":)" + deep + "}", R"({"keywords":)" + deep + "}"}) {
        EXPECT_TRUE(readMeaningsAnswer(QByteArray::fromStdString(reply), {"a"}).meanings.empty());
        EXPECT_TRUE(readAdaptedAnswer(QByteArray::fromStdString(reply)).entries.empty());
    }
}

TEST(MeaningAnswers, AMemberNestedPastTheBoundLeavesTheWholeAnswerUnread)
{
    // Beside a usable meaning and variant, a member nesting the answer to each depth.
    for (const int depth : test::hostileDepths) {
        SCOPED_TRACE(depth);
        // The answer object is itself one level, hence depth - 1: for a depth of 64 the member
        // holds 63 arrays. The text starts with a comma and ends with the brace that closes the
        // object left open in the two replies below.
        const QByteArray beside = ",\"deep\":" + test::nestedArrays(depth - 1) + "}";
        const QByteArray meanings = R"({"meanings":[{"phrase":"a","meaning":"first letter"}])" + beside;
        const QByteArray adapted = R"({"keywords":[{"source":"a","variants":[{"phrase":"b","meaning":"x"}]}])" + beside;
        // The bound of 64 is inclusive. At 64 the usable item is read; at 65 it is lost too,
        // although the item itself is shallow.
        const std::size_t read = depth <= 64 ? 1 : 0;
        EXPECT_EQ(readMeaningsAnswer(meanings, {"a"}).meanings.size(), read);
        EXPECT_EQ(readAdaptedAnswer(adapted).entries.size(), read);
    }
}
