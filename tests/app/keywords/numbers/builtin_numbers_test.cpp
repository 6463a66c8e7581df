#include "app/keywords/numbers/ranking_place.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

using test::cardOf;
using test::numbersOf;
using test::Snapshot;
using test::tenOf;

// An app's place is the first of its id, found whole: not an id of another length, nor one
// that shares the sought id's last digit or all but one of its units.
TEST(RankingPlace, FindsTheFirstPlaceOfTheWholeId)
{
    const QStringList ranking = {"284882215",  "1094591345", "284882219", "384882215", "",
                                 "2848822150", "284882215",  "389801252", "389801252"};
    struct Case
    {
        QString id;
        qsizetype place;
    };
    const Case cases[] = {
        {"284882215", 0}, {"1094591345", 1}, {"284882219", 2},  {"384882215", 3},  {"", 4},           {"2848822150", 5},
        {"389801252", 7}, {"28488221", -1},  {"284882210", -1}, {"184882215", -1}, {"28488 215", -1}, {"x", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(placeInRanking(ranking, c.id), c.place) << c.id.toStdString();
        // A copy shares the ranking's buffer and is found at the same place.
        if (c.place >= 0)
            EXPECT_EQ(placeInRanking(ranking, ranking.at(c.place)), c.place) << c.id.toStdString();
    }
    EXPECT_EQ(placeInRanking(QStringList(), "284882215"), -1);
    EXPECT_EQ(placeInRanking({"a", "b"}, QString()), -1);
    EXPECT_EQ(placeInRanking({"a", QString()}, QStringLiteral("")), 1) << "an empty id is the null one";
}

// Ids are the same exactly when QString's equality says so, shared buffer or not.
TEST(RankingPlace, IdsAreTheSameWhenEqual)
{
    const QStringList ids = {"284882215", "284882219", "184882215", "2848822150", "28488221", "", QString(), "x"};
    for (const QString &a : ids)
        for (const QString &b : ids) {
            const QString copyOfB = QString(b.constData(), b.size());
            EXPECT_EQ(sameStoreId(a, b), a == b) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(sameStoreId(a, copyOfB), a == b) << a.toStdString() << " / " << b.toStdString();
        }
}

TEST(BuiltInNumbers, TheShippedCalibrationMeetsEveryAnchor)
{
    const VerdictRules rules = test::shippedRules();
    for (const test::CalibrationAnchor &c : test::calibrationAnchors()) {
        const BuiltInNumbers numbers = numbersOf(c.snapshot, rules);
        const std::optional<int> value = c.volume ? numbers.volume : numbers.difficulty;
        ASSERT_TRUE(value) << c.what;
        EXPECT_GE(*value, c.low) << c.what;
        EXPECT_LE(*value, c.high) << c.what;
    }
    // The phrase inside a title, not at its start, counts at least 10 less.
    const QString phrase = "chess clock";
    const int exact = *numbersOf({phrase, test::oneAmongUnrelated("Chess Clock")}, rules).volume;
    const int inside = *numbersOf({phrase, test::oneAmongUnrelated("Pro Chess Clock Timer")}, rules).volume;
    EXPECT_LE(inside, exact - 10);

    const FormulaCalibration &c = rules.calibration;
    EXPECT_GT(c.reachNear, c.reachFar);
    EXPECT_GT(c.reachFar, 0);
    EXPECT_GE(std::min(c.volumeDepth, c.playVolumeDepth), c.difficultyDepth);
    EXPECT_GE(c.difficultyDepth, 1);
    EXPECT_GE(c.fullSpread, 1);
}

TEST(BuiltInNumbers, MoreRatingsOrInstallsNeverLowerTheDifficulty)
{
    const VerdictRules rules = test::shippedRules();
    for (const EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore}) {
        for (Snapshot s : test::seededSnapshots(store, 300, 7u + unsigned(store))) {
            const std::optional<int> before = numbersOf(s, rules).difficulty;
            // Three times the audience on every card that has one; what is unknown stays so.
            auto more = [](auto &count) {
                if (count > 0)
                    count *= 3;
            };
            for (AppCard &card : s.leaders) {
                more(card.ratings);
                if (card.installs)
                    more(*card.installs);
                if (card.installsBelow)
                    more(*card.installsBelow);
            }
            const std::optional<int> after = numbersOf(s, rules).difficulty;
            if (before && after) {
                EXPECT_GE(*after, *before) << s.phrase.toStdString();
            }
            // Adding sizes never takes a difficulty away.
            EXPECT_FALSE(before && !after);
        }
    }
}

TEST(BuiltInNumbers, TheEdgesOfTheRules)
{
    const VerdictRules rules = test::shippedRules();
    const QString phrase = "chess clock";

    // Nothing to look at: the empty numbers.
    EXPECT_EQ(numbersOf({phrase, {}}, rules), BuiltInNumbers());
    VerdictRules shallow = rules;
    shallow.calibration.volumeDepth = 0;
    EXPECT_EQ(numbersOf({phrase, tenOf("Chess Clock", 10, EStore::appStore)}, shallow), BuiltInNumbers());

    // A leader listed twice counts once, at its first place.
    const BuiltInNumbers twice = numbersOf(
        {phrase, {cardOf("a", "Chess Clock", 1000), cardOf("b", "x", 10), cardOf("a", "Chess Clock", 1000)}}, rules);
    EXPECT_EQ(twice.volumeTrace->looked, 2);
    EXPECT_EQ(twice.volumeTrace->wholeMass, 1000);

    // Only the own app names the phrase: counted, but nothing is left without it.
    Snapshot own{phrase, {cardOf("own", "Chess Clock", 50'000), cardOf("b", "Weather", 10)}};
    own.ownStoreId = "own";
    const BuiltInNumbers ownOnly = numbersOf(own, rules);
    EXPECT_GT(*ownOnly.volume, 0);
    EXPECT_EQ(ownOnly.volumeWithoutOwn, 0);

    // Google Play cards without installs: no volume, the targeting still counted.
    const BuiltInNumbers noInstalls = numbersOf(
        {phrase, {cardOf("a", "Chess Clock", 0), cardOf("b", "Chess clock pro", 0)}, {}, EStore::googlePlay}, rules);
    EXPECT_FALSE(noInstalls.volume || noInstalls.volumeWithoutOwn || noInstalls.volumeTrace);
    EXPECT_FALSE(noInstalls.difficulty || noInstalls.topMedian || noInstalls.difficultyTrace);
    EXPECT_EQ(noInstalls.targetingApps, 2);

    // A single strong lead that is not brand counts by its share; as brand, fully.
    const BuiltInNumbers notBrand = numbersOf({phrase, {cardOf("a", "Pro Chess Clock", 100'000)}}, rules);
    const BuiltInNumbers brand = numbersOf({phrase, {cardOf("a", "Chess Clock Pro", 100'000)}}, rules);
    EXPECT_DOUBLE_EQ(notBrand.volumeTrace->leadCounted, 1 / rules.calibration.fullSpread);
    EXPECT_FALSE(notBrand.volumeTrace->leadIsBrand);
    EXPECT_TRUE(brand.volumeTrace->leadIsBrand);
    EXPECT_EQ(brand.volumeTrace->leadCounted, 1);
    EXPECT_NEAR(*notBrand.volume, *brand.volume / rules.calibration.fullSpread, 1.0);

    // A median of 0 is no difficulty in the App Store; one at the top is full.
    EXPECT_EQ(numbersOf({phrase, tenOf("x", 0, EStore::appStore)}, rules).difficulty, 0);
    EXPECT_EQ(numbersOf({phrase, tenOf("x", 10'000'000, EStore::appStore)}, rules).difficulty, 100);
    // A market a third of the reference one: the same tops weigh three times.
    Snapshot small{phrase, tenOf("x", 1'000, EStore::appStore)};
    small.marketScale = 1.0 / 3;
    EXPECT_EQ(numbersOf(small, rules).difficulty, difficultyFromSize(3'000, 0, std::pow(10.0, 6.5) - 1));
    EXPECT_EQ(numbersOf(small, rules).difficultyTrace->marketScale, 1.0 / 3);
}

TEST(BuiltInNumbers, AudienceSizesAndMedians)
{
    struct Case
    {
        AppCard card;
        EStore store;
        std::optional<double> size;
    };
    const Case cases[] = {
        {cardOf("a", "", 1200), EStore::appStore, 1200},
        {cardOf("a", "", -3), EStore::appStore, 0},
        {cardOf("a", "", 0, 100'000, 500'000), EStore::googlePlay, std::sqrt(5e10)},
        {cardOf("a", "", 0, 100'000), EStore::googlePlay, 100'000},
        {cardOf("a", "", 0, std::nullopt, 1'000), EStore::googlePlay, std::sqrt(1'000.0)},
        {cardOf("a", "", 0, 5'000, 1'000), EStore::ruStore, 5'000},
        {cardOf("a", "", 0, 700, 0), EStore::ruStore, 700},
        {cardOf("a", "", 0, -1), EStore::googlePlay, std::nullopt},
        {cardOf("a", "", 50), EStore::googlePlay, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(appAudienceSize(c.card, c.store), c.size) << c.card.installs.value_or(-9);
    EXPECT_NEAR(*appAudienceSize(cardOf("a", "", 0, 100'000, 500'000), EStore::googlePlay), 223'607, 1);
    EXPECT_EQ(medianOf({}), 0);
    EXPECT_EQ(medianOf({5, 1, 3}), 3);
    EXPECT_EQ(medianOf({4, 1, 3, 10}), 3.5);
}

} // namespace
} // namespace quorvel
