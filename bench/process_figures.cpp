/*
 * Reads the running process's own figures on Linux: threads and memory from /proc/self, processors
 * from the affinity calls, the heap from glibc. One walk over /proc/self/task serves to count
 * threads, read their run times and hand them an affinity mask. Busy threads are found by
 * difference, so a count has meaning only against the look before it. Pinning comes in two forms:
 * an object that narrows every thread while it lives, and a second run of the program started
 * under a narrowed mask and marked by an environment variable.
 */
#include "process_figures.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quorvel::bench {

namespace {

// Set in the environment of a run again pinned.
constexpr const char *pinnedRunVariable = "QUORVEL_BENCH_PINNED_RUN";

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
        // The colon must follow at once, so a field whose name merely begins with `name` does not
        // match.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            value = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Calls `visit` with the id of every thread the process has now.
template <typename Visit>
void forEachThread(Visit visit)
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            visit(pid_t(std::strtol(entry->d_name, nullptr, 10)));
    closedir(tasks);
}

// The time the thread has run on a processor, in ns (the first field of its schedstat).
std::uint64_t ranNs(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(thread));
    std::FILE *file = std::fopen(path, "r");
    // A thread can end between the listing of the tasks and this open; it then counts as having
    // run 0 ns.
    if (!file)
        return 0;
    unsigned long long ns = 0;
    if (std::fscanf(file, "%llu", &ns) != 1)
        ns = 0;
    std::fclose(file);
    return ns;
}

std::uint64_t wallNs()
{
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Gives every thread the mask, again until a pass finds no thread it has not set: a thread
// started meanwhile by one not yet set would have the old mask.
void setEveryThread(const cpu_set_t &mask)
{
    std::set<pid_t> set;
    for (bool more = true; more;) {
        more = false;
        forEachThread([&](pid_t thread) {
            // insert() tells whether the id is new. If a thread starts another during the first
            // pass, the second pass may be the one that sets it, and a third finds nothing new and
            // ends the loop.
            if (set.insert(thread).second) {
                sched_setaffinity(thread, sizeof mask, &mask);
                more = true;
            }
        });
    }
}

} // namespace

void BusyThreads::look()
{
    m_ranNs.clear();
    forEachThread([this](pid_t thread) { m_ranNs[thread] = ranNs(thread); });
    m_lookedAtNs = wallNs();
}

int BusyThreads::sinceLastLook()
{
    const std::uint64_t wall = wallNs() - m_lookedAtNs;
    // 2 % of the wall time, capped at 1 ms: 10 ms between looks asks for 0.2 ms, and from 50 ms on
    // the bar stays at 1 ms.
    const std::uint64_t enough = std::min<std::uint64_t>(wall / 50, 1'000'000);
    int busy = 0;
    forEachThread([&](pid_t thread) {
        // A thread new since the look, or one whose id came back for a new thread, ran all it has.
        const auto before = m_ranNs.find(thread);
        const std::uint64_t now = ranNs(thread);
        const std::uint64_t ran = before == m_ranNs.end() || now < before->second ? now : now - before->second;
        // Below 50 ns of wall time `enough` rounds down to 0, so the first test keeps idle threads
        // out.
        if (ran > 0 && ran >= enough)
            ++busy;
    });
    // The times are read afresh here, so what a thread runs between its reading above and this
    // look falls in neither count.
    look();
    return busy;
}

std::string describeCoresAndThreads(int processors, int oursThreads, int referenceThreads)
{
    char text[64];
    std::snprintf(text, sizeof text, "cpus %d · threads %d/%d", processors, oursThreads, referenceThreads);
    return text;
}

void SeriesThreads::note(const std::vector<double> &series)
{
    // The key is the vector's address, so the vector must stay where it is between note() and
    // of(); its contents are not read.
    m_counts[&series].push_back(m_busy.sinceLastLook());
}

int SeriesThreads::of(const std::vector<double> &series) const
{
    const auto found = m_counts.find(&series);
    if (found == m_counts.end() || found->second.empty())
        return 0;
    std::vector<int> counts = found->second;
    // For an even number of counts this is the upper middle one: 1 and 3 give 3, a count really
    // seen, where median() would average them.
    std::nth_element(counts.begin(), counts.begin() + counts.size() / 2, counts.end());
    return counts[counts.size() / 2];
}

bool isRunAgainPinned()
{
    return std::getenv(pinnedRunVariable) != nullptr;
}

int runAgainPinned(char **argv)
{
    cpu_set_t had, one;
    CPU_ZERO(&had);
    if (sched_getaffinity(0, sizeof had, &had) != 0)
        return 1;
    int processor = 0;
    while (processor < CPU_SETSIZE && !CPU_ISSET(processor, &had))
        ++processor;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    std::printf("\nPinned to one processor (cpu %d), the same run again:\n", processor);
    // The child writes to the same output, so text left in this buffer would come after the
    // child's.
    std::fflush(stdout);

    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    // `environment` holds bare pointers, so the marker must live until posix_spawn has returned.
    std::string marker = std::string(pinnedRunVariable) + "=1";
    environment.push_back(marker.data());
    environment.push_back(nullptr);
    // The new process takes the affinity of the thread that starts it.
    sched_setaffinity(0, sizeof one, &one);
    pid_t child = 0;
    const int failed = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environment.data());
    // Put back before the result is looked at, so this thread has its old mask again whether or
    // not the spawn worked.
    sched_setaffinity(0, sizeof had, &had);
    if (failed) {
        std::printf("could not run again: %s\n", std::strerror(failed));
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and counts as 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

PinnedToOneProcessor::PinnedToOneProcessor()
{
    CPU_ZERO(&m_had);
    if (sched_getaffinity(0, sizeof m_had, &m_had) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &m_had)) {
            m_processor = cpu;
            break;
        }
    }
    if (m_processor < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(m_processor, &one);
    setEveryThread(one);
}

PinnedToOneProcessor::~PinnedToOneProcessor()
{
    if (m_processor >= 0)
        setEveryThread(m_had);
}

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
    int count = 0;
    forEachThread([&count](pid_t) { ++count; });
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

bool resetResidentPeak()
{
    std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    // fputs may only fill the buffer, so a refused write can first show in fclose. fclose stands
    // first so that the file is closed in either case.
    return std::fclose(refs) == 0 && written;
}

std::string describe(const MemoryFigures &figures)
{
    char text[128];
    std::snprintf(text, sizeof text, "heap %.1f MiB · resident %.1f MiB · peak %.1f MiB",
                  double(figures.heapBytes) / (1024.0 * 1024.0), double(figures.residentKiB) / 1024.0,
                  double(figures.peakKiB) / 1024.0);
    return text;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // 1, 2, 3 give 2; 1, 2, 3, 4 give (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace quorvel::bench
