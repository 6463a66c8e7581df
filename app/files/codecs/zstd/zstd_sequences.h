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
// One state of a sequence field's decoding table. Its fields are read with separate
// loads, so the bit counts that the next reads wait for come without unpacking.
struct ZstdSequenceCell
{
    int16_t nextOffset = 0; // the next state, before its bits are added, in cells from this one
    uint8_t stateBits = 0; // bits read for the next state
    uint8_t extraBits = 0; // bits read for the field's value
    uint32_t baseline = 0; // the field's value before its extra bits
};

struct ZstdSequenceTables
{
    int32_t tableStart[3] = {};
    int32_t accuracyLog[3] = {};
    int32_t tableState[3] = {}; // 0 none, 1 predefined, 2 decoded
    ZstdSequenceCell cells[1440] = {};
    bool predefinedBuilt = false;
};

void buildPredefinedTables(ZstdSequenceTables &tables);

// Decodes and executes the sequences section content[position..end) into the window.
void decodeSequencesSection(ZstdSequenceTables &tables, const uint8_t *content, int64_t position, int64_t end,
                            ZstdLiteralsDecoder &literals, ZstdWindow &window, uint32_t *repeatOffsets,
                            int64_t blockMaximum);

} // namespace quorvel::codecs
