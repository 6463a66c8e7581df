#include "bench_reporter.h"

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
    return run.run_name.function_name + "/" + run.run_name.args;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Keeps the time of every repetition (in milliseconds) while the console table is printed.
class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[pairName(run)].push_back(run.GetAdjustedRealTime() *
                                                 benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                                 benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printPairs(const std::vector<Pair> &pairs) const
    {
        std::printf("\nMedians of the repetitions (ms, min-max in brackets):\n");
        std::printf("%-28s %10s [min-max] %10s [min-max] %8s\n", "pair", "ours", "reference", "ratio");
        for (const Pair &pair : pairs) {
            const auto ours = m_times.find(pair.ours);
            const auto reference = m_times.find(pair.reference);
            if (ours == m_times.end() || reference == m_times.end())
                continue;
            const double o = median(ours->second), r = median(reference->second);
            const double ratio = pair.ratio == Ratio::Speed ? r / o : o / r;
            std::printf("%-28s %10.3f [%.3f-%.3f] %10.3f [%.3f-%.3f] %8.3f %s\n", pair.label.c_str(), o,
                        *std::min_element(ours->second.begin(), ours->second.end()),
                        *std::max_element(ours->second.begin(), ours->second.end()), r,
                        *std::min_element(reference->second.begin(), reference->second.end()),
                        *std::max_element(reference->second.begin(), reference->second.end()), ratio,
                        pair.ratio == Ratio::Speed ? "speed" : "time");
        }
    }

private:
    std::map<std::string, std::vector<double>> m_times;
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
