// The one way every benchmark here runs and prints: each of ours beside its reference in the
// same run, repeated and interleaved, with the ratio taken from the medians of the repetitions.
// Beside each ratio: the processors the process had and the threads ours and the reference
// ran on (process_figures.h).
#pragma once

#include <string>
#include <vector>

namespace quorvel::bench {

// How a pair's ratio reads: the speed of ours over the reference's (above 1 is faster), or the
// time of ours over the reference's (below 1 is faster).
enum class Ratio { Speed, Time };

// Whether a pair runs a second time with the whole process on one processor, after the rest:
// for pairs where ours hands work to a worker thread and the reference does not, whose ratio
// a machine with idle cores flatters. The second table prints the pinned ratios.
enum class Cores { Any, AlsoPinned };

// One comparison. `ours` and `reference` are benchmark names with their arguments, as the table
// prints them without the options ("BM_DecodeOurs/3").
struct Pair
{
    std::string label;
    std::string ours;
    std::string reference;
    Ratio ratio = Ratio::Speed;
    Cores cores = Cores::Any;
};

// Runs the registered benchmarks and prints the pairs. Unless the command line says otherwise,
// each benchmark runs five times, interleaved with the others. Returns the exit code for main.
int runPairs(int argc, char **argv, const std::vector<Pair> &pairs);

} // namespace quorvel::bench
