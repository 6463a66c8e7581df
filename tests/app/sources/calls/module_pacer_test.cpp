/*
 * Checks how the pacer spaces requests, stretches its pauses after refusals and gives up a wait
 * when stopped. Most tests use a fixture that installs a hand-moved clock, so slot times can be
 * compared exactly and no real time has to pass. A call is started with ask, the clock is moved,
 * and the event loop is run so that waiting coroutines can note their slot. The last test uses the
 * real timer instead.
 */
#include "app/sources/calls/module_pacer.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/wait_clock.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;
using std::chrono::microseconds;
using namespace std::chrono_literals;

namespace {

class Pacing : public ::testing::Test
{
protected:
    // The clock is shared by the whole process, so the previous one is kept and put back in
    // TearDown. Otherwise later tests would wait on a clock that nobody moves.
    void SetUp() override { m_previous = setWaitClock(m_clock); }
    void TearDown() override { setWaitClock(m_previous); }

    // Starts a paced call that records when (on the manual clock) it got its slot.
    void ask(ModulePacer &pacer, std::optional<DataKind> kind, std::vector<qint64> &startedAt,
             StopSignalPtr stop = nullptr, bool *stopped = nullptr)
    {
        // The lambda takes everything as parameters and captures nothing: captures would die with
        // the temporary lambda while the coroutine is still suspended. Parameters live in the
        // coroutine's frame, but those passed by reference or pointer must outlive the wait.
        [](ModulePacer &pacer, std::optional<DataKind> kind, std::vector<qint64> &startedAt, StopSignalPtr stop,
           bool *stopped, ManualWaitClock &clock) -> QCoro::Task<void> {
            try {
                co_await pacer.waitForSlot(kind, stop);
                startedAt.push_back(clock.nowMicros());
            } catch (const SourceStopped &) {
                if (stopped)
                    *stopped = true;
            }
        }(pacer, kind, startedAt, std::move(stop), stopped, *m_clock);
    }

    // The event loop runs twice so that work queued by the first pass gets its turn too. A call
    // notes the clock when it resumes, so one left over until the next step would record too late
    // a time.
    void advanceTo(qint64 micros)
    {
        m_clock->set(micros);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<ManualWaitClock> m_clock = std::make_shared<ManualWaitClock>(1'000'000'000);
    std::shared_ptr<WaitClock> m_previous;
};

TEST_F(Pacing, TheWaitBeforeTheNextRequest)
{
    ModulePacer pacer(ModulePauses{microseconds(2'000'000), {{DataKind::cards, microseconds(500'000)}}});
    EXPECT_EQ(pacer.timeUntilNextRequest(DataKind::results), 0us);
    std::vector<qint64> started;
    ask(pacer, DataKind::results, started);
    EXPECT_EQ(pacer.timeUntilNextRequest(DataKind::results), 2s);
    EXPECT_EQ(pacer.timeUntilNextRequest(std::nullopt), 2s);
    // Cards keep their own schedule.
    EXPECT_EQ(pacer.timeUntilNextRequest(DataKind::cards), 0us);
    ask(pacer, DataKind::cards, started);
    EXPECT_EQ(pacer.timeUntilNextRequest(DataKind::cards), 500ms);
    // 1.5 s into the 2 s pause leaves 500 ms for results, while the 500 ms pause for cards ended a
    // second ago.
    advanceTo(m_clock->nowMicros() + 1'500'000);
    EXPECT_EQ(pacer.timeUntilNextRequest(DataKind::results), 500ms);
    // A time already past gives zero.
    EXPECT_EQ(pacer.timeUntilNextRequest(DataKind::cards), 0us);
}

// Results and hints have no pause of their own and share one queue, so three calls get their slots
// at 0, 2 and 4 s. The two cards calls run beside them at 0 and 0.5 s.
TEST_F(Pacing, CallsQueueOnePauseApartInAskingOrder)
{
    ModulePauses pauses{microseconds(2'000'000), {{DataKind::cards, microseconds(500'000)}}};
    ModulePacer pacer(pauses);
    const qint64 t0 = m_clock->nowMicros();
    std::vector<qint64> common, cards;
    ask(pacer, DataKind::results, common);
    ask(pacer, DataKind::hints, common);
    ask(pacer, DataKind::results, common);
    ask(pacer, DataKind::cards, cards);
    ask(pacer, DataKind::cards, cards);
    EXPECT_TRUE(test::spinUntil([&] { return common.size() == 1 && cards.size() == 1; }, 1s));
    // Steps of 250 ms divide both pauses evenly, so the clock stops exactly on each slot and the
    // recorded times can be compared for equality.
    for (qint64 step = 0; step <= 4'000'000; step += 250'000)
        advanceTo(t0 + step);
    ASSERT_TRUE(test::spinUntil([&] { return common.size() == 3 && cards.size() == 2; }, 1s));
    EXPECT_EQ(common, (std::vector<qint64>{t0, t0 + 2'000'000, t0 + 4'000'000}));
    EXPECT_EQ(cards, (std::vector<qint64>{t0, t0 + 500'000}));
}

TEST_F(Pacing, SlowDownStretchesRecoveryShrinks)
{
    ModulePacer pacer(ModulePauses{microseconds(1'000'000), {}});
    pacer.slowDown();
    EXPECT_DOUBLE_EQ(pacer.factor(), 1.4);
    EXPECT_EQ(pacer.scaledPause(microseconds(1'000'000)), microseconds(1'400'000));
    // Within the cool-off a second refusal slows no further.
    m_clock->advance(microseconds(14'999'999));
    pacer.slowDown();
    EXPECT_DOUBLE_EQ(pacer.factor(), 1.4);
    // Each pass waits out the 15 s cool-off and multiplies by 1.4. The fourth pass gives about
    // 5.38, the fifth would give 7.53 and is held at 6.0.
    for (int i = 0; i < 10; ++i) {
        m_clock->advance(15s);
        pacer.slowDown();
    }
    EXPECT_DOUBLE_EQ(pacer.factor(), 6.0);
    // It takes 100 calls of speedUp to undo one step, so 99 leave the factor unchanged.
    for (int i = 0; i < 99; ++i)
        pacer.speedUp();
    EXPECT_DOUBLE_EQ(pacer.factor(), 6.0);
    pacer.speedUp();
    EXPECT_DOUBLE_EQ(pacer.factor(), 6.0 / 1.4);
    // Twenty more rounds are far more than needed: the fifth would go below 1.0, where the factor
    // is held.
    for (int i = 0; i < 100 * 20; ++i)
        pacer.speedUp();
    EXPECT_DOUBLE_EQ(pacer.factor(), 1.0);
}

TEST_F(Pacing, StopEndsTheWait)
{
    ModulePacer pacer(ModulePauses{microseconds(10'000'000), {}});
    std::vector<qint64> started;
    bool stopped = false;
    auto stop = StopSignal::create();
    ask(pacer, std::nullopt, started);
    ask(pacer, std::nullopt, started, stop, &stopped);
    ASSERT_TRUE(test::spinUntil([&] { return started.size() == 1; }, 1s));
    stop->fire();
    ASSERT_TRUE(test::spinUntil([&] { return stopped; }, 1s));
    // The clock has not moved, so the wait ended through the signal, and it must not stay
    // registered with the clock.
    EXPECT_EQ(m_clock->pendingWaits(), 0u);
    EXPECT_EQ(started.size(), 1u);
}

TEST(SystemWaitClock, WaitsOnTheRealTimer)
{
    SystemWaitClock clock;
    const qint64 before = clock.nowMicros();
    bool reached = false, done = false;
    [](SystemWaitClock &clock, bool &reached, bool &done) -> QCoro::Task<void> {
        reached = co_await clock.waitFor(microseconds(30'000));
        done = true;
    }(clock, reached, done);
    ASSERT_TRUE(test::spinUntil([&] { return done; }, 5s));
    EXPECT_TRUE(reached);
    // Leaves 1 ms of slack for a timer that fires slightly early.
    EXPECT_GE(clock.nowMicros() - before, 29'000);
}

} // namespace
