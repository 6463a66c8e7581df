// What a benchmark's process had and held: the processors it may run on, its threads, and
// its memory as the heap, the resident set and the resident peak. The heap alone misses the
// large blocks glibc serves by mmap, and the resident set shows the mapped files too, so the
// benchmarks print them side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::bench {

// The processors this process may run on (its affinity mask, as taskset sets it).
int processorsAvailable();
// The threads the process has now.
int threadsNow();

// The heap in use: small blocks (uordblks) and the large ones served by mmap (hblkhd).
std::size_t heapInUse();

struct MemoryFigures
{
    std::size_t heapBytes = 0; // heapInUse()
    std::int64_t residentKiB = 0; // VmRSS
    std::int64_t peakKiB = 0; // VmHWM
};
MemoryFigures memoryNow();

// "heap 12.3 MiB · resident 45.6 MiB · peak 78.9 MiB", for a benchmark's printed lines.
std::string describe(const MemoryFigures &figures);

} // namespace quorvel::bench
