#pragma once

#include "app/files/codecs/zstd/zstd_params.h"
#include "app/files/codecs/zstd/zstd_sequence_encoder.h"

#include <cstdint>
#include <vector>

namespace quorvel::codecs {

// The match tables of one frame. Positions are indices into the frame writer's
// buffer; the tables keep them for the whole frame so later blocks find matches in
// earlier ones.
struct ZstdMatchState
{
    ZstdParams params;
    std::vector<uint32_t> hashTable;
    std::vector<uint32_t> chainTable;
    std::vector<uint8_t> tagTable; // row search: one tag byte per row entry, byte 0 the row's head
    bool rowSearch = false;
    bool treeSearch = false;
    int rowLog = 4;
    int hashLog = 0;
    int chainLog = 0;
    int searchAttempts = 1;
    uint64_t hashMultiplier = 0;
    int hashBytes = 4;
    int64_t nextToIndex = 0;
    bool skipping = false; // long stretch without matches: index only the searched positions
    int64_t prefixStart = 0;
    int64_t windowSize = 0;

    void init(const ZstdParams &p);
    int64_t tablesTotalSize() const { return int64_t(hashTable.size() + chainTable.size()); }
    int64_t slideUnit() const;
    void reduce(int64_t correction);
};

// Fills the store with the literals and sequences of buffer[start, end), matching
// back to lowLimit at most; updates the first two repeat offsets.
void buildZstdSequences(ZstdMatchState &state, const uint8_t *buffer, int64_t bufferSize, int64_t start, int64_t end,
                        int64_t lowLimit, ZstdSequenceStore &store, uint32_t *repeatOffsets);

} // namespace quorvel::codecs
