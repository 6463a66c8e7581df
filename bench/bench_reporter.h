// The one way every benchmark here runs and prints: each of ours beside its reference in the
// same run, repeated and interleaved, with the ratio taken from the medians of the repetitions.
#pragma once

#include <string>
#include <vector>

namespace quorvel::bench {

// How a pair's ratio reads: the speed of ours over the reference's (above 1 is faster), or the
// time of ours over the reference's (below 1 is faster).
enum class Ratio { Speed, Time };

// One comparison. `ours` and `reference` are benchmark names with their arguments, as the table
// prints them without the options ("BM_DecodeOurs/3").
struct Pair
{
    std::string label;
    std::string ours;
    std::string reference;
    Ratio ratio = Ratio::Speed;
};

// Runs the registered benchmarks and prints the pairs. Unless the command line says otherwise,
// each benchmark runs five times, interleaved with the others. Returns the exit code for main.
int runPairs(int argc, char **argv, const std::vector<Pair> &pairs);

} // namespace quorvel::bench
