#pragma once

#include "app/files/codecs/zstd/fse_tables.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvel::codecs {

struct ZstdSequence
{
    uint32_t literalLength;
    uint32_t matchLengthMinus3;
    uint32_t offsetValue; // 1..3 repeat codes, else offset + 3
    uint32_t codes;
};

// The literals and sequences that the match finders produce for one block.
struct ZstdSequenceStore
{
    std::vector<uint8_t> literals;
    int64_t literalCount = 0;
    std::vector<ZstdSequence> sequences;
    int64_t sequenceCount = 0;
    int64_t sourceEnd = 0; // bytes readable in the source buffer, for the wide literal copy

    void init(int64_t blockLimit, int minimumMatch)
    {
        literals.assign(size_t(blockLimit + 32), 0);
        sequences.assign(size_t(blockLimit / (minimumMatch == 3 ? 3 : 4) + 2), ZstdSequence{});
        clear();
    }
    void clear()
    {
        literalCount = 0;
        sequenceCount = 0;
    }
};

inline void storeSequence(ZstdSequenceStore &store, const uint8_t *source, int64_t literalStart, int64_t literalLength,
                          uint32_t offsetValue, uint32_t matchLengthMinus3)
{
    uint8_t *dst = store.literals.data() + store.literalCount;
    const uint8_t *src = source + literalStart;
    if (literalLength <= 16 && literalStart + 16 <= store.sourceEnd)
        std::memcpy(dst, src, 16); // the spare bytes behind both buffers absorb the over-long copy
    else
        std::memcpy(dst, src, size_t(literalLength));
    store.literalCount += literalLength;
    ZstdSequence &s = store.sequences[size_t(store.sequenceCount++)];
    s.literalLength = uint32_t(literalLength);
    s.matchLengthMinus3 = matchLengthMinus3;
    s.offsetValue = offsetValue;
}

inline void storeLastLiterals(ZstdSequenceStore &store, const uint8_t *source, int64_t from, int64_t to)
{
    if (to > from) {
        std::memcpy(store.literals.data() + store.literalCount, source + from, size_t(to - from));
        store.literalCount += to - from;
    }
}

struct FseTableSlot
{
    FseEncodingTable current;
    FseEncodingTable next;
    bool repeatAllowed = false;
    bool nextRepeatAllowed = false;
    bool nextBuilt = false;
};

struct ZstdSequenceCoder
{
    uint32_t llHistogram[64] = {};
    uint32_t ofHistogram[32] = {};
    uint32_t mlHistogram[64] = {};
    FseTableSlot slots[3]; // literal lengths, offsets, match lengths
    int matcherFamily = 0;
    int modes[3] = {};
};

// Writes the sequences section of sequences [first, end) at out[at...] and returns
// its size. `capacity` is the room from out.
int64_t writeSequencesSection(ZstdSequenceCoder &coder, uint8_t *out, int64_t at, int64_t capacity,
                              ZstdSequenceStore &store, int64_t firstSequence, int64_t endSequence);
void commitSequenceTables(ZstdSequenceCoder &coder);

// Size estimate of the sequences section of sequences [from, to) for the block
// splitter; writes only into the scratch and the coder's next tables.
int64_t estimateSequencesSize(ZstdSequenceCoder &coder, uint8_t *scratch, ZstdSequenceStore &store, int64_t from,
                              int64_t to);
// Rewrites repeat codes of sequences [from, to) whose meaning differs between the
// decoder's and the match finder's repeat-offset histories, and steps both.
void resolveRepeatOffsets(uint32_t *decoderHistory, uint32_t *coderHistory, ZstdSequenceStore &store, int64_t from,
                          int64_t to);

} // namespace quorvel::codecs
