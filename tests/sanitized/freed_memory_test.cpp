// Giving freed memory back from several threads at once, in a process that has not done so
// yet: under a sanitizer's allocator glibc's arenas are first set up by that call, and two
// threads meeting there walked bins not yet made (a crash seen in the snapshot worker and
// the history read, whose trims can meet). Each try is a fresh child, as the crash can
// only come the first time.

#include "app/core/util/freed_memory.h"

#include <atomic>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs the threads' trims at one moment in a fresh child; true when the child ended well.
bool childTrimsAtOnce(int threads)
{
    const pid_t child = fork();
    if (child == 0) {
        // Spinning, not waiting on a barrier: woken threads start microseconds apart, more
        // than the first trim takes to set the arenas up.
        std::atomic<int> ready = 0;
        std::atomic<bool> go = false;
        std::vector<std::thread> trims;
        for (int i = 0; i < threads; ++i)
            trims.emplace_back([&] {
                ready.fetch_add(1);
                while (!go.load())
                    ;
                quorvel::giveFreedMemoryBack();
            });
        while (ready.load() < threads)
            ;
        go.store(true);
        for (std::thread &trim : trims)
            trim.join();
        _exit(0);
    }
    if (child < 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FreedMemory, IsGivenBackFromManyThreadsAtOnceTheFirstTime)
{
    int failed = 0;
    for (int child = 0; child < 64; ++child)
        failed += childTrimsAtOnce(4) ? 0 : 1;
    EXPECT_EQ(failed, 0) << "of 64 children";
}

} // namespace
