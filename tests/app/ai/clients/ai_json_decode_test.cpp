// The fast reading of replies gives exactly what nlohmann's own reading gives, value and
// number type alike, and nothing where it gives nothing.

#include "app/ai/clients/ai_json_decode.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(AiJsonDecode, AgreesWithNlohmannOnEveryKindOfInput)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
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
        deep,
    };
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input.substr(0, 60));
        const AiJson expected = AiJson::parse(input, nullptr, false);
        const std::optional<AiJson> decoded = decodeJson(QByteArray::fromStdString(input));
        ASSERT_EQ(decoded.has_value(), !expected.is_discarded());
        // Too deep to write out again: the fast reader passed it on, and it came back a list.
        if (decoded && input == deep)
            EXPECT_TRUE(decoded->is_array());
        else if (decoded)
            EXPECT_EQ(decoded->dump(), expected.dump());
    }
}
