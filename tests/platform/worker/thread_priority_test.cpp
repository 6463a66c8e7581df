// A lowered thread: below the others once, however often it asks, and alone.

#include "platform/worker/thread_priority.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <thread>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

using namespace quorvel::worker;

TEST(LowerThisThreadPriority, LowersTheCallingThreadOnceAndNoOther)
{
#if defined(Q_OS_LINUX)
    const int callerNice = getpriority(PRIO_PROCESS, 0);
    if (callerNice >= 9)
        GTEST_SKIP() << "the tests run near the lowest priority already";
    int once = 0;
    int twice = 0;
    // A job on a lowered pool thread asks at each start; the thread stays one step down.
    std::thread lowered([&] {
        lowerThisThreadPriority();
        once = getpriority(PRIO_PROCESS, 0);
        lowerThisThreadPriority();
        twice = getpriority(PRIO_PROCESS, 0);
    });
    lowered.join();
    EXPECT_GT(once, callerNice);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), callerNice);
#else
    GTEST_SKIP() << "thread priorities are read on Linux only";
#endif
}
