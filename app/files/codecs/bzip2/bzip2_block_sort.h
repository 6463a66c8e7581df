#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::codecs {

// Arrays of the block sort, allocated once per stream.
struct Bzip2SortArrays
{
    std::vector<uint8_t> block; // the block, then a 34-byte copy of its start
    std::vector<uint16_t> quadrant; // radix sort's rank of each rotation, same length
    std::vector<uint32_t> pointers; // sorted rotation starts
    std::vector<uint32_t> classes; // doubling sort's equivalence classes
    std::vector<uint32_t> buckets; // 65537 two-byte bucket starts
    std::vector<uint32_t> headBits; // doubling sort's bucket heads
};

constexpr int kBzip2Overshoot = 34;

// Sorts the rotations of block[0, length): blocks under 10000 bytes by prefix
// doubling, larger ones by radix sort with a work budget (falling back to the
// doubling sort when it runs out). Gives the origin pointer (the index that
// holds rotation 0), or -1 when an invariant of the sort broke.
int64_t sortBzip2Rotations(Bzip2SortArrays &arrays, int64_t length, int workFactor);

} // namespace quorvel::codecs
