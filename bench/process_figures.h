// What a benchmark's process had and held: the processors it may run on, its threads, and
// its memory as the heap, the resident set and the resident peak. The heap alone misses the
// large blocks glibc serves by mmap, and the resident set shows the mapped files too, so the
// benchmarks print them side by side.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel::bench {

// The processors this process may run on (its affinity mask, as taskset sets it).
int processorsAvailable();
// The threads the process has now.
int threadsNow();

// The threads that ran between two looks: each thread's time on a processor
// (/proc/self/task/*/schedstat) beside the last look's. A thread counts when it ran for at
// least 2 % of the wall time between the looks, or 1 ms, whichever is less, so a pool's idle
// threads waking for a timer do not; a thread that started and ended between the looks is
// not seen.
class BusyThreads
{
public:
    BusyThreads() { look(); }
    // A new look: the next count is of the threads that run from now.
    void look();
    // The threads that ran since the last look; then looks again.
    int sinceLastLook();

private:
    std::map<pid_t, std::uint64_t> m_ranNs;
    std::uint64_t m_lookedAtNs = 0;
};

// For benchmarks that time their own rounds: the threads a series' measurements ran on (the
// median of its measurements'), kept by the series (the vector its figures go into). look()
// where a measurement starts, note(series) where its figure goes in.
class SeriesThreads
{
public:
    void look() { m_busy.look(); }
    void note(const std::vector<double> &series);
    // 0 for a series never noted.
    int of(const std::vector<double> &series) const;

private:
    BusyThreads m_busy;
    std::map<const std::vector<double> *, std::vector<int>> m_counts;
};

// "cpus 15 · threads 3/1", for a pair's printed line: the processors the process had and the
// threads ours and the reference ran on (0 when not known).
std::string describeCoresAndThreads(int processors, int oursThreads, int referenceThreads);

// For pairs where ours hands work to a worker thread and the reference does it all on one:
// while one lives, every thread of the process (and so every thread started after) runs on
// the first processor the process may run on, so many idle cores cannot flatter ours. Ends
// by giving every thread the processors the process had.
class PinnedToOneProcessor
{
public:
    PinnedToOneProcessor();
    ~PinnedToOneProcessor();
    PinnedToOneProcessor(const PinnedToOneProcessor &) = delete;
    PinnedToOneProcessor &operator=(const PinnedToOneProcessor &) = delete;

    // The processor, or -1 when the process could not be pinned.
    int processor() const { return m_processor; }

private:
    cpu_set_t m_had;
    int m_processor = -1;
};

// For benchmarks that time their own rounds, whose pairs need the pinned ratios too: runs this
// program again with the same arguments on one processor (the first it may run on; every
// thread it starts inherits it) and waits for it. The run again prints its figures after a
// heading; isRunAgainPinned() is true in it, so it does not run itself again. Returns its exit
// code.
int runAgainPinned(char **argv);
bool isRunAgainPinned();

// The heap in use: small blocks (uordblks) and the large ones served by mmap (hblkhd).
std::size_t heapInUse();

struct MemoryFigures
{
    std::size_t heapBytes = 0; // heapInUse()
    std::int64_t residentKiB = 0; // VmRSS
    std::int64_t peakKiB = 0; // VmHWM
};
MemoryFigures memoryNow();

// Starts the resident peak (VmHWM) again from the resident set now, so a peak read later is
// of what ran since. False where the system does not let the process do it.
bool resetResidentPeak();

// "heap 12.3 MiB · resident 45.6 MiB · peak 78.9 MiB", for a benchmark's printed lines.
std::string describe(const MemoryFigures &figures);

// The median of the values; 0 when there are none.
double median(std::vector<double> values);

} // namespace quorvel::bench
