#include "process_figures.h"

#include <malloc.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace quorvel::bench {

namespace {

// A "Name:   123 kB" line of /proc/self/status, in KiB; 0 when it is not there.
std::int64_t statusKiB(const char *name)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    std::int64_t value = 0;
    const std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            value = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

} // namespace

int processorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

int threadsNow()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

std::size_t heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

MemoryFigures memoryNow()
{
    return {heapInUse(), statusKiB("VmRSS"), statusKiB("VmHWM")};
}

std::string describe(const MemoryFigures &figures)
{
    char text[128];
    std::snprintf(text, sizeof text, "heap %.1f MiB · resident %.1f MiB · peak %.1f MiB",
                  double(figures.heapBytes) / (1024.0 * 1024.0), double(figures.residentKiB) / 1024.0,
                  double(figures.peakKiB) / 1024.0);
    return text;
}

} // namespace quorvel::bench
