// The check that tells a stored ranking that reads as a list of texts from one that does
// not, against what the decoder itself makes of each text.
#include "app/core/db/text_list_check.h"
#include "app/core/records/domain_records.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(TextListCheck, AgreesWithTheDecoder)
{
    const std::vector<std::pair<const char *, bool>> cases{
        {R"(["a","b"])", true},
        {R"( [ "a" , "b\"c", "\u00e9", "\\" ] )", true},
        {"[]", true},
        {"not json", false},
        {"", false},
        {R"(["a",])", false},
        {R"(["a")", false},
        {R"(["a" "b"])", false},
        {R"([1, "a"])", false},
        {R"("a")", false},
        {R"(["a\q"])", false},
        {R"(["a\u12"])", false},
        {R"(["a"] x)", false},
        {"[\"a\nb\"]", false},
    };
    for (const auto &[text, reads] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readsAsTextList(QString::fromUtf8(text)), reads);
        bool decoded = true;
        try {
            stringListFromJson(QString::fromUtf8(text));
        } catch (const std::exception &) {
            decoded = false;
        }
        EXPECT_EQ(decoded, reads) << "the decoder reads it the same way";
    }
}
