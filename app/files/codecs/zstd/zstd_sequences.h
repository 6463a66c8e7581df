#pragma once

#include <cstdint>

#include "app/files/codecs/zstd/zstd_literals.h"
#include "app/files/codecs/zstd/zstd_window.h"

namespace quorvel::codecs {

struct FseTableDescription
{
    int lastSymbol = 0;
    int accuracyLog = 0;
    int64_t bytesUsed = 0;
};

// Reads an FSE table description (accuracy log, then the normalised counts).
FseTableDescription readFseTableDescription(const uint8_t *content, int64_t position, int64_t end, int16_t *normalized,
                                            int lastAllowedSymbol, int largestLog);

// The three decoding tables of a frame's sequences, kept for repeat mode.
struct ZstdSequenceTables
{
    int32_t tableStart[3] = {};
    int32_t accuracyLog[3] = {};
    int32_t tableState[3] = {}; // 0 none, 1 predefined, 2 decoded
    uint64_t cells[1440] = {};
    bool predefinedBuilt = false;
};

void buildPredefinedTables(ZstdSequenceTables &tables);

// Decodes and executes the sequences section content[position..end) into the window.
void decodeSequencesSection(ZstdSequenceTables &tables, const uint8_t *content, int64_t position, int64_t end,
                            ZstdLiteralsDecoder &literals, ZstdWindow &window, uint32_t *repeatOffsets,
                            int64_t blockMaximum);

} // namespace quorvel::codecs
