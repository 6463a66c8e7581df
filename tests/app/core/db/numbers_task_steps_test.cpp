/*
 * Drives NumbersTaskRun with a store on a real database file and a wait that only records its
 * length, so long back-offs pass at once. Rate limits are checked through the waits asked for and
 * the texts shown, gathered results through the store's rows and signals.
 */
#include "app/core/db/numbers_task_steps.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

FormulaResult result(const QString &phrase)
{
    return FormulaResult{"mod", "1", "app",        "us",         phrase,       "2024-05-01",
                         1,     2,   std::nullopt, std::nullopt, std::nullopt, QDateTime::fromSecsSinceEpoch(1)};
}

// Members are built in this order and destroyed in reverse: run needs store, store needs db, and
// db's file lies in home, so the order must stay.
struct Fixture
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    NumbersStore store{db};
    QStringList shown;
    std::vector<std::chrono::seconds> waits;
    bool stopDuringWait = false;
    NumbersTaskRun run{store, [this](const QString &text) { shown << text; },
                       [this](std::chrono::seconds wait) -> QCoro::Task<bool> {
                           waits.push_back(wait);
                           co_return !stopDuringWait;
                       }};
};

} // namespace

TEST(NumbersTaskRun, RateLimitsWaitOutTheBackOffListThenGiveUp)
{
    Fixture f;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(await(f.run.answerRateLimit(SourceError(StoreFailure::limited, "slow"))));
    // The twelfth limit finds the list used up and answers false, with no further wait or text.
    EXPECT_FALSE(await(f.run.answerRateLimit(SourceError(StoreFailure::limited, "slow"))));
    ASSERT_EQ(f.waits.size(), 11u);
    EXPECT_EQ(f.waits[0], 60s);
    EXPECT_EQ(f.waits[1], 180s);
    EXPECT_EQ(f.waits[10], 2400s);
    EXPECT_EQ(f.shown.size(), 11);
}

TEST(NumbersTaskRun, TheSourcesOwnWaitWinsAndAStopEndsTheRetry)
{
    Fixture f;
    EXPECT_TRUE(await(f.run.answerRateLimit(SourceError(StoreFailure::limited, "m", 30s))));
    EXPECT_EQ(f.waits.back(), 30s);
    EXPECT_EQ(f.run.waitCount(), 1);
    f.stopDuringWait = true;
    EXPECT_FALSE(await(f.run.answerRateLimit(SourceError(StoreFailure::limited, "m"))));
    // 180s is the second entry of the list: the source's 30s replaced the first entry and still
    // used it up.
    EXPECT_EQ(f.waits.back(), 180s);
}

TEST(NumbersTaskRun, GatheredResultsAreClearedOnlyOnceStored)
{
    Fixture f;
    int signals_ = 0;
    QObject::connect(&f.store, &NumbersStore::numbersChanged, [&] { ++signals_; });
    await(f.run.saveGatheredResults());
    QCoreApplication::processEvents();
    // Saving an empty list must not announce a change.
    EXPECT_EQ(signals_, 0);
    f.run.gather(result("a"));
    f.run.gather(result("b"));
    await(f.run.saveGatheredResults());
    EXPECT_TRUE(f.run.gathered().empty());
    // Two results stored by one save give one signal.
    ASSERT_TRUE(spinUntil([&] { return signals_ == 1; }));
    EXPECT_EQ(await(f.store.formulaResultsOf("mod", "1", "app")).size(), 2u);

    // A failing write keeps the list.
    f.run.gather(result("c"));
    await(f.db.closeDatabase());
    // Clearing the list before the write succeeded would lose the result here.
    EXPECT_THROW(await(f.run.saveGatheredResults()), DatabaseError);
    EXPECT_EQ(f.run.gathered().size(), 1u);
}
