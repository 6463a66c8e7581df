/*
 * Runs the registered benchmarks and sets each of ours against its reference. runPairs completes
 * the command line, then a PairReporter collects times, thread counts and processor counts under
 * each benchmark's name while the library's usual table is printed. From these it prints the
 * medians and ratios of the pairs that ran. Pairs marked for it run a second time with the process
 * pinned, selected by a filter and collected in a fresh reporter so that the two passes don't mix.
 */
#include "bench_reporter.h"

#include "process_figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace quorvel::bench {

namespace {

// The name a pair refers to: the function and its arguments, without the options
// (iterations, minimum time, repetitions) that the full name carries.
std::string pairName(const benchmark::BenchmarkReporter::Run &run)
{
    if (run.run_name.args.empty())
        return run.run_name.function_name;
    // Gives, for example, "BM_Answers/format:0/bytes:1024" for a run whose full name goes on with
    // "/iterations:1".
    return run.run_name.function_name + "/" + run.run_name.args;
}

// Keeps the time of every repetition (in milliseconds), the processors the process had and
// the threads each benchmark ran on while the console table is printed. The threads printed
// are the median of the repetitions': the first of a benchmark carries the fixtures' setup.
class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Read once per call and stored for each run kept from it.
        const int threads = m_busyThreads.sinceLastLook();
        const int processors = processorsAvailable();
        for (const Run &run : runs) {
            // Aggregate rows such as the mean would count as extra repetitions, and a failed run
            // has no usable time. A benchmark with only failed runs gets no entry, so its pair is
            // not printed.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const std::string name = pairName(run);
                // The multipliers are units per second: 2,500 microseconds become 2,500 * 1,000 /
                // 1,000,000 = 2.5 ms.
                m_times[name].push_back(run.GetAdjustedRealTime() *
                                        benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                        benchmark::GetTimeUnitMultiplier(run.time_unit));
                m_threads[name].push_back(threads);
                m_processors[name] = processors;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool ran(const Pair &pair) const { return m_times.count(pair.ours) && m_times.count(pair.reference); }

    void printPairs(const std::vector<Pair> &pairs, const char *heading) const
    {
        std::printf("\n%s\n", heading);
        std::printf("Medians of the repetitions (ms, min-max in brackets); cpus: this process's affinity; threads: "
                    "those that ran, ours/reference:\n");
        std::printf("%-28s %10s [min-max] %10s [min-max] %8s %24s\n", "pair", "ours", "reference", "ratio",
                    "cpus · threads o/r");
        for (const Pair &pair : pairs) {
            if (!ran(pair))
                continue;
            // at() throws for an unknown name; the check with ran() above rules that out.
            const std::vector<double> &ours = m_times.at(pair.ours), &reference = m_times.at(pair.reference);
            const double o = median(ours), r = median(reference);
            // With ours at 20 ms and the reference at 10 ms, Time gives 2.0 and Speed gives 0.5.
            const double ratio = pair.ratio == Ratio::Speed ? r / o : o / r;
            // The two sides share one processor column, so the smaller of their counts is shown.
            std::printf("%-28s %10.3f [%.3f-%.3f] %10.3f [%.3f-%.3f] %8.3f %-5s %s\n", pair.label.c_str(), o,
                        *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()), r,
                        *std::min_element(reference.begin(), reference.end()),
                        *std::max_element(reference.begin(), reference.end()), ratio,
                        pair.ratio == Ratio::Speed ? "speed" : "time",
                        describeCoresAndThreads(std::min(processorsOf(pair.ours), processorsOf(pair.reference)),
                                                threadsOf(pair.ours), threadsOf(pair.reference))
                            .c_str());
        }
    }

private:
    // Gives 0 for a name that was never recorded, without adding it to the map.
    static int of(const std::map<std::string, int> &figures, const std::string &name)
    {
        const auto found = figures.find(name);
        return found == figures.end() ? 0 : found->second;
    }
    int processorsOf(const std::string &name) const { return of(m_processors, name); }
    int threadsOf(const std::string &name) const
    {
        const auto found = m_threads.find(name);
        if (found == m_threads.end())
            return 0;
        std::vector<double> counts(found->second.begin(), found->second.end());
        // Adding 0.5 makes the cut to int round to the nearest number: a median of 1.5 becomes 2.
        return int(median(counts) + 0.5);
    }

    BusyThreads m_busyThreads;
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, std::vector<int>> m_threads;
    std::map<std::string, int> m_processors;
};

// A benchmark filter that runs exactly the named benchmarks, whatever options their full
// names carry after the arguments ("/iterations:1", "/repeats:20", "/manual_time").
std::string filterOf(const std::vector<std::string> &names)
{
    // The names BM_A/3 and BM_B give "^(BM_A/3|BM_B)(/[a-z_].*)?$". That accepts
    // BM_A/3/iterations:1 but not BM_A/3/4, because a suffix must start with a small letter or an
    // underscore.
    std::string filter = "^(";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            filter += '|';
        for (const char c : names[i]) {
            if (std::strchr(".[]{}()*+?^$|\\", c))
                filter += '\\';
            filter += c;
        }
    }
    return filter + ")(/[a-z_].*)?$";
}

bool hasFlag(int argc, char **argv, const char *flag)
{
    // Compares only the beginning, so the flag is found with its value attached, as in
    // "--benchmark_repetitions=9".
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

} // namespace

int runPairs(int argc, char **argv, const std::vector<Pair> &pairs)
{
    std::vector<char *> args(argv, argv + argc);
    // The argument list holds pointers into these two strings, so they are locals of the whole
    // function and not const.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (!hasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleaving.data());
    // Counted before the closing null pointer is added, which is not an argument.
    int count = int(args.size());
    args.push_back(nullptr);
    // Takes out the flags it knows and lowers count, so whatever remains is unknown and ends the
    // program with 1.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printPairs(pairs, "On the processors this process may run on:");

    std::vector<Pair> pinned;
    std::vector<std::string> names;
    for (const Pair &pair : pairs) {
        // A pair that the command line's own filter left out, or that failed, is not run again.
        if (pair.cores == Cores::AlsoPinned && reporter.ran(pair)) {
            pinned.push_back(pair);
            names.push_back(pair.ours);
            names.push_back(pair.reference);
        }
    }
    if (!pinned.empty()) {
        // Declared first in the block so that it lasts through the second run and its printing.
        const PinnedToOneProcessor one;
        std::printf("\nThe pairs that use workers, again with the process pinned to cpu %d:\n", one.processor());
        PairReporter pinnedReporter;
        // The filter passed here takes the place of the one from the command line for this pass.
        benchmark::RunSpecifiedBenchmarks(&pinnedReporter, filterOf(names));
        char heading[64];
        std::snprintf(heading, sizeof heading, "Pinned to one processor (cpu %d):", one.processor());
        pinnedReporter.printPairs(pinned, heading);
    }
    benchmark::Shutdown();
    // Zero means that the benchmarks were run; it says nothing about whether a ratio met a goal.
    return 0;
}

} // namespace quorvel::bench
