// The shape check of an AI's reply against the schema its request sent.
#include "app/ai/clients/ai_reply_shape.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The form of the app's schemas: an object of required fields, a list of objects.
const AiJson keywordsSchema = AiJson::parse(R"({
  "type": "object", "additionalProperties": false, "required": ["keywords"],
  "properties": {"keywords": {"type": "array", "items": {
    "type": "object", "required": ["phrase", "brand"],
    "properties": {"phrase": {"type": "string"}, "brand": {"type": "string", "enum": ["own", "other", "none"]},
                   "score": {"type": ["integer", "null"]}}}}}})");

// The expected text is the path to the misfit, then what is wrong there. List positions count from
// zero, so keywords[1].brand is the brand of the second item. A field with several allowed types
// names them all, as in "integer or null".
TEST(ReplyShape, ARequiredFieldMissingOrAWrongTypeIsAMisfit)
{
    struct Case
    {
        const char *name;
        const char *reply;
        // Empty when the reply fits the schema.
        std::optional<QString> misfit;
    };
    // Score may be absent because only phrase and brand are required. Extra fields and values
    // outside an enum also pass, although the schema forbids the first and lists the second.
    const Case cases[] = {
        {"fits", R"({"keywords": [{"phrase": "a", "brand": "none", "score": 3}]})", std::nullopt},
        {"an empty list fits", R"({"keywords": []})", std::nullopt},
        {"a field beyond the schema is let be", R"({"keywords": [], "note": "x"})", std::nullopt},
        {"a null where null is allowed", R"({"keywords": [{"phrase": "a", "brand": "own", "score": null}]})",
         std::nullopt},
        {"the required list missing", R"({"phrases": []})", QStringLiteral("keywords: missing")},
        {"a list that is a string", R"({"keywords": "a, b"})", QStringLiteral("keywords: not array")},
        {"an item without a required field", R"({"keywords": [{"phrase": "a", "brand": "own"}, {"phrase": "b"}]})",
         QStringLiteral("keywords[1].brand: missing")},
        {"an item of a wrong type", R"({"keywords": [{"phrase": 7, "brand": "own"}]})",
         QStringLiteral("keywords[0].phrase: not string")},
        {"a value outside an enum is the run's to weigh", R"({"keywords": [{"phrase": "a", "brand": "mine"}]})",
         std::nullopt},
        {"a fraction where a whole number is asked", R"({"keywords": [{"phrase": "a", "brand": "own", "score": 1.5}]})",
         QStringLiteral("keywords[0].score: not integer or null")},
        {"not an object at all", R"(["keywords"])", QStringLiteral("the answer: not object")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the optionals checks both whether there is a misfit and its exact text.
        EXPECT_EQ(replyShapeMisfit(AiJson::parse(c.reply), keywordsSchema), c.misfit);
    }
}

TEST(ReplyShape, AMisfitIsTheRunsFailureInItsOwnWords)
{
    try {
        requireReplyShape(AiJson::parse(R"({"phrases": []})"), keywordsSchema);
        // Without this line a call that returned normally would let the test pass with nothing
        // checked.
        ADD_FAILURE() << "a misfit passed";
    } catch (const AiReplyShapeError &error) {
        EXPECT_EQ(error.kind(), AiErrorKind::badAnswer);
        // The message stays general, and the exact place is carried apart from it in misfit().
        EXPECT_EQ(error.message(), QStringLiteral("The AI's answer did not fit what was asked."));
        EXPECT_EQ(error.misfit(), QStringLiteral("keywords: missing"));
    }
    // An empty list has no items to check, so the required phrase and brand do not come into play.
    EXPECT_NO_THROW(requireReplyShape(AiJson::parse(R"({"keywords": []})"), keywordsSchema));
    // A request without a schema asks for no shape.
    EXPECT_NO_THROW(requireReplyShape(AiJson::parse(R"({"anything": 1})"), AiJson::object()));
}

} // namespace
