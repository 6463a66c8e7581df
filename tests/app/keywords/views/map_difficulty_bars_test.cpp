// The difficulty bar of each market on the keyword map: the hard bar where the app's own
// audience is not known or too small, else the difficulty of the leaders' size at which the
// app still counts as near them, on the market's store scale and the market's own size.
#include "app/keywords/views/map_difficulty_bars.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

VerdictRules rulesWithCalibration()
{
    VerdictRules rules;
    rules.hardDifficulty = 60;
    rules.calibration.reachNear = 0.5; // near while the app has half the leaders' audience
    rules.calibration.difficultyLogTop = 6.5; // App Store: 10^6.5 ratings are difficulty 100
    rules.calibration.playDifficultyLogBase = 3; // Google Play: 10^3 installs are difficulty 0
    rules.calibration.playDifficultyLogRange = 4.5;
    return rules;
}

} // namespace

TEST(MapDifficultyBars, EachMarketByTheAppsOwnAudienceNeverBelowTheHardBar)
{
    KeywordTable table;
    table.ownSizes = {{"us", 100'000}, {"gb", 100'000}, {"de", 1'000}, {"gp-us", 1'000'000}};
    table.marketScales = {{"us", 1.0}, {"gb", 0.1}};
    struct Case
    {
        const char *market;
        int bar;
        const char *why;
    };
    // Worked out by hand: size = (own + 1) / 0.5 - 1, then the store's log scale.
    const Case cases[] = {
        {"us", 82, "100k ratings: leaders of 200k are near, log10(200002) / 6.5"},
        {"gb", 97, "a market a tenth of the us: the same ratings weigh ten times more"},
        {"de", 60, "1k ratings reach difficulty 51, under the hard bar"},
        {"fr", 60, "the app was not found in the market"},
        {"gp-us", 73, "Google Play installs from 10^3 to 10^7.5"},
    };
    const VerdictRules rules = rulesWithCalibration();
    for (const Case &c : cases)
        EXPECT_EQ(marketDifficultyBar(table, QString::fromLatin1(c.market), rules), c.bar) << c.why;

    // Rules without a calibration know no reach: the hard bar everywhere.
    VerdictRules bare;
    bare.hardDifficulty = 55;
    EXPECT_EQ(marketDifficultyBar(table, QStringLiteral("us"), bare), 55);
}
