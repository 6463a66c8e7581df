#pragma once
// The heavy user's seeded file a benchmark reads: named for its sizes beside the program,
// written once per size and reused by later runs.

#include "app/core/development/heavy_user_seed.h"

#include <QString>

namespace quorvel::bench {

// Takes --seed_days=N and --seed_phrases=N out of the command line into `sizes`, leaving
// the other arguments (Google Benchmark's) in their order.
void takeHeavyUserSizeOptions(int &argc, char **argv, seed::HeavyUserSizes &sizes);

// The path of `benchName`'s file of these sizes beside the program.
QString heavyUserFilePath(const QString &benchName, const seed::HeavyUserSizes &sizes);

// The path of a file one run of `benchName` writes over that seeded file, beside it and
// named for the same sizes ("exchange_bench-150x5x365-ours.xlsx").
QString heavyUserRunFilePath(const QString &benchName, const seed::HeavyUserSizes &sizes, const QString &name);

// Removes the files heavyUserRunFilePath names for these sizes; the seeded file stays for
// the next run. Says on stderr which it could not remove.
void removeHeavyUserRunFiles(const QString &benchName, const seed::HeavyUserSizes &sizes);

// Writes the file at `path` unless it is there; a run stopped while writing leaves only a
// part file, never a file that looks whole.
void writeHeavyUserOnce(const QString &path, const seed::HeavyUserSizes &sizes);

} // namespace quorvel::bench
