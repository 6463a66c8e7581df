/*
 * Checks the per-source summary of stored phrase numbers, written through the store and read back
 * from the same database: how many different phrases a source has and its newest day.
 */
#include "app/core/db/keyword_stores.h"
#include "app/keywords/numbers/number_tallies.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

PhraseNumber numberOf(const QString &source, const QString &market, const QString &phrase, const QString &day)
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = market;
    number.phrase = phrase;
    number.day = day;
    number.volume = 5;
    number.readAt = QDateTime::fromSecsSinceEpoch(1);
    return number;
}

} // namespace

TEST(NumberSourceTallies, CountEachPhraseOnceAndKeepTheNewestDay)
{
    ScopedHome home;
    LocalDatabase database(home.filePath(QStringLiteral("db.sqlite")));
    NumbersStore numbers(database);
    EXPECT_TRUE(awaitTask(readNumberTallies(database)).empty());
    // A phrase in two markets and on two days counts once.
    awaitTask(numbers.savePhraseNumbers(
        {numberOf("mint", "us", "run", "2026-03-01"), numberOf("mint", "de", "run", "2026-03-09"),
         numberOf("mint", "us", "walk", "2026-02-11"), numberOf("sage", "us", "swim", "2025-12-31")}));
    // mint has three rows but two phrases, run and walk, so it counts 2, and its newest day comes
    // from the German row of run. The vectors are compared in order, so mint has to come before
    // sage.
    const std::vector<SourceTally> tallies = awaitTask(readNumberTallies(database));
    EXPECT_EQ(tallies, (std::vector<SourceTally>{{"mint", 2, "2026-03-09"}, {"sage", 1, "2025-12-31"}}));
}
