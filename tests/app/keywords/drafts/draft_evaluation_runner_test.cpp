// The runner that weighs drafts off the GUI thread: one job at a time, only the newest
// waiting job runs, only the newest job's result is announced.

#include "app/keywords/drafts/draft_evaluation_runner.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

// Jobs that note their name once run and give an evaluation recommending it; a job made
// held waits on its thread until released.
struct Jobs
{
    DraftEvaluationRunner::Job make(const QString &name, bool held = false)
    {
        return [this, name, held]() -> std::optional<DraftEvaluation> {
            if (held)
                gate.acquire();
            {
                QMutexLocker lock(&mutex);
                ran << name;
            }
            DraftEvaluation evaluation;
            evaluation.recommendedId = name;
            return evaluation;
        };
    }
    QStringList ranSoFar()
    {
        QMutexLocker lock(&mutex);
        return ran;
    }

    QSemaphore gate;
    QMutex mutex;
    QStringList ran;
};

QStringList recommendedOf(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &call : spy) {
        const auto evaluation = call.at(0).value<std::optional<DraftEvaluation>>();
        names << (evaluation ? evaluation->recommendedId.value_or(QString()) : QStringLiteral("none"));
    }
    return names;
}

TEST(DraftEvaluationRunner, JobsGivenWhileOneRunsWaitAndOnlyTheNewestRunsAndIsAnnounced)
{
    Jobs jobs;
    DraftEvaluationRunner runner;
    QSignalSpy evaluated(&runner, &DraftEvaluationRunner::evaluated);
    QSignalSpy settled(&runner, &DraftEvaluationRunner::settled);
    EXPECT_FALSE(runner.isBusy());

    runner.run(jobs.make(QStringLiteral("first"), true));
    for (const char *name : {"second", "third", "fourth"})
        runner.run(jobs.make(QString::fromLatin1(name)));
    EXPECT_TRUE(runner.isBusy());
    jobs.gate.release();
    ASSERT_TRUE(settled.wait(10'000));

    EXPECT_EQ(jobs.ranSoFar(), (QStringList{QStringLiteral("first"), QStringLiteral("fourth")}));
    // The first's result was overtaken: it never lands.
    EXPECT_EQ(recommendedOf(evaluated), QStringList{QStringLiteral("fourth")});
    EXPECT_EQ(settled.size(), 1);
    EXPECT_FALSE(runner.isBusy());

    // Idle again: the next job runs at once and is announced.
    runner.run(jobs.make(QStringLiteral("fifth")));
    ASSERT_TRUE(settled.wait(10'000));
    EXPECT_EQ(recommendedOf(evaluated), (QStringList{QStringLiteral("fourth"), QStringLiteral("fifth")}));
}

TEST(DraftEvaluationRunner, ACancelledRunAndItsWaitingJobAnnounceNothing)
{
    Jobs jobs;
    DraftEvaluationRunner runner;
    QSignalSpy evaluated(&runner, &DraftEvaluationRunner::evaluated);
    QSignalSpy settled(&runner, &DraftEvaluationRunner::settled);

    runner.run(jobs.make(QStringLiteral("cancelled"), true));
    runner.run(jobs.make(QStringLiteral("dropped")));
    runner.cancel();
    // Nothing is to come any more: settled at once.
    EXPECT_FALSE(runner.isBusy());
    EXPECT_EQ(settled.size(), 1);
    runner.cancel();
    EXPECT_EQ(settled.size(), 1);

    // A job given after the cancel runs once the cancelled one ended; only its result lands.
    runner.run(jobs.make(QStringLiteral("after")));
    EXPECT_TRUE(runner.isBusy());
    jobs.gate.release();
    ASSERT_TRUE(settled.wait(10'000));
    EXPECT_EQ(jobs.ranSoFar(), (QStringList{QStringLiteral("cancelled"), QStringLiteral("after")}));
    EXPECT_EQ(recommendedOf(evaluated), QStringList{QStringLiteral("after")});
}

TEST(DraftEvaluationRunner, AHeldRunnerStartsNoJobUntilEveryHoldIsReleased)
{
    Jobs jobs;
    DraftEvaluationRunner runner;
    QSignalSpy evaluated(&runner, &DraftEvaluationRunner::evaluated);
    QSignalSpy settled(&runner, &DraftEvaluationRunner::settled);
    runner.hold();
    runner.hold();
    runner.run(jobs.make(QStringLiteral("overtaken")));
    runner.run(jobs.make(QStringLiteral("newest")));
    EXPECT_TRUE(runner.isBusy()) << "its result is still to come";
    runner.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(jobs.ranSoFar().isEmpty()) << "one hold is left";
    EXPECT_TRUE(settled.isEmpty());

    runner.release();
    ASSERT_TRUE(settled.wait(10'000));
    EXPECT_EQ(jobs.ranSoFar(), QStringList{QStringLiteral("newest")});
    EXPECT_EQ(recommendedOf(evaluated), QStringList{QStringLiteral("newest")});

    // A hold taken while a job runs lets it run on; the job given after it waits.
    runner.run(jobs.make(QStringLiteral("running"), true));
    runner.hold();
    runner.run(jobs.make(QStringLiteral("waiting")));
    jobs.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs.ranSoFar().contains(QStringLiteral("running")); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(jobs.ranSoFar().contains(QStringLiteral("waiting")));
    EXPECT_TRUE(runner.isBusy());
    runner.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.isBusy(); }));
    EXPECT_EQ(recommendedOf(evaluated), (QStringList{QStringLiteral("newest"), QStringLiteral("waiting")}));
}

TEST(DraftEvaluationRunner, ARunnerDestroyedWhileItsJobRunsLetsTheJobEndUnheard)
{
    Jobs jobs;
    auto runner = std::make_unique<DraftEvaluationRunner>();
    runner->run(jobs.make(QStringLiteral("orphan"), true));
    runner.reset();
    jobs.gate.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(jobs.ranSoFar(), QStringList{QStringLiteral("orphan")});
}

} // namespace
} // namespace quorvel
