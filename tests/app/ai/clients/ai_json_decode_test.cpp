// The fast reading of replies gives exactly what the bounded reader gives, value and
// number type alike, and nothing where it gives nothing: nesting past its depth too.

#include "app/ai/clients/ai_json_decode.h"
#include "platform/json/bounded_json.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using namespace quorvel;

// The bounded reader's value of the input, or none when it refuses it.
std::optional<AiJson> boundedValue(const std::string &input)
{
    try {
        return parseBoundedJson(QByteArray::fromStdString(input), qsizetype(input.size()));
    } catch (const BoundedJsonError &) {
        return std::nullopt;
    }
}

TEST(AiJsonDecode, AgreesWithTheBoundedReaderOnEveryKindOfInput)
{
    using quorvel::test::nestedArrays;
    using quorvel::test::nestedObjects;
    const std::vector<std::string> inputs = {
        R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
        R"({"a":1,"a":2,"b":3})", // a repeated key: the last value in the first place
        "[9223372036854775807, 9223372036854775808, 18446744073709551615]",
        "[18446744073709551616]", // past 64 bits
        "[-0, 1.0, 1e2, -1.5e-3, 0.1]",
        "[1e400]",
        R"({"k":"\u00e9\ud83d\ude00 \" \\ \n"})",
        "\xef\xbb\xbf{\"bom\":1}",
        "  {\"x\":true}  \n",
        "{} x",
        "{\"bad\":\"\xff\"}",
        "{\"a\":",
        "",
        "nul",
        "\"just text\"",
        nestedArrays(64).toStdString(),
        nestedObjects(64).toStdString(),
        "[" + nestedArrays(63).toStdString() + ",18446744073709551616]", // at the depth, past 64 bits
        nestedArrays(65).toStdString(),
        nestedObjects(65).toStdString(),
        nestedArrays(100000).toStdString(),
        nestedObjects(1000000).toStdString(),
    };
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input.substr(0, 60));
        const std::optional<AiJson> expected = boundedValue(input);
        const std::optional<AiJson> decoded = decodeJson(QByteArray::fromStdString(input));
        ASSERT_EQ(decoded.has_value(), expected.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->dump(), expected->dump());
        }
    }
    // Whatever the reader refuses by depth, decoding refuses as well.
    EXPECT_FALSE(decodeJson(nestedArrays(65)));
    EXPECT_TRUE(decodeJson(nestedArrays(64)));
}
