/*
 * Runs the shipped formula in the script interpreter and checks that it gives the same volume and
 * difficulty as the app's own code. For each snapshot the app works out its numbers first; these
 * go to the script as JSON, and its two answers are compared with them exactly. The cases are
 * written by hand, taken from the calibration anchors or generated from seeds.
 */
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include "platform/dava/interpreter.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;
using test::cardOf;
using test::Snapshot;

// The shipped built-in formula loaded into an interpreter of its own.
class BuiltInFormulaScript
{
public:
    // The declarations are joined into one source text and evaluated once, so they can use each
    // other and every later call reuses them. The newline after each one keeps its last line from
    // running into the next declaration.
    explicit BuiltInFormulaScript(const BuiltInFormula &formula) : m_interpreter(QStringLiteral("/formula"))
    {
        QString text;
        for (const BuiltInDeclaration &declaration : formula)
            text += declaration.code + QLatin1Char('\n');
        m_interpreter.evaluate(QStringLiteral("/formula/builtin.ht"), text);
    }

    // Volume and difficulty of a row whose built-in numbers are `ours`.
    std::pair<ordered_json, ordered_json> numbersOf(const BuiltInNumbers &ours)
    {
        // The row holds nothing but "ours", so the formula has to manage with the app's numbers
        // and their traces.
        const ordered_json row{{"ours", builtInNumbersJson(ours)}};
        auto call = [&](const char *name) {
            return m_interpreter.toPlain(m_interpreter.call(QString::fromLatin1(name), {m_interpreter.fromJson(row)}));
        };
        return {call("volume"), call("difficulty")};
    }

private:
    dava::Interpreter m_interpreter;
};

// A missing number becomes JSON null, not 0, so "no difficulty" and "difficulty 0" stay different
// results in the comparison.
ordered_json orNull(const std::optional<int> &value)
{
    return value ? ordered_json(*value) : ordered_json();
}

// The kit's formula, run on the traces, gives the very numbers the app works
// out itself: on every branch of the rules, on the searches the calibration is
// tuned on and on seeded searches in each store.
TEST(BuiltInFormula, GivesExactlyTheBuiltInNumbers)
{
    const BuiltInKit kit = readShippedBuiltInKit();
    // The rules take their calibration from the same kit as the formula. With another calibration
    // the two sides could differ without any fault in the formula.
    const VerdictRules rules = verdictRulesOf(VerdictBars(), kit.calibration);
    BuiltInFormulaScript script(kit.formula);
    const QString phrase = "chess clock";
    std::vector<std::pair<std::string, Snapshot>> cases = {
        {"no leaders", {phrase, {}}},
        {"a repeated leader",
         {phrase, {cardOf("a", "Chess Clock", 900), cardOf("b", "Chess", 40), cardOf("a", "Chess Clock", 900)}}},
        {"a brand lead", {phrase, {cardOf("a", "Chess Clock Pro", 120'000), cardOf("b", "Clock for chess", 300)}}},
        {"a lead that is not brand",
         {phrase, {cardOf("a", "Best Chess Clock", 120'000), cardOf("b", "Chess clock free", 3'000)}}},
        {"apart apps only",
         {phrase,
          {cardOf("a", "Clock", 5'000, {}, {}, "chess timer"), cardOf("b", "Timer for chess and a clock", 80)}}},
        {"the own app only", {phrase, {cardOf("own", "Chess Clock", 20'000), cardOf("b", "Weather", 70)}}},
        {"Google Play without installs",
         {phrase, {cardOf("a", "Chess Clock", 0), cardOf("b", "Chess", 0)}, {}, EStore::googlePlay}},
        {"Google Play ranges",
         {phrase, {cardOf("a", "Chess Clock", 0, 100'000, 500'000), cardOf("b", "x", 0, 10)}, {}, EStore::googlePlay}},
        {"RuStore",
         {phrase, {cardOf("a", "Chess Clock", 0, 70'000), cardOf("b", "Шахматы", 0, 50)}, {}, EStore::ruStore}},
        {"market scale 0.3", {phrase, {cardOf("a", "Chess Clock", 5'000)}, {}, EStore::appStore, {}, 0.3}},
        {"median 0", {phrase, {cardOf("a", "Chess Clock", 0), cardOf("b", "Chess", 0)}}},
        {"a median beyond fullAt", {phrase, {cardOf("a", "Chess Clock", 900'000'000)}}},
    };
    // Index 5, counted from 0, is "the own app only". A case inserted above it shifts the index,
    // and the own id would then land on the wrong snapshot.
    cases[5].second.ownStoreId = "own";
    for (test::CalibrationAnchor &anchor : test::calibrationAnchors())
        cases.emplace_back(std::string("anchor: ") + anchor.what, std::move(anchor.snapshot));
    cases.emplace_back("anchor: the phrase inside a title",
                       Snapshot(phrase, test::oneAmongUnrelated("Pro Chess Clock Timer")));
    // Three stores with 2,000 searches each give 6,000 cases. The seed is 17 plus the number of
    // the store, so the stores differ while every run repeats the same searches.
    for (const EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        for (Snapshot &s : test::seededSnapshots(store, 2'000, 17u + unsigned(store)))
            cases.emplace_back("seeded in " + enumName(store).toStdString(), std::move(s));

    int withVolume = 0;
    int withDifficulty = 0;
    for (const auto &[what, snapshot] : cases) {
        const BuiltInNumbers ours = test::numbersOf(snapshot, rules);
        const auto [volume, difficulty] = script.numbersOf(ours);
        // An assertion and not an expectation: the first mismatch ends the test instead of
        // printing thousands of similar ones.
        ASSERT_EQ(volume, orNull(ours.volume)) << what << " " << snapshot.phrase.toStdString();
        ASSERT_EQ(difficulty, orNull(ours.difficulty)) << what << " " << snapshot.phrase.toStdString();
        withVolume += ours.volume.has_value();
        withDifficulty += ours.difficulty.has_value();
    }
    // The seeds reach both numbers often, and leave them out sometimes.
    EXPECT_GT(withVolume, 3'000);
    EXPECT_GT(withDifficulty, 3'000);
    // At least one case must lack a volume, so that the null side of the comparison is exercised
    // too.
    EXPECT_LT(withVolume, int(cases.size()));
}

} // namespace
} // namespace quorvel
