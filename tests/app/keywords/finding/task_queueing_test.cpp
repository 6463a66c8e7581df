// Queueing finds and brings only for the markets no active task covers yet, against the
// real task queue; the finder and the bring job are doubles that record their calls and
// run until the test lets them end.

#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/meanings/bring_keywords_queue.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Call
{
    QString what;
    QStringList markets;
    QStringList keywordIds;
    std::optional<QString> fromMarket;
    FindKeywordsOptions options;
};

// Each run lasts until its task is stopped, then ends with nothing found.
struct RecordingJobs : KeywordFinder, BringRunner
{
    std::vector<Call> calls;

    static QCoro::Task<TaskOutcome> untilStopped(TaskHandle handle)
    {
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp, QStringList markets,
                                          FindKeywordsOptions options) override
    {
        calls.push_back({"find", markets, {}, std::nullopt, options});
        return untilStopped(std::move(handle));
    }
    QCoro::Task<TaskOutcome> bringFromMarket(TaskHandle handle, TrackedApp, QString from, QStringList targets) override
    {
        calls.push_back({"bring from", targets, {}, from, {}});
        return untilStopped(std::move(handle));
    }
    QCoro::Task<TaskOutcome> bringKeywords(TaskHandle handle, TrackedApp, QStringList uids,
                                           QStringList targets) override
    {
        calls.push_back({"bring keywords", targets, uids, std::nullopt, {}});
        return untilStopped(std::move(handle));
    }
};

TrackedKeyword keywordOf(const char *uid)
{
    TrackedKeyword keyword;
    keyword.uid = uid;
    keyword.appId = QStringLiteral("a");
    return keyword;
}

class TaskQueueing : public ::testing::Test
{
protected:
    void TearDown() override
    {
        tasks.stopAllTasks();
        spinUntil([&] { return tasks.runningCount() == 0; });
    }
    ClockScope clockScope;
    TaskQueue tasks;
    std::shared_ptr<RecordingJobs> jobs = std::make_shared<RecordingJobs>();
    TrackedApp app = trackedApp(QStringLiteral("a"));
};

} // namespace

TEST_F(TaskQueueing, AFindCoversOnlyTheMarketsNotSearchedAlready)
{
    FindKeywordsOptions options;
    options.brands.own = true;
    options.seedText = QStringLiteral("budget");
    options.origin = EActionOrigin::chat;
    const auto first = queueFindKeywords(tasks, jobs, app, {"us"}, options);
    ASSERT_TRUE(first);
    const auto second = queueFindKeywords(tasks, jobs, app, {"us", "gb", "gb"}, options);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->markets, QStringList({"gb"}));
    EXPECT_EQ(second->origin, EActionOrigin::chat);
    EXPECT_FALSE(queueFindKeywords(tasks, jobs, app, {"gb", "us"}, options));
    // Another app's find covers nothing of this one.
    EXPECT_TRUE(queueFindKeywords(tasks, jobs, trackedApp(QStringLiteral("b")), {"us"}, options));
    EXPECT_EQ(tasks.currentTaskList().size(), 3);

    ASSERT_TRUE(spinUntil([&] { return !jobs->calls.empty(); }));
    EXPECT_EQ(jobs->calls[0].markets, QStringList({"us"}));
    EXPECT_EQ(jobs->calls[0].options, options);

    // A stopped task covers its markets no more.
    tasks.stopTask(first->id);
    ASSERT_TRUE(spinUntil([&] { return tasks.findTaskById(first->id)->state == ETaskState::stopped; }));
    const auto again = queueFindKeywords(tasks, jobs, app, {"us", "gb"}, options);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->markets, QStringList({"us"}));
}

TEST_F(TaskQueueing, BringsFromAMarketAndOfKeywordsCoverTheirOwnTargets)
{
    const auto fromUs = queueBringKeywordsFromMarket(tasks, jobs, app, "us", {"de", "fr"});
    ASSERT_TRUE(fromUs);
    EXPECT_EQ(fromUs->fromMarket, QStringLiteral("us"));
    const auto more = queueBringKeywordsFromMarket(tasks, jobs, app, "us", {"fr", "jp"});
    ASSERT_TRUE(more);
    EXPECT_EQ(more->markets, QStringList({"jp"}));
    EXPECT_FALSE(queueBringKeywordsFromMarket(tasks, jobs, app, "us", {"de", "jp"}));
    // From another market the same targets are free.
    const auto fromGb = queueBringKeywordsFromMarket(tasks, jobs, app, "gb", {"de"});
    ASSERT_TRUE(fromGb);

    EXPECT_FALSE(queueBringKeywords(tasks, jobs, app, {}, {"de"}));
    const auto picked = queueBringKeywords(tasks, jobs, app, {keywordOf("k1"), keywordOf("k2")}, {"de", "fr"});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->keywordIds, QStringList({"k1", "k2"}));
    // The same keywords in another order are the same set; one more keyword is another.
    const auto same = queueBringKeywords(tasks, jobs, app, {keywordOf("k2"), keywordOf("k1")}, {"de", "fr", "it"});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->markets, QStringList({"it"}));
    EXPECT_FALSE(queueBringKeywords(tasks, jobs, app, {keywordOf("k1"), keywordOf("k2"), keywordOf("k1")}, {"de"}));
    const auto wider =
        queueBringKeywords(tasks, jobs, app, {keywordOf("k1"), keywordOf("k2"), keywordOf("k3")}, {"de"});
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->markets, QStringList({"de"}));

    ASSERT_TRUE(spinUntil([&] { return !jobs->calls.empty(); }));
    EXPECT_EQ(jobs->calls[0].what, "bring from");
    EXPECT_EQ(jobs->calls[0].markets, QStringList({"de", "fr"}));
}

namespace {

// Its runs end only when the test lets them, stop or no stop: a finder in the middle of
// a call it cannot cut short.
struct SlowToStop : KeywordFinder, BringRunner
{
    std::shared_ptr<CancelToken> release = std::make_shared<CancelToken>();

    QCoro::Task<TaskOutcome> untilReleased()
    {
        co_await whenCancelled(release);
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> findKeywords(TaskHandle, TrackedApp, QStringList, FindKeywordsOptions) override
    {
        return untilReleased();
    }
    QCoro::Task<TaskOutcome> bringFromMarket(TaskHandle, TrackedApp, QString, QStringList) override
    {
        return untilReleased();
    }
    QCoro::Task<TaskOutcome> bringKeywords(TaskHandle, TrackedApp, QStringList, QStringList) override
    {
        return untilReleased();
    }
};

} // namespace

TEST_F(TaskQueueing, ATaskAskedToStopCoversNothingWhileItWindsDown)
{
    auto slow = std::make_shared<SlowToStop>();
    const auto find = queueFindKeywords(tasks, slow, app, {"us"}, {});
    const auto bring = queueBringKeywordsFromMarket(tasks, slow, app, "us", {"de"});
    const auto picked = queueBringKeywords(tasks, slow, app, {keywordOf("k1")}, {"fr"});
    ASSERT_TRUE(find && bring && picked);
    // The two brings share a lane: the second waits, and a queued task ends when stopped.
    ASSERT_TRUE(spinUntil([&] {
        return tasks.findTaskById(find->id)->state == ETaskState::running &&
            tasks.findTaskById(bring->id)->state == ETaskState::running;
    }));
    for (const auto &task : {*find, *bring, *picked})
        tasks.stopTask(task.id);
    // Still running: their work has not returned yet.
    EXPECT_EQ(tasks.findTaskById(find->id)->state, ETaskState::running);
    EXPECT_EQ(tasks.findTaskById(bring->id)->state, ETaskState::running);

    const auto findAgain = queueFindKeywords(tasks, jobs, app, {"us"}, {});
    ASSERT_TRUE(findAgain);
    EXPECT_NE(findAgain->id, find->id);
    const auto bringAgain = queueBringKeywordsFromMarket(tasks, jobs, app, "us", {"de"});
    ASSERT_TRUE(bringAgain);
    EXPECT_NE(bringAgain->id, bring->id);
    const auto pickedAgain = queueBringKeywords(tasks, jobs, app, {keywordOf("k1")}, {"fr"});
    ASSERT_TRUE(pickedAgain);
    EXPECT_NE(pickedAgain->id, picked->id);
    slow->release->cancel();
}
