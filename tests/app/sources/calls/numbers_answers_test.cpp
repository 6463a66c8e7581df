/*
 * Checks the numbers that modules give for phrases: bringing raw values onto a 0 to 100 scale,
 * reading answers for one or several markets, and reading a formula's verdict. Scaling and reading
 * are tested apart, so the scaling tests build their raw numbers by hand. Fault tables pin the
 * path and problem of each rejected answer, and full reads then check order, rounding and empty
 * fields.
 */
#include "app/core/util/json_reader.h"
#include "app/sources/calls/numbers_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// Gives "path: problem" for an answer the reader rejects and an empty text for one it accepts.
// Other exceptions pass through and fail the test.
QString faultOf(const std::function<void(const json &)> &reader, const char *answer)
{
    try {
        reader(json::parse(answer));
        return {};
    } catch (const JsonReadError &error) {
        return error.path() + ": " + error.problem();
    }
}

TEST(NumbersAnswers, ScaledNumbersOnLinearLogAndDownwardScales)
{
    const NumberScale linear{0, 1000, false};
    const NumberScale logarithmic{10, 100000, true};
    const NumberScale downward{100, 0, false};
    struct Case
    {
        const NumberScale &scale;
        std::optional<double> raw;
        std::optional<int> scaled;
    };
    // The result is the position between the two ends, held within 0 to 100. On the logarithmic
    // scale 1000 lies two of four powers of ten above 10, hence 50. The downward scale runs from
    // 100 to 0, so 25 is three quarters of the way and gives 75. A value that is absent, not a
    // number or infinite gives none.
    const Case cases[] = {
        {linear, 250, 25},
        {linear, 2000, 100},
        {linear, -5, 0},
        {linear, 5, 1}, // 0.5 rounds away from zero
        {linear, 4.9, 0},
        {logarithmic, 1000, 50},
        {logarithmic, 0.5, 0}, // taken as 1, below the scale
        {downward, 100, 0},
        {downward, 0, 100},
        {downward, 25, 75},
        {linear, std::nullopt, std::nullopt},
        {linear, std::nan(""), std::nullopt},
        {linear, INFINITY, std::nullopt},
    };
    // -999 merely stands for an absent raw value in the failure message.
    for (const Case &c : cases)
        EXPECT_EQ(scaledNumber(c.scale, c.raw), c.scaled) << c.raw.value_or(-999);
}

TEST(NumbersAnswers, ScalingKeepsOnlyTheScalesTheModuleHas)
{
    // The answer lists "b" before "a" and the request below asks for "a" first, so the two orders
    // can be told apart.
    const PhraseNumbersMap answer{{"b", {250, 1000, "raw b"}}, {"a", {2000, std::nullopt, std::nullopt}}};
    NumbersSection volumeOnly;
    volumeOnly.volume = NumberScale{0, 1000, false};
    const auto scaled = scaleModuleNumbers({"a", "missing", "b"}, answer, volumeOnly);
    ASSERT_EQ(scaled.size(), 2u) << "phrases without an entry are left out";
    EXPECT_EQ(scaled[0].first, "a") << "in the asked order";
    // The scaled volume is held at 100 while the raw 2000 is kept as it came.
    EXPECT_EQ(scaled[0].second, (ScaledPhraseNumbers{100, std::nullopt, 2000, std::nullopt, std::nullopt}));
    EXPECT_EQ(scaled[1].second, (ScaledPhraseNumbers{25, std::nullopt, 250, std::nullopt, "raw b"}))
        << "no difficulty scale: no difficulty and no raw difficulty";
}

TEST(NumbersAnswers, NumbersReadersNameEachFault)
{
    auto one = [](const json &answer) { readNumbersAnswer(answer); };
    // Two markets are asked for, so an answer must have an entry for both and for no other.
    auto many = [](const json &answer) { readMarketsNumbersAnswer(answer, {"us", "de"}); };
    struct Case
    {
        std::function<void(const json &)> reader;
        const char *answer;
        QString fault;
    };
    // An error inside one market is a valid entry, not a read fault, so one limited market does
    // not spoil the rest of the answer.
    const Case cases[] = {
        {one, R"({"numbers": {"a": {"volume": 1, "difficulty": 2.5, "raw": 7}}})", ""},
        {one, R"({})", "numbers: missing"},
        {one, R"({"numbers": []})", "numbers: not an object"},
        {one, R"({"numbers": {"a": 3}})", "numbers.a: not an object"},
        {one, R"({"numbers": {"a": {"volume": "many"}}})", "numbers.a.volume: not a number"},
        {many, R"({"markets": {"de": {"error": {"kind": "limited", "message": "x"}}, "us": {"numbers": {}}}})", ""},
        {many, R"({"markets": {"us": {"numbers": {}}, "de": {"numbers": {}}, "fr": {"numbers": {}}}})",
         "markets.fr: not asked"},
        {many, R"({"markets": {"us": {"numbers": {}}}})", "markets.de: missing"},
        {many, R"({"markets": {"us": {"numbers": {}}, "de": []}})", "markets.de: not an object"},
        {many, R"({"numbers": {}})", "markets: missing"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(faultOf(c.reader, c.answer), c.fault) << c.answer;

    // An empty entry still counts: "a" has no numbers but is one of the two phrases read.
    const auto read = readNumbersAnswer(json::parse(R"({"numbers": {"b": {"volume": 1, "raw": 7}, "a": {}}})"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], (std::pair<QString, RawPhraseNumbers>{"b", {1, std::nullopt, "7"}}))
        << "a number raw is its text";
    const auto markets = readMarketsNumbersAnswer(
        json::parse(R"({"markets": {"de": {"error": {"kind": "limited", "message": "x"}}, "us": {"numbers": {}}}})"),
        {"us", "de"});
    ASSERT_EQ(markets.size(), 2u);
    EXPECT_EQ(markets[0].first, "us") << "in the asked order";
    // Must stop the test here, since std::get below throws when the entry holds numbers instead of
    // an error.
    ASSERT_TRUE(std::holds_alternative<AnswerError>(markets[1].second));
    EXPECT_EQ(std::get<AnswerError>(markets[1].second).kind, StoreFailure::limited);
}

TEST(NumbersAnswers, FormulaAnswers)
{
    auto formula = [](const json &answer) { readFormulaAnswer(answer); };
    struct Case
    {
        const char *answer;
        QString fault;
    };
    // Every field may be left out. The range is checked before rounding, so 100.4 is refused
    // although it would round to 100.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"volume": 100.4})", "volume: 0 to 100"},
        {R"({"difficulty": -0.1})", "difficulty: 0 to 100"},
        {R"({"volume": "high"})", "volume: not a number"},
        {R"({"verdict": "unclear"})", "verdict: no verdict \u201cunclear\u201d"},
        {R"({"verdict": 3})", "verdict: not a text"},
        {R"({"reach": "close"})", "reach: \u201cnear\u201d, \u201cstretch\u201d or \u201cfar\u201d"},
        {R"({"why": ["a"]})", "why: not a text"},
        // Texts are read before numbers, and the names looked up last.
        {R"({"verdict": "nope", "volume": 200})", "volume: 0 to 100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(faultOf(formula, c.answer), c.fault) << c.answer;

    // 12.5 becomes 13 and 99.6 becomes 100.
    EXPECT_EQ(readFormulaAnswer(json::parse(
                  R"({"verdict": "push", "reach": "stretch", "volume": 99.6, "difficulty": 12.5, "why": "w"})")),
              (ModuleFormulaAnswer{13, EReach::stretch, EStance::push, 100, "w"}))
        << "whole numbers, halves away from zero";
    EXPECT_EQ(readFormulaAnswer(json::object()), ModuleFormulaAnswer{});
}

} // namespace
