/*
 * Checks how parseChatAnswer turns the model's JSON into a reply, reads and proposals. It is
 * lenient inside an object, where odd parts are dropped or emptied, and strict about the object
 * itself, whose absence throws. Arguments that cannot be used leave their request in place with
 * nullopt, so a caller can still refuse it by name.
 */
#include "app/ai/chat/chat_answer.h"
#include "app/ai/clients/ai_error.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

TEST(ChatAnswerReading, TheAnswerReadsAsTheTextsTrimmedAndTheEntriesThatHoldAnAction)
{
    const Json answer = Json::parse(R"({
        "reply": "  Here it is.\n",
        "reads": "apps_list",
        "proposals": [
            {"arguments": "{}", "why": "no action"},
            {"action": 7, "arguments": "{}"},
            {"action": " keywords_star ", "arguments": " {\"app\": \"a\"} ", "why": " Worth it. "},
            {"action": "keywords_star", "arguments": "not json", "why": 12},
            {"action": "keywords_star", "arguments": "  "},
            {"action": "keywords_star", "arguments": "[]"},
            {"action": "keywords_star", "arguments": {"app": "b"}},
            "keywords_star"
        ]
    })");
    const ChatAnswer read = parseChatAnswer(answer);
    EXPECT_EQ(read.reply, QStringLiteral("Here it is."));
    // A text where a list belongs counts as no reads and does not throw.
    EXPECT_TRUE(read.reads.empty());
    // Eight entries become five: the one without an action, the one whose action is a number and
    // the bare text are dropped. Blank arguments give an empty object, while "not json" and "[]"
    // give nullopt. A why of 12 is kept as text.
    const std::vector<ActionRequest> expected{
        {QStringLiteral("keywords_star"), Json{{"app", "a"}}, QStringLiteral("Worth it.")},
        {QStringLiteral("keywords_star"), std::nullopt, QStringLiteral("12")},
        {QStringLiteral("keywords_star"), Json::object(), QString()},
        {QStringLiteral("keywords_star"), std::nullopt, QString()},
        {QStringLiteral("keywords_star"), Json{{"app", "b"}}, QString()},
    };
    EXPECT_EQ(read.proposals, expected);
}

TEST(ChatAnswerReading, ReadsHaveNoWhyAndAnAnswerThatIsNoObjectIsABadAnswer)
{
    const ChatAnswer read =
        parseChatAnswer(Json::parse(R"({"reads": [{"action": "apps_list", "why": "x"}], "reply": 5})"));
    ASSERT_EQ(read.reads.size(), 1u);
    // Missing arguments become an empty object, and the why given with a read is dropped.
    EXPECT_EQ(read.reads[0], (ActionRequest{QStringLiteral("apps_list"), Json::object(), QString()}));
    EXPECT_TRUE(read.reply.isEmpty());
    for (const Json &bad : {Json::array(), Json("text"), Json(nullptr)}) {
        try {
            parseChatAnswer(bad);
            ADD_FAILURE() << bad.dump();
        } catch (const AiError &error) {
            EXPECT_EQ(error.kind(), AiErrorKind::badAnswer) << bad.dump();
        }
    }
}

TEST(ChatAnswerReading, ArgumentsNestedPastTheBoundAreNoObject)
{
    for (const int depth : test::hostileDepths) {
        SCOPED_TRACE(depth);
        // The object around the arrays is a level too, hence one array fewer to reach the depth
        // under test.
        const std::string arguments = "{\"v\":" + test::nestedArrays(depth - 1).toStdString() + "}";
        const ChatAnswer read = parseChatAnswer(
            Json{{"proposals", Json::array({{{"action", "keywords_star"}, {"arguments", arguments}}})}});
        ASSERT_EQ(read.proposals.size(), 1u);
        // The bound is inclusive: 64 levels are taken, 65 would not be. Past it the proposal
        // remains, without arguments.
        EXPECT_EQ(read.proposals[0].arguments.has_value(), depth <= 64);
    }
}
