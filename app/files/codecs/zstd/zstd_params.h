#pragma once

#include <cstdint>

namespace quorvel::codecs {

// The Zstandard parameters of one compression level for a source size.
struct ZstdParams
{
    int matcherFamily = 0; // 0 single hash, 1 two hashes, 2..3 greedy/lazy, 4 tree, 5 optimal
    int windowLog = 10;
    int hashLog = 6;
    int chainLog = 6;
    int searchLog = 1;
    int targetLength = 0;
    int lookaheadDepth = 0;
    int minimumMatch = 4;
    int strategy = 1; // 1..9
};

ZstdParams zstdParamsForLevel(int level, int64_t sourceSize);

int clampZstdLevel(int level);

} // namespace quorvel::codecs
