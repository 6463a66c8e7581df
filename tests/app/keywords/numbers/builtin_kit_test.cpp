/*
 * Checks how the built-in kit is read from JSON and how the verdict rules are put together from
 * its calibration. The shipped kit is read as it is, then copies of it are damaged one by one and
 * the exact text of each error is compared. The last test changes the inputs of
 * CurrentVerdictRules between two calls.
 */
#include "app/core/util/parse_functions.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// Gives the raw JSON and not the parsed kit, so that tests can alter single members before reading
// it.
ordered_json shippedKitJson()
{
    QFile file(QStringLiteral(":/quorvel/keywords/builtin_kit.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return ordered_json::parse(file.readAll().toStdString());
}

// A kit that reads without a fault gives "read", which matches none of the expected messages. Only
// FormatError is caught; any other exception escapes and fails the test.
std::string failureOf(const ordered_json &kit)
{
    try {
        readBuiltInKit(kit);
    } catch (const FormatError &error) {
        return error.what();
    }
    return "read";
}

TEST(BuiltInKit, TheShippedKitReadsWhole)
{
    const BuiltInKit kit = readShippedBuiltInKit();
    EXPECT_EQ(kit.calibration.volumeDepth, 10);
    EXPECT_EQ(kit.calibration.fullVolumeMass, 3'000'000);
    EXPECT_EQ(kit.calibration.visibilityFade, 1);
    QStringList names;
    for (const BuiltInDeclaration &declaration : kit.formula)
        names << declaration.name;
    // The order is compared as well. The fault cases below rely on it when they pick declarations
    // by index: 0 is volume, 2 is scale and 3 is share.
    EXPECT_EQ(names, (QStringList{"volume", "difficulty", "scale", "share", "log10", "clamp"}));
    // Every member of the calibration is in the shipped file (none falls to a default).
    EXPECT_EQ(shippedKitJson()["calibration"].size(), 18u);
}

TEST(BuiltInKit, EveryFaultNamesWhatIsWrong)
{
    const ordered_json good = shippedKitJson();
    // Each change works on a fresh copy of the good kit, so no case inherits the damage of
    // another.
    auto with = [&](const std::function<void(ordered_json &)> &change) {
        ordered_json kit = good;
        change(kit);
        return kit;
    };
    // Numbers are never converted from text, so "5" fails, and negative ones fail too. When
    // several things are missing, only the first is told: a formula with just scale lacks both
    // volume and difficulty, and the message names volume.
    const std::pair<ordered_json, std::string> cases[] = {
        {ordered_json::array(), "the kit is no object"},
        {with([](ordered_json &k) { k.erase("calibration"); }), "the calibration is no object"},
        {with([](ordered_json &k) { k["calibration"]["volumeCurve"] = "5"; }),
         "the calibration has no number volumeCurve"},
        {with([](ordered_json &k) { k["calibration"]["volumeDepth"] = "5"; }),
         "the calibration has no whole number volumeDepth"},
        {with([](ordered_json &k) { k["calibration"]["volumeDepth"] = 25.5; }),
         "the calibration has no whole number volumeDepth"},
        {with([](ordered_json &k) { k["calibration"]["difficultyDepth"] = -1; }),
         "the calibration has no whole number difficultyDepth"},
        {with([](ordered_json &k) { k["calibration"]["reachFar"] = -0.5; }), "the calibration has no number reachFar"},
        {with([](ordered_json &k) { k["calibration"].erase("visibilityFade"); }),
         "the calibration has no number visibilityFade"},
        // A calibration fault is told before a formula fault.
        {with([](ordered_json &k) {
             k["calibration"]["rankFade"] = nullptr;
             k["formula"] = ordered_json::array();
         }),
         "the calibration has no number rankFade"},
        {with([](ordered_json &k) { k["formula"] = ordered_json::array(); }),
         "the built-in formula has no declarations"},
        {with([](ordered_json &k) { k["formula"] = ordered_json::object(); }),
         "the built-in formula has no declarations"},
        {with([](ordered_json &k) { k["formula"][2]["code"] = "   \n "; }),
         "a declaration of the built-in formula is no name and code"},
        {with([](ordered_json &k) { k["formula"][2]["name"] = ""; }),
         "a declaration of the built-in formula is no name and code"},
        {with([](ordered_json &k) { k["formula"][2] = 3; }),
         "a declaration of the built-in formula is no name and code"},
        {with([](ordered_json &k) { k["formula"][3]["name"] = "scale"; }), "the built-in formula declares scale twice"},
        {with([](ordered_json &k) { k["formula"] = ordered_json::array({k["formula"][0]}); }),
         "the built-in formula has no difficulty"},
        {with([](ordered_json &k) { k["formula"] = ordered_json::array({k["formula"][2]}); }),
         "the built-in formula has no volume"},
    };
    for (const auto &[kit, message] : cases)
        EXPECT_EQ(failureOf(kit), message) << kit.dump().substr(0, 200);

    // What passes: a whole number written 25.0, a real of 0, a name of one space,
    // members nobody reads.
    const BuiltInKit kit = readBuiltInKit(with([](ordered_json &k) {
        // A real without a fraction counts as whole, so 25.0 passes as 25, while 25.5 is refused
        // above.
        k["calibration"]["volumeDepth"] = 25.0;
        k["calibration"]["rankFade"] = 0;
        k["calibration"]["later"] = "x";
        // A name fails only when it is empty, so one space passes. Code is judged more strictly:
        // blanks and line breaks alone are refused above.
        k["formula"][2]["name"] = " ";
        k["formula"][2]["note"] = true;
        k["extra"] = 1;
    }));
    EXPECT_EQ(kit.calibration.volumeDepth, 25);
    EXPECT_EQ(kit.calibration.rankFade, 0);
    EXPECT_EQ(kit.formula[2].name, " ");
    // Code is kept as written.
    EXPECT_EQ(kit.formula[4].code, QString::fromStdString(good["formula"][4]["code"].get<std::string>()));
}

TEST(CurrentVerdictRules, EachCallReadsTheBarsAnew)
{
    VerdictBars bars;
    FormulaCalibration calibration = readShippedBuiltInKit().calibration;
    // Both callbacks capture by reference, so each call sees the present values of the two locals.
    // They must therefore outlive `current`.
    CurrentVerdictRules current([&bars] { return bars; }, [&calibration] { return calibration; });
    EXPECT_EQ(current().lowDemand, 10);
    bars.lowDemand = 15;
    bars.hardDifficulty = 70;
    calibration.reachNear = 0.7;
    const VerdictRules rules = current();
    EXPECT_EQ(rules.lowDemand, 15);
    EXPECT_EQ(rules.hardDifficulty, 70);
    EXPECT_EQ(rules.calibration.reachNear, 0.7);
    // Compares the whole result with rules built directly from the same inputs, so a member left
    // over from the first call would show even if no line above names it.
    EXPECT_EQ(rules, verdictRulesOf(bars, calibration));
}

} // namespace
} // namespace quorvel
