// The pieces a find runs on: which source failures end its use of a source, its step
// times, its progress over markets, how many markets it works on at once and the
// running of them side by side.

#include "app/core/util/operation_error.h"
#include "app/keywords/finding/find_parallelism.h"
#include "app/keywords/finding/market_progress.h"
#include "app/keywords/finding/source_failure.h"
#include "app/keywords/finding/step_timer.h"
#include "tests/support/test_support.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono;

namespace {

// The exception keeps its concrete type E inside the pointer, which lets the cases tell a
// SourceError from an OperationError when it is thrown again.
template <typename E>
std::exception_ptr failureOf(E error)
{
    return std::make_exception_ptr(std::move(error));
}

TEST(FindingPieces, OnlyABadKeyOrAnUnusableSourceIsFatal)
{
    // The type decides before the kind does: badKey in an OperationError is not fatal, and neither
    // is a null pointer, which holds no failure.
    const struct
    {
        const char *what;
        std::exception_ptr failure;
        std::optional<StoreFailure> fatal;
    } cases[] = {
        {"bad key", failureOf(SourceError(StoreFailure::badKey, "The key was refused")), StoreFailure::badKey},
        {"unusable", failureOf(SourceError(StoreFailure::unusable, "No results here")), StoreFailure::unusable},
        {"limited", failureOf(SourceError(StoreFailure::limited, "Too many", milliseconds(500))), std::nullopt},
        {"offline", failureOf(SourceError(StoreFailure::offline, "Offline")), std::nullopt},
        {"not found", failureOf(SourceError(StoreFailure::notFound, "Gone")), std::nullopt},
        {"unreadable", failureOf(SourceError(StoreFailure::unreadable, "Garbled")), std::nullopt},
        {"failed", failureOf(SourceError(StoreFailure::failed, "Failed")), std::nullopt},
        {"an operation's bad key is no source error", failureOf(OperationError(EActionFailure::badKey, "Bad key")),
         std::nullopt},
        {"anything else", failureOf(std::runtime_error("boom")), std::nullopt},
        {"nothing", nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<SourceError> fatal = fatalSourceError(c.failure);
        EXPECT_EQ(fatal ? std::optional<StoreFailure>(fatal->kind()) : std::nullopt, c.fatal) << c.what;
    }
    const auto kept = fatalSourceError(failureOf(SourceError(StoreFailure::badKey, "The key was refused")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->message(), "The key was refused"); // reported at the end as it was
}

TEST(FindingPieces, StepTimesAndTheTotal)
{
    // Starts away from zero, so a timer that forgot to subtract its own start would show 5 s too
    // much.
    microseconds now{5'000'000};
    // Time moves only where the test adds to now, which makes the texts below exact.
    auto clock = [&now] { return now; };
    StepTimer empty(clock);
    now += microseconds(1'050'000);
    EXPECT_EQ(stepTimingsText(empty), "total 1.05 s");

    // Starts at 6.05 s on the clock; its total counts from here, not from the first timer's start.
    StepTimer timer(clock);
    now += microseconds(850'400);
    // A step's time runs from the step noted before it, or from the timer's start for the first:
    // 850'400 µs here, shown as 850 ms.
    timer.noteStepTime("hints");
    now += microseconds(12'345'678);
    timer.noteStepTime("ai");
    // The clock has not moved since "ai", so this step takes 0 ms and is still listed.
    timer.noteStepTime("store");
    now += microseconds(60'000'000);
    // Times are cut, not rounded: 12.345678 s shows as 12.34 s. The last 60 s belong to no step
    // but count in the total, 850'400 + 12'345'678 + 60'000'000 = 73'196'078 µs, which is 1 min 13
    // s.
    EXPECT_EQ(stepTimingsText(timer), QString::fromUtf8("hints 850 ms · ai 12.34 s · store 0 ms · total 1 min 13 s"));
    EXPECT_EQ(stepTimerTotal(timer), microseconds(73'196'078));
}

TEST(FindingPieces, ProgressCountsEachMarketUpToItsShare)
{
    std::vector<std::pair<int, int>> reports;
    bool stopped = false;
    // Each market has a share of 3 steps. The first callback gets the steps done over all markets
    // and the number of markets finished; the second tells whether the task was stopped.
    MarketProgress progress(
        3, [&](int done, int finished) { reports.emplace_back(done, finished); }, [&] { return stopped; });
    progress.noteMarketStep("us");
    progress.noteMarketStep("de");
    progress.noteMarketStep("us");
    progress.noteMarketStep("us");
    progress.noteMarketStep("us"); // beyond the share: not counted, not reported
    progress.finishMarket("de"); // topped up from 1 to 3
    progress.finishMarket("de"); // a market ends once
    // The four counted steps report 1 to 4. Finishing "de" adds the 2 steps it lacked, so the
    // count jumps from 4 to 6 with one market finished.
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 1}}));
    stopped = true;
    progress.finishMarket("us");
    EXPECT_EQ(reports.size(), 5u); // a stopped task reports nothing more
    // Counting goes on after the stop, only silently: "us" already had its 3 steps, so the sum
    // stays 6 while the finished markets rise to 2.
    EXPECT_EQ(progress.doneSteps(), 6);
    EXPECT_EQ(progress.finishedMarkets(), 2);
}

TEST(FindingPieces, ParallelismFollowsWhereTheSmartModelRuns)
{
    auto kindOf = [](EAiService service) {
        return service == EAiService::ollama ? EAiKind::local
            : service == EAiService::codex   ? EAiKind::agent
                                             : EAiKind::service;
    };
    auto connection = [](const char *id, EAiService service) {
        AiConnection c;
        c.id = id;
        c.service = service;
        return c;
    };
    AppSettings base;
    base.aiMode = EAiMode::ai;
    base.aiConnections = {connection("remote", EAiService::openAi), connection("local", EAiService::ollama),
                          connection("agent", EAiService::codex)};
    // Builds each case from a fresh copy of base, so no role chosen in one case leaks into the
    // next.
    auto with = [&](std::optional<QString> smart, std::optional<QString> fallback, EAiMode mode = EAiMode::ai) {
        AppSettings settings = base;
        settings.aiMode = mode;
        if (smart)
            settings.aiSmart = AiRoleChoice{*smart, "m", EAiEffort::auto_};
        if (fallback)
            settings.aiFallback = AiRoleChoice{*fallback, "m", EAiEffort::auto_};
        return settings;
    };
    // Four markets at once need AI mode, a smart role that names a known connection, and no local
    // model in either role. A fallback does not stand in for a missing smart role, and one that
    // names no connection is ignored.
    const struct
    {
        const char *what;
        AppSettings settings;
        int parallelism;
    } cases[] = {
        {"remote smart", with("remote", std::nullopt), 4},
        {"an agent is not local", with("agent", std::nullopt), 4},
        {"remote smart, remote fallback", with("remote", "agent"), 4},
        {"local smart", with("local", std::nullopt), 1},
        {"remote smart, local fallback", with("remote", "local"), 1},
        {"a fallback that names no connection", with("remote", "gone"), 4},
        {"no smart role", with(std::nullopt, "remote"), 1},
        {"a smart role naming no connection", with("gone", std::nullopt), 1},
        {"manual mode", with("remote", std::nullopt, EAiMode::manual), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findKeywordsParallelism(smartAiIsRemote(c.settings, kindOf)), c.parallelism) << c.what;
}

// Suspends the coroutine rather than blocking, so the event loop can run the other markets
// meanwhile. With a blocking wait they could never overlap.
QCoro::Task<void> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

struct Lanes
{
    int running = 0;
    int most = 0;
    QStringList started;
    QStringList ended;

    // The returned function points back to this object, so the Lanes must outlive every market
    // started with it.
    std::function<QCoro::Task<void>(QString)> work(QString failing = QString())
    {
        return [this, failing](QString market) -> QCoro::Task<void> {
            started << market;
            // Taken before the first suspension, so most is the highest number of markets that
            // were ever under way together.
            most = std::max(most, ++running);
            // "us" outlasts the others, so the markets end in another order than they start.
            co_await pause(market == "us" ? 30 : 5);
            // The market is counted out and listed as ended before it may throw, so a failed one
            // appears in ended too.
            --running;
            ended << market;
            if (market == failing)
                throw std::runtime_error("market failed");
        };
    }
};

TEST(FindingPieces, MarketsRunSideBySideUpToTheParallelism)
{
    const QStringList markets{"us", "de", "fr", "jp", "gb", "it"};
    // A parallelism of 0 still runs one lane, and an empty list of markets completes without
    // starting any.
    const struct
    {
        int parallelism;
        QStringList markets;
        int most;
    } cases[] = {
        {4, markets, 4},      {1, markets, 1}, {4, {"us", "de"}, 2}, // never more lanes than markets
        {0, {"us", "de"}, 1}, {4, {}, 0},
    };
    for (const auto &c : cases) {
        Lanes lanes;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            // The function from work() is a temporary that lives until this await is over. That
            // matters because a coroutine lambda reads its captures from the function object, not
            // from its own frame.
            co_await runMarketsInParallel(c.markets, c.parallelism, lanes.work());
            done = true;
        };
        auto task = run();
        ASSERT_TRUE(test::spinUntil([&] { return done; })) << c.parallelism;
        EXPECT_EQ(lanes.most, c.most) << c.parallelism;
        EXPECT_EQ(lanes.started, c.markets) << c.parallelism; // started in their order
        // Only the number is compared, since the order of ending depends on the pauses.
        EXPECT_EQ(lanes.ended.size(), c.markets.size()) << c.parallelism;
    }
}

TEST(FindingPieces, AFailedMarketStopsNewOnesAndReachesTheCaller)
{
    Lanes lanes;
    bool done = false;
    QString error;
    const QStringList markets{"us", "de", "fr", "jp", "gb"};
    // The exception is caught inside the coroutine, so done is set on failure as well and the wait
    // below can end.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await runMarketsInParallel(markets, 2, lanes.work("de"));
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    EXPECT_EQ(error, "market failed");
    // "de" fails while "us" still runs: "us" ends, nothing after "de" starts.
    EXPECT_EQ(lanes.started, QStringList({"us", "de"}));
    // Both are listed once the caller has the error, so the failure is handed on only after the
    // market still running has ended.
    EXPECT_EQ(lanes.ended, QStringList({"de", "us"}));
}

} // namespace
