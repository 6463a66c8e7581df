#include "app/files/codecs/zstd/zstd_sequences.h"

#include "app/files/codecs/zstd/fse_tables.h"
#include "app/files/codecs/zstd/zstd_bits.h"
#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_instruction_set.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace quorvel::codecs {
namespace {

[[noreturn]] void fseError(const std::string &message)
{
    throw ZstdFseException(message);
}
[[noreturn]] void sequencesError(const std::string &message)
{
    throw ZstdSequencesException(message);
}

struct KindInfo
{
    int lastCode;
    int largestLog;
    int ownCells;
    int predefinedCells;
    int predefinedLog;
};
constexpr KindInfo kinds[3] = {{35, 9, 0, 1280, 6}, {31, 8, 512, 1344, 5}, {52, 9, 768, 1376, 6}};

inline ZstdSequenceCell fieldCell(int kind, int code)
{
    uint32_t baseline, extra;
    if (kind == 0) {
        baseline = literalLengthBaselines[code];
        extra = literalLengthExtraBits[code];
    } else if (kind == 1) {
        baseline = uint32_t(1) << code;
        extra = uint32_t(code);
    } else {
        baseline = matchLengthBaselines[code];
        extra = matchLengthExtraBits[code];
    }
    ZstdSequenceCell cell;
    cell.baseline = baseline;
    cell.extraBits = uint8_t(extra);
    return cell;
}

void buildSequenceFseTable(ZstdSequenceTables &t, int start, int kind, const int16_t *norm, int lastSymbol, int log)
{
    const int size = 1 << log;
    uint8_t spread[512];
    uint16_t next[64];
    spreadFseSymbols(norm, lastSymbol, size, spread, next);
    // Each symbol's field values once, as a cell with no state yet; each cell then
    // only adds its next state and state bits and is stored as one word.
    static_assert(sizeof(ZstdSequenceCell) == 8 && offsetof(ZstdSequenceCell, stateBits) == 2);
    uint64_t symbolCells[64];
    for (int s = 0; s <= lastSymbol; ++s) {
        const ZstdSequenceCell cell = fieldCell(kind, s);
        std::memcpy(&symbolCells[s], &cell, 8);
    }
    ZstdSequenceCell *const cells = t.cells + start;
    for (int j = 0; j < size; ++j) {
        const int s = spread[j];
        const uint32_t n = next[s]++;
        const uint32_t bits = uint32_t(log - floorLog2(n));
        const uint64_t word =
            symbolCells[s] | uint64_t(uint16_t(int16_t(int(n << bits) - size - j))) | (uint64_t(bits) << 16);
        std::memcpy(static_cast<void *>(&cells[j]), &word, 8);
    }
}

// Bits from a forward little-endian bit position in [position, end); bits beyond read as 0.
inline uint32_t forwardBits(const uint8_t *content, int64_t position, int64_t end, int64_t bitPosition, int n)
{
    const int64_t byte = position + (bitPosition >> 3);
    uint32_t v = 0;
    if (byte + 4 <= end) {
        // all of a word inside: one load instead of three checked bytes
        v = loadLe32(content + byte);
    } else {
        for (int i = 0; i < 3; ++i)
            if (byte + i < end)
                v |= uint32_t(content[byte + i]) << (8 * i);
    }
    return (v >> (bitPosition & 7)) & ((1u << n) - 1);
}

int64_t readSequenceTable(ZstdSequenceTables &t, const uint8_t *content, int64_t position, int64_t end, int kind,
                          int mode)
{
    const KindInfo &k = kinds[kind];
    switch (mode) {
    case 0:
        t.tableStart[kind] = k.predefinedCells;
        t.accuracyLog[kind] = k.predefinedLog;
        t.tableState[kind] = 1;
        return 0;
    case 1: {
        if (position >= end)
            sequencesError("RLE table symbol is missing");
        const int symbol = content[position];
        if (symbol > k.lastCode)
            sequencesError("RLE table symbol " + std::to_string(symbol) + " is too large");
        t.cells[k.ownCells] = fieldCell(kind, symbol);
        t.cells[k.ownCells].nextOffset = 0;
        t.tableStart[kind] = k.ownCells;
        t.accuracyLog[kind] = 0;
        t.tableState[kind] = 2;
        return 1;
    }
    case 2: {
        int16_t norm[64];
        const FseTableDescription d = readFseTableDescription(content, position, end, norm, k.lastCode, k.largestLog);
        buildSequenceFseTable(t, k.ownCells, kind, norm, d.lastSymbol, d.accuracyLog);
        t.tableStart[kind] = k.ownCells;
        t.accuracyLog[kind] = d.accuracyLog;
        t.tableState[kind] = 2;
        return d.bytesUsed;
    }
    default:
        if (t.tableState[kind] == 0)
            sequencesError("Repeat mode with no table to repeat");
        return 0;
    }
}

inline void copyLiterals(uint8_t *dst, const uint8_t *src, int64_t n)
{
    // 32 bytes, then 32 at a time: the up to 31 bytes written past n land in the 64
    // between the block's output and its staged literals, or in the window's reserve
    std::memcpy(dst, src, 32);
    if (n > 32) {
        uint8_t *const end = dst + n;
        dst += 32;
        src += 32;
        do {
            std::memcpy(dst, src, 32);
            dst += 32;
            src += 32;
        } while (dst < end);
    }
}

// shortFirst: the block's matches are nearly all of 16 bytes or less.
inline void copyMatch(uint8_t *dst, int64_t offset, int64_t length, bool shortFirst)
{
    uint8_t *const end = dst + length;
    if (offset < 8) {
        // The pattern repeats every offset bytes: copy the first bytes one by one, then
        // continue in words from a multiple of the offset that is at least 8 back.
        const int64_t wide = offset * ((8 + offset - 1) / offset);
        const int64_t head = std::min(length, wide);
        for (int64_t i = 0; i < head; ++i)
            dst[i] = dst[i - offset];
        dst += head;
        const uint8_t *src = dst - wide;
        while (dst < end) {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        }
        return;
    }
    const uint8_t *src = dst - offset;
    if (offset >= 32) {
        // a short match in one copy of 16 bytes: its source then spans two cache lines
        // half as often as with 32, and a line not yet in the cache holds the copy up
        if (shortFirst && length <= 16) {
            std::memcpy(dst, src, 16);
            return;
        }
        // most matches are short: one copy of 32 bytes; longer ones 32 at a time, each
        // reading only bytes already in place (the window's reserve takes up to 31
        // bytes written past the end)
        std::memcpy(dst, src, 32);
        if (length > 32) {
            dst += 32;
            src += 32;
            do {
                std::memcpy(dst, src, 32);
                dst += 32;
                src += 32;
            } while (dst < end);
        }
    } else if (offset >= 16) {
        // most matches are short: one copy; longer ones in pairs of copies, each
        // reading only bytes already in place (the window's reserve takes up to
        // 31 bytes written past the end)
        std::memcpy(dst, src, 16);
        if (length > 16) {
            dst += 16;
            src += 16;
            do {
                std::memcpy(dst, src, 16);
                std::memcpy(dst + 16, src + 16, 16);
                dst += 32;
                src += 32;
            } while (dst < end);
        }
    } else {
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < end);
    }
}

// One sequence as its bits give it: the literals before the match, the match, and the
// match's offset once the repeat offsets have settled it.
struct DecodedSequence
{
    uint64_t literalLength;
    uint64_t matchLength;
    uint64_t offset;
};

// How many sequences are decoded ahead of the one copied when matches reach far back:
// enough for a match's source to arrive from memory while those before it are copied.
constexpr int64_t sequencesAhead = 8;

// The loop's body, built into each of the loops below with their own instruction set.
// With farMatches the sequences are decoded sequencesAhead ahead of their copies and each
// match's source is fetched when its sequence is decoded; every check is then made as the
// sequence is decoded, in the same order as when each is copied at once.
template <bool farMatches>
[[gnu::always_inline]] inline void executeSequencesBody(ZstdSequenceTables &t, const uint8_t *bits, int64_t bitStart,
                                                        int64_t bitLength, ZstdLiteralsDecoder &literals,
                                                        ZstdWindow &window, uint32_t *repeatOffsets, int64_t count,
                                                        int64_t blockMaximum, bool shortMatches)
{
    if (bits[bitStart + bitLength - 1] == 0)
        sequencesError("Bitstream ends in a zero byte");
    BackwardBitReader r;
    r.init(bits, bitStart, bitLength, bitStart + bitLength);
    // The reader's state lives in locals through the loop, as pointers, so that the
    // loop's values fit the registers. Reads take the next bits without a range check:
    // once the stream is read past its start the bits are meaningless, but every value
    // they give stays inside its table or is checked below, and the end check then
    // finds the stream overrun.
    uint64_t container = r.container;
    // 64 bits wide, so that the positions need no widening; a shift takes its count
    // modulo 64 by itself
    uint64_t consumed = uint64_t(r.consumed);
    const uint8_t *const streamBegin = r.input + r.streamStart;
    // a load at or above this can move back by a whole word and stay in the stream
    const uint8_t *const wholeWordsUntil = streamBegin + 8;
    const uint8_t *loadAt = r.input + r.loadPosition;
    // past the stream's start the position runs beyond the container: the reads wrap
    // (the bits are meaningless then, as above) and the end check finds the overrun
    auto peek = [&container](uint64_t at, uint64_t n) { return peekBitsFast(container, int(at & 63), int(n)); };
    auto read = [&](int n) {
        const uint64_t v = peek(consumed, uint64_t(n));
        consumed += uint64_t(n);
        return v;
    };
    // Between refills at most 64 bits are read (see reloadAbove), so a refill moves
    // back at most 8 bytes.
    auto refill = [&] {
        if (loadAt >= wholeWordsUntil) [[likely]] {
            loadAt -= consumed >> 3;
            consumed &= 7;
            container = loadLe64(loadAt);
        } else if (loadAt != streamBegin) {
            // the last loads: no further back than the stream's first byte; a stream
            // shorter than a word was loaded whole at the start and is never loaded again
            const uint64_t move = std::min<uint64_t>(consumed >> 3, uint64_t(loadAt - streamBegin));
            loadAt -= move;
            consumed -= 8 * move;
            container = loadLe64(loadAt);
        }
    };
    // The block's output runs from op to at most oend; its staged literals lie 64
    // bytes past oend.
    uint8_t *const base = window.data;
    uint8_t *op = base + window.position;
    uint8_t *const oend = op + blockMaximum;
    const uint8_t *lit = oend + 64;
    const uint8_t *const litEnd = lit + literals.literalCount;
    const int64_t history = window.history;
    const ZstdSequenceCell *cells = t.cells;
    // the states as their cells: each cell finds the next from itself, so the loop
    // needs no register for the tables' start
    const ZstdSequenceCell *llCell = cells + t.tableStart[0] + read(t.accuracyLog[0]);
    refill();
    const ZstdSequenceCell *ofCell = cells + t.tableStart[1] + read(t.accuracyLog[1]);
    const ZstdSequenceCell *mlCell = cells + t.tableStart[2] + read(t.accuracyLog[2]);
    // extra bits beyond this leave too few loaded for the literal length and the states
    const uint64_t reloadAbove = uint64_t(57 - (t.accuracyLog[0] + t.accuracyLog[1] + t.accuracyLog[2]));
    uint64_t rep0 = repeatOffsets[0], rep1 = repeatOffsets[1], rep2 = repeatOffsets[2];
    // the state bits the last sequence read, which has none: given back after the loop
    uint64_t lastStateBits = 0;
    auto decodeSequence = [&]() __attribute__((always_inline))
    {
        refill();
        const uint64_t ofBits = ofCell->extraBits;
        const uint64_t mlBits = mlCell->extraBits;
        const uint64_t llBits = llCell->extraBits;
        // Each read's position is summed from the position the sequence starts at, not
        // from the read before it, so the next states wait for fewer additions.
        const uint64_t ov = ofCell->baseline + peek(consumed, ofBits);
        // at least 3 whatever the bits: every match length baseline is
        const uint64_t ml = mlCell->baseline + peek(consumed + ofBits, mlBits);
        consumed += ofBits + mlBits;
        if (ofBits + mlBits + llBits >= reloadAbove)
            refill();
        const uint64_t ll = llCell->baseline + peek(consumed, llBits);
        uint64_t offset;
        // offset codes of two or more extra bits are new offsets; deciding on the code
        // and not on its value lets the branch resolve before the bits are read
        if (ofBits > 1) {
            offset = ov - 3;
            rep2 = rep1;
            rep1 = rep0;
            rep0 = offset;
        } else if (ll > 0) {
            if (ov == 1) {
                offset = rep0;
            } else if (ov == 2) {
                offset = rep1;
                rep1 = rep0;
                rep0 = offset;
            } else {
                offset = rep2;
                rep2 = rep1;
                rep1 = rep0;
                rep0 = offset;
            }
        } else {
            if (ov == 1) {
                offset = rep1;
                rep1 = rep0;
                rep0 = offset;
            } else if (ov == 2) {
                offset = rep2;
                rep2 = rep1;
                rep1 = rep0;
                rep0 = offset;
            } else {
                if (rep0 == 1)
                    sequencesError("Repeat offset underflows");
                offset = rep0 - 1;
                rep2 = rep1;
                rep1 = rep0;
                rep0 = offset;
            }
        }
        // The states advance after the last sequence too, which has no state bits: the
        // bits read for it are given back below. Each next state stays inside its table
        // whatever the bits. They advance only once the offset is settled: the offset's
        // value and the repeat offsets are then done with, and the loop's values fit
        // the registers.
        const uint64_t llStateBits = llCell->stateBits, mlStateBits = mlCell->stateBits;
        const uint64_t ofStateBits = ofCell->stateBits;
        const uint64_t statesAt = consumed + llBits;
        llCell += llCell->nextOffset + int64_t(peek(statesAt, llStateBits));
        mlCell += mlCell->nextOffset + int64_t(peek(statesAt + llStateBits, mlStateBits));
        ofCell += ofCell->nextOffset + int64_t(peek(statesAt + (llStateBits + mlStateBits), ofStateBits));
        lastStateBits = llStateBits + mlStateBits + ofStateBits;
        consumed = statesAt + lastStateBits;
        return DecodedSequence{ll, ml, offset};
    };
    auto copySequence = [&](const DecodedSequence &sequence) __attribute__((always_inline))
    {
        const uint64_t ll = sequence.literalLength;
        const uint64_t ml = sequence.matchLength;
        // no test for no literals: 16 bytes land in room the match or the block's
        // slack takes
        copyLiterals(op, lit, int64_t(ll));
        lit += ll;
        op += ll;
        const int64_t off = int64_t(sequence.offset);
        const int64_t pos = op - base;
        if (off > pos) [[unlikely]] {
            // a source before the current fill lies in the history behind it, well
            // behind everything this fill writes
            const int64_t src = history + pos - off;
            if (!farMatches && (history == 0 || src <= pos))
                sequencesError("Match offset " + std::to_string(off) + " reaches before the start of the output");
            const int64_t tail = std::min<int64_t>(int64_t(ml), history - src);
            if (src - pos >= 16) {
                for (int64_t i = 0; i < tail; i += 16)
                    std::memcpy(op + i, base + src + i, 16);
            } else {
                std::memmove(op, base + src, size_t(tail));
            }
            if (int64_t(ml) > tail)
                copyMatch(op + tail, pos + tail, int64_t(ml) - tail, shortMatches);
        } else {
            copyMatch(op, off, int64_t(ml), shortMatches);
        }
        op += ml;
    };
    if constexpr (!farMatches) {
        for (int64_t left = count; left > 0; --left) {
            const DecodedSequence sequence = decodeSequence();
            // the match's source is fetched while the literals are copied (the address is
            // only a hint: a damaged offset makes it point anywhere)
            __builtin_prefetch(
                reinterpret_cast<const void *>(uintptr_t(op) + uintptr_t(sequence.literalLength) - sequence.offset));
            // compared as addresses: no length the bits give comes near wrapping them
            if (uintptr_t(op) + sequence.literalLength + sequence.matchLength > uintptr_t(oend))
                sequencesError("Sequences ran past the block");
            copySequence(sequence);
        }
    } else {
        // where the next sequence decoded starts, from the window's start
        uint64_t decodedTo = uint64_t(op - base);
        const uint64_t blockEnd = uint64_t(oend - base);
        auto decodeAhead = [&]() __attribute__((always_inline))
        {
            const DecodedSequence sequence = decodeSequence();
            const uint64_t matchAt = decodedTo + sequence.literalLength;
            if (matchAt + sequence.matchLength > blockEnd)
                sequencesError("Sequences ran past the block");
            uint64_t source = matchAt - sequence.offset;
            if (sequence.offset > matchAt) {
                const int64_t src = history + int64_t(matchAt) - int64_t(sequence.offset);
                if (history == 0 || src <= int64_t(matchAt))
                    sequencesError("Match offset " + std::to_string(sequence.offset) +
                                   " reaches before the start of the output");
                source = uint64_t(src);
            }
            // a match's first two lines: most far matches are longer than one
            __builtin_prefetch(base + source);
            __builtin_prefetch(base + source + 64);
            decodedTo = matchAt + sequence.matchLength;
            return sequence;
        };
        DecodedSequence waiting[sequencesAhead];
        const int64_t first = std::min(count, sequencesAhead);
        for (int64_t i = 0; i < first; ++i)
            waiting[i] = decodeAhead();
        for (int64_t i = first; i < count; ++i) {
            const DecodedSequence sequence = decodeAhead();
            copySequence(waiting[i % sequencesAhead]);
            waiting[i % sequencesAhead] = sequence;
        }
        for (int64_t i = count - first; i < count; ++i)
            copySequence(waiting[i % sequencesAhead]);
    }
    consumed -= lastStateBits;
    if (lit > litEnd)
        sequencesError("Sequences ran past the block");
    if (!(loadAt == streamBegin && consumed == uint64_t(r.bitLimit)))
        sequencesError("Sequence bitstream was not fully consumed");
    const int64_t rest = litEnd - lit;
    if (rest > oend - op)
        sequencesError("Block output is larger than a block");
    std::memcpy(op, lit, size_t(rest));
    op += rest;
    repeatOffsets[0] = uint32_t(rep0);
    repeatOffsets[1] = uint32_t(rep1);
    repeatOffsets[2] = uint32_t(rep2);
    window.position = op - base;
}

void executeSequencesPlain(ZstdSequenceTables &t, const uint8_t *bits, int64_t bitStart, int64_t bitLength,
                           ZstdLiteralsDecoder &literals, ZstdWindow &window, uint32_t *repeatOffsets, int64_t count,
                           int64_t blockMaximum, bool farMatches, bool shortMatches)
{
    if (farMatches)
        executeSequencesBody<true>(t, bits, bitStart, bitLength, literals, window, repeatOffsets, count, blockMaximum,
                                   false);
    else
        executeSequencesBody<false>(t, bits, bitStart, bitLength, literals, window, repeatOffsets, count, blockMaximum,
                                    shortMatches);
}

// The loop's shifts by a variable count are its most frequent instructions: with BMI2
// they take one instruction each and leave the flags alone.
[[gnu::target("bmi2")]] void executeSequencesBmi2(ZstdSequenceTables &t, const uint8_t *bits, int64_t bitStart,
                                                  int64_t bitLength, ZstdLiteralsDecoder &literals, ZstdWindow &window,
                                                  uint32_t *repeatOffsets, int64_t count, int64_t blockMaximum,
                                                  bool farMatches, bool shortMatches)
{
    if (farMatches)
        executeSequencesBody<true>(t, bits, bitStart, bitLength, literals, window, repeatOffsets, count, blockMaximum,
                                   false);
    else
        executeSequencesBody<false>(t, bits, bitStart, bitLength, literals, window, repeatOffsets, count, blockMaximum,
                                    shortMatches);
}

// Whether the offset table gives enough far offsets that their sources are mostly out of
// the caches: offsets of farOffsetBits extra bits or more, in at least one cell of
// farOffsetShare of a 256-cell table.
bool hasFarMatches(const ZstdSequenceTables &t, int64_t count)
{
    constexpr uint8_t farOffsetBits = 20;
    constexpr int farOffsetShare = 7;
    if (count <= sequencesAhead)
        return false;
    const ZstdSequenceCell *cells = t.cells + t.tableStart[1];
    const int size = 1 << t.accuracyLog[1];
    int far = 0;
    for (int i = 0; i < size; ++i)
        far += cells[i].extraBits >= farOffsetBits;
    return (far << (8 - std::min(t.accuracyLog[1], 8))) >= farOffsetShare;
}

// Whether the match length table keeps nearly all matches to 16 bytes or less: at least
// 9 in 10 of its cells give no longer a length whatever their extra bits. Where longer
// matches are common, the test for the short copy goes the wrong way too often.
bool hasShortMatches(const ZstdSequenceTables &t, int64_t count)
{
    if (count <= sequencesAhead)
        return false; // too few to repay looking
    const ZstdSequenceCell *cells = t.cells + t.tableStart[2];
    const int size = 1 << t.accuracyLog[2];
    int shortCells = 0;
    for (int i = 0; i < size; ++i)
        shortCells += cells[i].baseline + (uint32_t(1) << cells[i].extraBits) - 1 <= 16;
    return 10 * shortCells >= 9 * size;
}

void executeSequences(ZstdSequenceTables &t, const uint8_t *bits, int64_t bitStart, int64_t bitLength,
                      ZstdLiteralsDecoder &literals, ZstdWindow &window, uint32_t *repeatOffsets, int64_t count,
                      int64_t blockMaximum)
{
    const bool farMatches = hasFarMatches(t, count);
    const bool shortMatches = !farMatches && hasShortMatches(t, count);
    if (zstdUsesBmi2())
        executeSequencesBmi2(t, bits, bitStart, bitLength, literals, window, repeatOffsets, count, blockMaximum,
                             farMatches, shortMatches);
    else
        executeSequencesPlain(t, bits, bitStart, bitLength, literals, window, repeatOffsets, count, blockMaximum,
                              farMatches, shortMatches);
}

} // namespace

FseTableDescription readFseTableDescription(const uint8_t *content, int64_t position, int64_t end, int16_t *normalized,
                                            int lastAllowedSymbol, int largestLog)
{
    if (position >= end)
        fseError("Table description is empty");
    for (int s = 0; s <= lastAllowedSymbol; ++s)
        normalized[s] = 0;
    const int log = (content[position] & 15) + 5;
    if (log > largestLog)
        fseError("Accuracy log " + std::to_string(log) + " exceeds the " + std::to_string(largestLog) +
                 " allowed here");
    int64_t bitPos = 4;
    int remaining = (1 << log) + 1;
    int threshold = 1 << log;
    int width = log + 1;
    int symbol = 0;
    bool previousZero = false;
    while (remaining > 1 && symbol <= lastAllowedSymbol) {
        if (previousZero) {
            for (;;) {
                const uint32_t repeat = forwardBits(content, position, end, bitPos, 2);
                bitPos += 2;
                symbol += int(repeat);
                if (repeat != 3 || symbol > lastAllowedSymbol + 1)
                    break;
            }
            if (symbol > lastAllowedSymbol + 1)
                fseError("Zero run runs past the last symbol");
            if (symbol == lastAllowedSymbol + 1)
                break;
        }
        const int max = 2 * threshold - 1 - remaining;
        int count;
        const uint32_t low = forwardBits(content, position, end, bitPos, width - 1);
        if (int(low) < max) {
            count = int(low);
            bitPos += width - 1;
        } else {
            const int v = int(forwardBits(content, position, end, bitPos, width));
            count = v < threshold ? v : v - max;
            bitPos += width;
        }
        const int probability = count - 1;
        remaining -= probability < 0 ? -probability : probability;
        if (remaining < 0)
            fseError("Probabilities overshoot the table size");
        normalized[symbol++] = int16_t(probability);
        previousZero = probability == 0;
        if (remaining < 2)
            break;
        if (remaining < threshold) {
            width = bitLength(uint64_t(remaining));
            threshold = 1 << (width - 1);
        }
    }
    if (remaining != 1)
        fseError("Probabilities do not add up to the table size");
    const int64_t used = (bitPos + 7) / 8;
    if (used > end - position)
        fseError("Table description is truncated");
    FseTableDescription d;
    d.lastSymbol = symbol - 1;
    d.accuracyLog = log;
    d.bytesUsed = used;
    return d;
}

void buildPredefinedTables(ZstdSequenceTables &t)
{
    if (t.predefinedBuilt)
        return;
    buildSequenceFseTable(t, 1280, 0, literalLengthDefaultDistribution, 35, 6);
    buildSequenceFseTable(t, 1344, 1, offsetDefaultDistribution, 28, 5);
    buildSequenceFseTable(t, 1376, 2, matchLengthDefaultDistribution, 52, 6);
    t.predefinedBuilt = true;
}

void decodeSequencesSection(ZstdSequenceTables &t, const uint8_t *content, int64_t position, int64_t end,
                            ZstdLiteralsDecoder &literals, ZstdWindow &window, uint32_t *repeatOffsets,
                            int64_t blockMaximum)
{
    if (position >= end)
        sequencesError("Sequences section is empty");
    const int b0 = content[position];
    int64_t count;
    int64_t p;
    if (b0 < 128) {
        count = b0;
        p = position + 1;
    } else if (b0 < 255) {
        if (position + 2 > end)
            sequencesError("Sequence count is truncated");
        count = (int64_t(b0 - 128) << 8) + content[position + 1];
        p = position + 2;
    } else {
        if (position + 3 > end)
            sequencesError("Sequence count is truncated");
        count = content[position + 1] + (int64_t(content[position + 2]) << 8) + 0x7F00;
        p = position + 3;
    }
    if (count == 0) {
        if (p != end)
            sequencesError("Extraneous data present in the sequences section");
        const int64_t n = literals.literalCount;
        const int64_t staging = window.position + blockMaximum + 64;
        std::memcpy(window.data + window.position, window.data + staging, size_t(n));
        window.position += n;
        return;
    }
    if (p >= end)
        sequencesError("Compression modes byte is missing");
    const int modes = content[p++];
    if ((modes & 3) != 0)
        sequencesError("Reserved bits in the compression modes");
    p += readSequenceTable(t, content, p, end, 0, (modes >> 6) & 3);
    p += readSequenceTable(t, content, p, end, 1, (modes >> 4) & 3);
    p += readSequenceTable(t, content, p, end, 2, (modes >> 2) & 3);
    if (p >= end)
        sequencesError("Sequence bitstream is missing");
    const int64_t length = end - p;
    if (length >= 8) {
        executeSequences(t, content, p, length, literals, window, repeatOffsets, count, blockMaximum);
    } else {
        uint8_t scratch[16] = {};
        std::memcpy(scratch + 8, content + p, size_t(length));
        executeSequences(t, scratch, 8, length, literals, window, repeatOffsets, count, blockMaximum);
    }
}

} // namespace quorvel::codecs
