#include "bench_reporter.h"

#include "process_figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace quorvel::bench {

namespace {

// The name a pair refers to: the function and its arguments, without the options
// (iterations, minimum time, repetitions) that the full name carries.
std::string pairName(const benchmark::BenchmarkReporter::Run &run)
{
    if (run.run_name.args.empty())
        return run.run_name.function_name;
    return run.run_name.function_name + "/" + run.run_name.args;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The most threads the process had since the last look, sampled every 10 ms by a thread of
// its own (not counted): what a benchmark used, pools and workers included.
class ThreadWatch
{
public:
    ThreadWatch() : m_sampler([this] { sample(); }) {}
    ~ThreadWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_sampler.join();
    }

    // The most since the last call; the count starts again from the threads there are now.
    int takeMost() { return m_most.exchange(threadsNow() - 1); }

private:
    void sample()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopping; })) {
            const int now = threadsNow() - 1;
            int most = m_most.load();
            while (now > most && !m_most.compare_exchange_weak(most, now)) {
            }
        }
    }

    std::atomic<int> m_most{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_sampler;
};

// Keeps the time of every repetition (in milliseconds) and the threads each benchmark used
// while the console table is printed.
class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        const int threads = m_threadWatch.takeMost();
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[pairName(run)].push_back(run.GetAdjustedRealTime() *
                                                 benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                                 benchmark::GetTimeUnitMultiplier(run.time_unit));
                int &most = m_threads[pairName(run)];
                most = std::max(most, threads);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printPairs(const std::vector<Pair> &pairs) const
    {
        std::printf("\nProcessors: %d (this process's affinity). Threads: the most the process had while "
                    "each ran.\n",
                    processorsAvailable());
        std::printf("\nMedians of the repetitions (ms, min-max in brackets):\n");
        std::printf("%-28s %10s [min-max] %10s [min-max] %8s %14s\n", "pair", "ours", "reference", "ratio",
                    "threads o/r");
        for (const Pair &pair : pairs) {
            const auto ours = m_times.find(pair.ours);
            const auto reference = m_times.find(pair.reference);
            if (ours == m_times.end() || reference == m_times.end())
                continue;
            const double o = median(ours->second), r = median(reference->second);
            const double ratio = pair.ratio == Ratio::Speed ? r / o : o / r;
            std::printf("%-28s %10.3f [%.3f-%.3f] %10.3f [%.3f-%.3f] %8.3f %-5s %6d/%d\n", pair.label.c_str(), o,
                        *std::min_element(ours->second.begin(), ours->second.end()),
                        *std::max_element(ours->second.begin(), ours->second.end()), r,
                        *std::min_element(reference->second.begin(), reference->second.end()),
                        *std::max_element(reference->second.begin(), reference->second.end()), ratio,
                        pair.ratio == Ratio::Speed ? "speed" : "time", threadsOf(pair.ours), threadsOf(pair.reference));
        }
    }

private:
    int threadsOf(const std::string &name) const
    {
        const auto found = m_threads.find(name);
        return found == m_threads.end() ? 0 : found->second;
    }

    ThreadWatch m_threadWatch;
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, int> m_threads;
};

bool hasFlag(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

} // namespace

int runPairs(int argc, char **argv, const std::vector<Pair> &pairs)
{
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (!hasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleaving.data());
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printPairs(pairs);
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvel::bench
