/*
 * Compares the text and JSON forms of action answers, each given as JSON and expected character
 * for character. The rows are parsed as ordered_json because the order of members decides the
 * order of lines and columns.
 */
#include "app/ai/console/console_render.h"

#include <gtest/gtest.h>

using namespace quorvel;
using nlohmann::ordered_json;

namespace {

struct RenderRow
{
    const char *answer;
    const char *text;
};

class ConsoleRenderTest : public testing::TestWithParam<RenderRow>
{};

} // namespace

TEST_P(ConsoleRenderTest, AnswersReadAsLinesAndTables)
{
    const RenderRow &row = GetParam();
    EXPECT_EQ(renderAnswer(ordered_json::parse(row.answer)), QString::fromUtf8(row.text));
}

// A list of objects becomes a table with the union of their members as columns. Null, a missing
// member and an empty list or object under a name show as a dash, but an empty string stays empty.
// A cell of 50 characters is cut to 41 and an ellipsis, 42 in all, and a line break in a cell
// becomes a space. A list that mixes objects with others is no table: under a name it is joined
// with commas, at the top each element gets its own line.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConsoleRenderTest,
    testing::Values(RenderRow{R"({"a": 1, "b": {"c": null}, "d": [], "e": ["x", "y"]})",
                              "a: 1\nb:\n  c: —\nd: —\ne: x, y"},
                    RenderRow{R"([{"a": 1}, {"b": 2}])", "a  b\n-  -\n1  —\n—  2"}, RenderRow{R"([])", ""},
                    RenderRow{R"({"t": [{"name": "01234567890123456789012345678901234567890123456789"}]})",
                              "t:\n  name\n  ------------------------------------------\n  "
                              "01234567890123456789012345678901234567890…"},
                    RenderRow{R"([{"x": [{"k": 1}], "y": {"z": "w"}, "l": ["a", 2]}])",
                              "x          y          l\n---------  ---------  ----\n[{\"k\":1}]  {\"z\":\"w\"}  a, 2"},
                    RenderRow{R"([{"n": "two\nlines", "m": ""}])", "n          m\n---------  -\ntwo lines"},
                    RenderRow{R"(["a", null, [1, 2], {"k": true}, 2.5])", "- a\n- —\n- 1, 2\n- {\"k\":true}\n- 2.5"},
                    RenderRow{R"({"o": {}, "n": 12, "f": false, "s": "é"})", "o: —\nn: 12\nf: false\ns: é"},
                    RenderRow{R"("plain")", "plain"},
                    RenderRow{R"({"rows": [{"a": "é", "b": 1}, [1]]})", "rows: {\"a\":\"é\",\"b\":1}, 1"},
                    RenderRow{R"({"nested": {"deeper": {"rows": [{"a": 1}]}}})",
                              "nested:\n  deeper:\n    rows:\n      a\n      -\n      1"}));

// --json: two spaces a level, members in the answer's order, non-ASCII as it is.
TEST(ConsoleRender, JsonFormKeepsOrderAndText)
{
    const ordered_json answer = ordered_json::parse(R"({"z": 1, "a": ["é"]})");
    EXPECT_EQ(answerJsonText(answer), QStringLiteral("{\n  \"z\": 1,\n  \"a\": [\n    \"é\"\n  ]\n}"));
}
