// The reply reading and the refusal test, as tables of the cases that matter.

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_reply.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A row with an object is checked by value alone; message is compared only where object is empty,
// so rows that succeed leave it out.
struct ReplyCase
{
    const char *label;
    QString text;
    bool cut;
    std::optional<std::string> object; // the decoded object, or nothing when it fails
    QString message = {}; // the failure's text
};

// Builds the whole expected text around the excerpt. Box is the service name that each row hands
// to parseAiJsonReply.
QString notJson(const QString &excerpt)
{
    return QStringLiteral("Box replied, but the reply is not valid JSON: ") + excerpt;
}

} // namespace

// Text around the object must not spoil the reading: the braces inside the think block are passed
// over, so that row yields {"a":2} and not {"no":1}. A text with nothing left after its think
// block is reported as empty output.
TEST(ParseAiJsonReply, ReadsOneObjectOrSaysWhy)
{
    // These two lie past and exactly at the excerpt's limit of 240 characters. Only the longer one
    // is expected to end in an ellipsis.
    const QString long300 = QString(300, QLatin1Char('x'));
    const QString exactly240 = QString(240, QLatin1Char('y'));
    // 200,000 brackets with no object among them: the reply must end as an ordinary AiError whose
    // excerpt is the first 240 opening brackets.
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    const std::vector<ReplyCase> cases = {
        {"plain object", R"({"a":1})", false, R"({"a":1})"},
        {"think block first", "<think>hmm {\"no\":1}</think>\n{\"a\":2}", false, R"({"a":2})"},
        {"thinking tags", "<thinking>x</thinking>{\"a\":3}", false, R"({"a":3})"},
        {"words around", "Here it is: {\"a\":4} hope it helps", false, R"({"a":4})"},
        {"array is not an object", "[1,2]", false, std::nullopt, notJson("[1,2]")},
        {"close before open", "} oops {", false, std::nullopt, notJson("} oops {")},
        {"only a think block", "<think>nothing</think>", false, std::nullopt, notJson("empty output")},
        {"300 characters cut at 240", long300, false, std::nullopt, notJson(long300.left(240) + QStringLiteral("…"))},
        {"240 characters whole", exactly240, false, std::nullopt, notJson(exactly240)},
        {"cut flag", "{\"a\":", true, std::nullopt,
         QStringLiteral("The answer of Box was cut off: the model ran into the limit of its length.")},
        {"bad UTF-8 and junk", QString::fromUtf8("\xff\xfe<html>"), false, std::nullopt,
         notJson(QString::fromUtf8("\xff\xfe<html>"))},
        {"nested 100,000 deep", deep, false, std::nullopt, notJson(deep.left(240) + QStringLiteral("…"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.object) {
            EXPECT_EQ(parseAiJsonReply(c.text, QStringLiteral("Box"), c.cut), AiJson::parse(*c.object));
            continue;
        }
        try {
            parseAiJsonReply(c.text, QStringLiteral("Box"), c.cut);
            // This records a failure without throwing, so the catch below is not entered and the
            // remaining rows still run.
            ADD_FAILURE() << "no failure";
        } catch (const AiError &error) {
            EXPECT_EQ(error.kind(), AiErrorKind::badAnswer);
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(RefusesStructuredOutput, OnlyFormatComplaintsOf400And422)
{
    struct Case
    {
        int status;
        QString message;
        QString codes;
        bool refuses;
    };
    // Both the status and the words decide. The 500 and 404 rows carry telling words and still
    // expect false, and "schema only" is too little even at 400. The third row is recognised by
    // its codes alone, and a complaint that names reasoning_effort or thinking is not counted as
    // one about the format.
    const std::vector<Case> cases = {
        {400, "Invalid parameter: response_format", "", true},
        {422, "this model has no Strict mode", "", true},
        {400, "unknown field", "json_schema", true},
        {400, "format of the schema is not supported", "", true},
        {400, "response_format is fine but reasoning_effort is not", "", false},
        {400, "thinking is not supported with output_config", "", false},
        {500, "response_format", "", false},
        {400, "schema only", "", false},
        {404, "json_schema", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        AiHttpFailure failure;
        failure.status = c.status;
        failure.message = c.message;
        failure.codes = c.codes;
        EXPECT_EQ(refusesStructuredOutput(failure), c.refuses);
    }
}

TEST(WithJsonSchemaInstruction, AppendsTheCompactSchema)
{
    AiRequest request;
    request.system = QStringLiteral("Be brief.");
    // The spaces in this source text are gone from the expected line, while type still comes
    // before required.
    request.schema = AiJson::parse(R"({"type": "object", "required": ["a"]})");
    EXPECT_EQ(withJsonSchemaInstruction(request),
              QStringLiteral("Be brief.\n\nReply with one json object that follows this JSON Schema, and nothing "
                             "else:\n{\"type\":\"object\",\"required\":[\"a\"]}"));
}

TEST(TimeoutText, NamesSecondsUnderAMinute)
{
    EXPECT_EQ(timeoutText(300), QStringLiteral("Stopped after 5 minutes without an answer."));
    // 630 seconds are ten and a half minutes, and the text gives whole minutes only, so 10 is
    // expected.
    EXPECT_EQ(timeoutText(630), QStringLiteral("Stopped after 10 minutes without an answer."));
    EXPECT_EQ(timeoutText(30), QStringLiteral("Stopped after 30 seconds without an answer."));
}
