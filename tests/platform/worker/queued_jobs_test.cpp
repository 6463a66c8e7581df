// Jobs posted to an object's thread: run there, one per turn, in the order posted from
// several threads; those still waiting when the object goes are dropped unrun.
#include "platform/worker/queued_jobs.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace quorvel;
using namespace quorvel::worker;

namespace {

TEST(QueuedJobs, RunOnTheirObjectsThreadInTheOrderEachThreadPostedThem)
{
    QThread thread;
    auto *jobs = new QueuedJobs;
    jobs->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, jobs, &QObject::deleteLater);
    thread.start();

    constexpr int posters = 4;
    constexpr int perPoster = 200;
    // Written only on the jobs' thread; read here once every job has run.
    std::vector<std::vector<int>> seen(posters);
    std::atomic<int> ran = 0;
    std::atomic<int> elsewhere = 0;
    std::vector<std::thread> threads;
    for (int poster = 0; poster < posters; ++poster) {
        threads.emplace_back([&, poster] {
            for (int i = 0; i < perPoster; ++i)
                jobs->post([&, poster, i] {
                    if (QThread::currentThread() != &thread)
                        ++elsewhere;
                    seen[poster].push_back(i);
                    ++ran;
                });
        });
    }
    for (std::thread &poster : threads)
        poster.join();
    ASSERT_TRUE(test::spinUntil([&] { return ran == posters * perPoster; }));
    thread.quit();
    thread.wait();

    EXPECT_EQ(elsewhere, 0);
    for (int poster = 0; poster < posters; ++poster) {
        ASSERT_EQ(seen[poster].size(), size_t(perPoster));
        for (int i = 0; i < perPoster; ++i)
            ASSERT_EQ(seen[poster][i], i) << "poster " << poster;
    }
}

TEST(QueuedJobs, JobsStillWaitingWhenTheObjectGoesAreDroppedUnrunAndFreed)
{
    auto held = std::make_shared<int>(7);
    bool ran = false;
    {
        QueuedJobs jobs;
        jobs.post([held, &ran] { ran = true; });
        EXPECT_EQ(held.use_count(), 2);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1);
}

// What a dropped job holds may post again as it goes (a port's last handle, say): that
// post must not wait for the lock the drop holds.
TEST(QueuedJobs, ADroppedJobWhoseStatePostsAsItGoesDoesNotHangTheEnd)
{
    struct PostsWhenFreed
    {
        QueuedJobs *jobs;
        ~PostsWhenFreed()
        {
            jobs->post([] {});
        }
    };
    std::atomic<bool> ended = false;
    std::thread ending([&] {
        {
            QueuedJobs jobs;
            auto state = std::make_shared<PostsWhenFreed>(PostsWhenFreed{&jobs});
            jobs.post([state] {});
        }
        ended = true;
    });
    const bool endedInTime = test::spinUntil([&] { return ended.load(); }, std::chrono::seconds(20));
    if (!endedInTime)
        ending.detach(); // deadlocked: left behind, the test has failed
    else
        ending.join();
    EXPECT_TRUE(endedInTime);
}

TEST(QueuedJobs, EachJobRunsInATurnOfItsOwn)
{
    QueuedJobs jobs;
    std::vector<int> order;
    jobs.post([&] {
        order.push_back(1);
        // Posted while the first runs: it waits for a later turn, after this job ends.
        jobs.post([&] { order.push_back(3); });
        order.push_back(2);
    });
    ASSERT_TRUE(test::spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
