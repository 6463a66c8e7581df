#include "app/sources/dava_modules/answer_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// The count must agree with the text dump() writes, byte for byte, or the limit
// would let through more than it says (or refuse less).
TEST(AnswerSize, CountsTheTextDumpWouldWrite)
{
    const ordered_json cases[] = {
        nullptr,
        true,
        false,
        0,
        -1234567890123,
        std::numeric_limits<std::uint64_t>::max(),
        0.5,
        1.0,
        -2.25,
        1e-7,
        123456.789,
        std::numeric_limits<double>::quiet_NaN(),
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "\b\f\n\r\t and \x01\x1f",
        "\x01\x02\x03", // as long as the quick bound allows
        "Ünïcødé 😀",
        ordered_json::array(),
        ordered_json::object(),
        ordered_json::array({1, "two", nullptr, ordered_json::array({3.5})}),
        ordered_json{{"cards", {{"1", {{"name", "App \"1\""}, {"ratings", 10}}}, {"2", ordered_json::object()}}},
                     {"subtitles", true}},
    };
    for (const ordered_json &value : cases) {
        const size_t length = value.dump().size();
        EXPECT_FALSE(jsonTextExceeds(value, length)) << value.dump();
        EXPECT_TRUE(jsonTextExceeds(value, length - 1)) << value.dump();
    }
}

TEST(AnswerSize, StopsCountingOncePastTheLimit)
{
    ordered_json many = ordered_json::array();
    for (int i = 0; i < 1000; ++i)
        many.push_back(std::string(1000, 'x'));
    EXPECT_TRUE(jsonTextExceeds(many, 5000));
    EXPECT_FALSE(jsonTextExceeds(many, many.dump().size()));
}

} // namespace
} // namespace quorvel
