/*
 * Turns a block's sequences into a Zstandard sequences section: count, modes byte, up to three
 * table descriptions, then one FSE bitstream. Literal lengths, offsets and match lengths are
 * handled alike, as fields 0, 1 and 2. Each sequence is first reduced to packed codes and
 * histograms, from which each field picks its mode and table, and the bitstream writer then uses
 * both. Tables chosen for a block wait in the slots' next side until commitSequenceTables makes
 * them the ones a later block may repeat. The size estimate runs the same choice without writing a
 * bitstream.
 */
#include "app/files/codecs/zstd/zstd_sequence_encoder.h"

#include "app/files/codecs/zstd/zstd_errors.h"

#include <algorithm>
#include <utility>

namespace quorvel::codecs {
namespace {

struct FieldInfo
{
    int largestCode;
    int largestLog;
    const int16_t *distribution;
    int distributionLast;
    int distributionLog;
};
const FieldInfo fields[3] = {
    {35, 9, literalLengthDefaultDistribution, 35, 6},
    {31, 8, offsetDefaultDistribution, 28, 5},
    {52, 9, matchLengthDefaultDistribution, 52, 6},
};

// Built once, on first use, and shared by all coders. Callers copy the result into slot.next,
// because the commit later swaps that table away.
const FseEncodingTable &predefinedTable(int field)
{
    static const FseEncodingTable *tables = [] {
        static FseEncodingTable t[3];
        for (int f = 0; f < 3; ++f)
            buildPredefinedFseTable(t[f], fields[f].distribution, fields[f].distributionLast,
                                    fields[f].distributionLog);
        return t;
    }();
    return tables[field];
}

// Above 63 each code covers one power of two: a length of 100 has its highest bit at 6 and gets
// code 25.
inline uint32_t llCode(uint32_t ll)
{
    return ll <= 63 ? literalLengthCodeTable[ll] : uint32_t(highBit32(ll) + 19);
}
inline uint32_t mlCode(uint32_t m)
{
    return m <= 127 ? matchLengthCodeTable[m] : uint32_t(highBit32(m) + 36);
}

// Packs into codes all that the bitstream writer needs: literal length code in bits 0 to 5, match
// length code in 6 to 11, offset code in 12 to 17, then the two extra bit counts from bits 18 and
// 23. It reads offsetValue, so repeat offsets must be resolved before this runs.
void computeSequenceCodes(ZstdSequenceCoder &c, ZstdSequenceStore &store, int64_t from, int64_t to)
{
    std::fill(std::begin(c.llHistogram), std::end(c.llHistogram), 0u);
    std::fill(std::begin(c.ofHistogram), std::end(c.ofHistogram), 0u);
    std::fill(std::begin(c.mlHistogram), std::end(c.mlHistogram), 0u);
    for (int64_t i = from; i < to; ++i) {
        ZstdSequence &s = store.sequences[size_t(i)];
        const uint32_t ll = llCode(s.literalLength);
        const uint32_t ml = mlCode(s.matchLengthMinus3);
        // The offset code is the highest set bit, which is also the number of extra bits. Offset
        // 10 is stored as 13, giving code 3 and extra value 13 - 8 = 5.
        const uint32_t of = uint32_t(highBit32(s.offsetValue));
        s.codes = ll | ml << 6 | of << 12 | uint32_t(literalLengthExtraBits[ll]) << 18 |
            uint32_t(matchLengthExtraBits[ml]) << 23;
        ++c.llHistogram[ll];
        ++c.mlHistogram[ml];
        ++c.ofHistogram[of];
    }
}

// Chooses the mode of one field and writes its description at out[at...]; returns
// the description's size.
int chooseFieldTable(ZstdSequenceCoder &c, int field, const uint32_t *histogram, int64_t n, uint32_t lastCode,
                     uint8_t *out, int64_t at)
{
    FseTableSlot &slot = c.slots[field];
    const FieldInfo &info = fields[field];
    slot.nextBuilt = false;
    slot.nextRepeatAllowed = false;
    int maxCode = 0;
    uint32_t mostFrequent = 0;
    int mostCode = 0;
    for (int s = 0; s <= info.largestCode; ++s) {
        if (histogram[s] > 0)
            maxCode = s;
        if (histogram[s] > mostFrequent) {
            mostFrequent = histogram[s];
            mostCode = s;
        }
    }
    // The predefined offset distribution ends at code 28 while codes up to 31 can occur, so a
    // block with a very far offset cannot use it.
    const bool predefinedAllowed = maxCode <= info.distributionLast;
    // All sequences share one code. One or two of them take the predefined table, which needs no
    // description; otherwise the single code is written as one byte. Neither table may be repeated
    // by the next block.
    if (mostFrequent == uint64_t(n)) {
        if (predefinedAllowed && n <= 2) {
            slot.next = predefinedTable(field);
            slot.nextBuilt = true;
            c.modes[field] = 0;
            return 0;
        }
        out[at] = uint8_t(mostCode);
        buildRleFseTable(slot.next, mostCode);
        slot.nextBuilt = true;
        c.modes[field] = 1;
        return 1;
    }
    const int tableLog = optimalFseTableLog(info.largestLog, uint64_t(n), maxCode);
    int mode = 2;
    // From family 3 on, the three choices are compared by estimated cost in bits. The repeat cost
    // comes in 1/256 bits, hence the shift, and is negative when the current table cannot code the
    // histogram. Ties go to the predefined table first, then to repeating, as neither needs a
    // description.
    if (c.matcherFamily >= 3) {
        const uint64_t big = uint64_t(1) << 40;
        const uint64_t basic =
            predefinedAllowed ? fsePredefinedCost(info.distribution, info.distributionLog, histogram, maxCode) : big;
        uint64_t repeat = big;
        if (slot.repeatAllowed) {
            const int64_t r = fseRepeatCost(slot.current, histogram, maxCode);
            if (r >= 0)
                repeat = uint64_t(r) >> 8;
        }
        const uint64_t compressed = fseEntropyCost(histogram, maxCode, uint64_t(n)) +
            8 * uint64_t(fseDescriptionCost(histogram, uint64_t(n), maxCode, tableLog));
        if (predefinedAllowed && basic <= repeat && basic <= compressed)
            mode = 0;
        else if (repeat <= compressed)
            mode = 3;
    } else if (predefinedAllowed) {
        // The faster families skip the estimates and never repeat a table. For literal lengths
        // (log 6) in family 1 the limit is 64 * 8 / 8 = 64 sequences; with 640 sequences, the
        // predefined table is still taken if no code occurs 20 times.
        const int64_t limit = ((int64_t(1) << info.distributionLog) * (9 - c.matcherFamily)) >> 3;
        if (n < limit || mostFrequent < (uint64_t(n) >> (info.distributionLog - 1)))
            mode = 0;
    }
    c.modes[field] = mode;
    if (mode == 0) {
        slot.next = predefinedTable(field);
        slot.nextBuilt = true;
        return 0;
    }
    // nextBuilt stays false here, which makes the bitstream writer use slot.current and the commit
    // leave it in place.
    if (mode == 3) {
        slot.nextRepeatAllowed = true;
        return 0;
    }
    uint32_t counts[64];
    std::copy(histogram, histogram + maxCode + 1, counts);
    uint64_t total = uint64_t(n);
    // The last sequence's codes only set the starting states and cost no transition, so one
    // occurrence is left out of the statistics. A count of 1 is kept, since the code still needs a
    // place in the table.
    if (counts[lastCode] > 1) {
        --counts[lastCode];
        --total;
    }
    int16_t norm[64];
    if (!normalizeFseCounts(norm, tableLog, counts, total, maxCode, total > 2047))
        throw ZstdSequencesEncoderException("One code takes every sequence");
    const int size = writeFseTableDescription(out, int(at), norm, maxCode, tableLog);
    buildFseEncodingTable(slot.next, norm, maxCode, tableLog);
    slot.nextBuilt = true;
    slot.nextRepeatAllowed = true;
    return size;
}

// Places the state in a cell of symbol s without writing bits, as no earlier state has to be
// recoverable.
inline void fseStart(uint32_t &state, const FseEncodingTable &t, uint32_t s)
{
    const FseSymbolTransform &tt = t.symbols[s];
    const int nb = (tt.deltaNbBits + 32768) >> 16;
    const int32_t value = (nb << 16) - tt.deltaNbBits;
    state = t.stateTable[(value >> nb) + tt.deltaFindState];
}

// Writes the low nb bits of the state and lets the remaining high bits select the next one. The
// sum's upper half gives nb, so it depends on both the symbol and the current state.
inline void fseEncode(BitWriter &w, uint32_t &state, const FseEncodingTable &t, uint32_t s)
{
    const FseSymbolTransform &tt = t.symbols[s];
    const int nb = int((int32_t(state) + tt.deltaNbBits) >> 16) & 63;
    w.add(state, nb);
    state = t.stateTable[(state >> nb) + uint32_t(tt.deltaFindState)];
}

// The decoder reads this stream backwards, so sequences go in from last to first and, within each,
// every value in the reverse of its reading order. Changing any order here breaks decoding.
int64_t encodeSequencesBitstream(ZstdSequenceCoder &c, uint8_t *out, int64_t at, int64_t capacity,
                                 const ZstdSequenceStore &store, int64_t first, int64_t end)
{
    const FseEncodingTable &ll = c.slots[0].nextBuilt ? c.slots[0].next : c.slots[0].current;
    const FseEncodingTable &of = c.slots[1].nextBuilt ? c.slots[1].next : c.slots[1].current;
    const FseEncodingTable &ml = c.slots[2].nextBuilt ? c.slots[2].next : c.slots[2].current;
    BitWriter w(out, at, capacity);
    auto extras = [&](const ZstdSequence &s) {
        const uint32_t llc = s.codes & 63, mlc = (s.codes >> 6) & 63, ofc = (s.codes >> 12) & 63;
        w.add(s.literalLength - literalLengthBaselines[llc], (s.codes >> 18) & 31);
        w.add(s.matchLengthMinus3 + 3 - matchLengthBaselines[mlc], (s.codes >> 23) & 31);
        w.flush();
        w.add(s.offsetValue - (1u << ofc), int(ofc));
        w.flush();
    };
    const ZstdSequence &last = store.sequences[size_t(end - 1)];
    uint32_t mlState, ofState, llState;
    fseStart(mlState, ml, (last.codes >> 6) & 63);
    fseStart(ofState, of, (last.codes >> 12) & 63);
    fseStart(llState, ll, last.codes & 63);
    extras(last);
    for (int64_t i = end - 2; i >= first; --i) {
        const ZstdSequence &s = store.sequences[size_t(i)];
        fseEncode(w, ofState, of, (s.codes >> 12) & 63);
        fseEncode(w, mlState, ml, (s.codes >> 6) & 63);
        fseEncode(w, llState, ll, s.codes & 63);
        w.flush();
        extras(s);
        if (w.overflow)
            return -1;
    }
    // Written last and so read first: the decoder takes the literal length state, then offset,
    // then match length.
    w.add(mlState, ml.log);
    w.add(ofState, of.log);
    w.add(llState, ll.log);
    const int64_t endPos = w.close();
    if (endPos < 0)
        return -1;
    return endPos - at;
}

} // namespace

int64_t writeSequencesSection(ZstdSequenceCoder &c, uint8_t *out, int64_t at, int64_t capacity,
                              ZstdSequenceStore &store, int64_t firstSequence, int64_t endSequence)
{
    // Reset before any return, so that committing after an empty section keeps the current tables
    // and their repeat permission.
    for (FseTableSlot &slot : c.slots) {
        slot.nextBuilt = false;
        slot.nextRepeatAllowed = slot.repeatAllowed;
    }
    // Room for the count and modes byte plus 128 bytes per description, because those are written
    // without further checks.
    if (capacity - at < 4 + 3 * 128)
        return -1;
    const int64_t n = endSequence - firstSequence;
    int64_t p = at;
    if (n <= 127) {
        out[p++] = uint8_t(n);
    } else if (n <= 32511) {
        // 300 sequences become 129 and 44. The largest count here, 32511, gives a first byte of
        // 254, leaving 255 to mark the three-byte form.
        out[p++] = uint8_t((n >> 8) + 128);
        out[p++] = uint8_t(n & 0xFF);
    } else {
        out[p++] = 255;
        out[p++] = uint8_t((n - 32512) & 0xFF);
        out[p++] = uint8_t((n - 32512) >> 8);
    }
    if (n == 0)
        return p - at;
    computeSequenceCodes(c, store, firstSequence, endSequence);
    const uint32_t lastCodes = store.sequences[size_t(endSequence - 1)].codes;
    // The modes are known only after the descriptions behind them are written, so their byte is
    // reserved now and filled in afterwards.
    const int64_t modesAt = p++;
    p += chooseFieldTable(c, 0, c.llHistogram, n, lastCodes & 63, out, p);
    p += chooseFieldTable(c, 1, c.ofHistogram, n, (lastCodes >> 12) & 63, out, p);
    p += chooseFieldTable(c, 2, c.mlHistogram, n, (lastCodes >> 6) & 63, out, p);
    out[modesAt] = uint8_t(c.modes[0] << 6 | c.modes[1] << 4 | c.modes[2] << 2);
    const int64_t bits = encodeSequencesBitstream(c, out, p, capacity, store, firstSequence, endSequence);
    if (bits < 0)
        return -1;
    return p + bits - at;
}

namespace {

int64_t estimateFieldSize(const ZstdSequenceCoder &c, int field, const uint32_t *histogram, int largestCode, int64_t n)
{
    const FseTableSlot &slot = c.slots[field];
    const FieldInfo &info = fields[field];
    int maxCode = 0;
    for (int s = 0; s <= largestCode; ++s)
        if (histogram[s] > 0)
            maxCode = s;
    uint64_t bits = 0;
    switch (c.modes[field]) {
    case 1:
        break;
    case 0:
        bits = fsePredefinedCost(info.distribution, info.distributionLog, histogram,
                                 std::min(maxCode, info.distributionLast));
        break;
    default: {
        const FseEncodingTable &t = slot.nextBuilt ? slot.next : slot.current;
        const int64_t cost = fseRepeatCost(t, histogram, maxCode);
        // A flat 10 bytes per sequence, already in bytes, when the table cannot code some symbol.
        if (cost < 0)
            return n * 10;
        bits = uint64_t(cost) >> 8;
    }
    }
    for (int s = 0; s <= maxCode; ++s) {
        const uint32_t extra =
            field == 0 ? literalLengthExtraBits[s] : (field == 1 ? uint32_t(s) : matchLengthExtraBits[s]);
        bits += uint64_t(histogram[s]) * extra;
    }
    return int64_t(bits / 8);
}

// Applies one offset value to a history as the decoder does. Without literals the repeat codes
// shift by one, and the third means the newest offset less 1: {8, 4, 1} with value 3 becomes {7,
// 8, 4}, while value 2 after literals gives {4, 8, 1}.
void stepHistory(uint32_t *h, uint32_t v, bool ll0)
{
    if (v > 3) {
        h[2] = h[1];
        h[1] = h[0];
        h[0] = v - 3;
        return;
    }
    const uint32_t k = v - 1 + (ll0 ? 1 : 0);
    if (k == 0)
        return;
    const uint32_t off = k == 3 ? h[0] - 1 : h[k];
    h[2] = k >= 2 ? h[1] : h[2];
    h[1] = h[0];
    h[0] = off;
}

} // namespace

// Overwrites the next tables, modes and histograms, so a call between writing a section and
// committing it would replace the tables to be committed.
int64_t estimateSequencesSize(ZstdSequenceCoder &c, uint8_t *scratch, ZstdSequenceStore &store, int64_t from,
                              int64_t to)
{
    const int64_t n = to - from;
    const int64_t header = 2 + (n > 127 ? 1 : 0) + (n > 32511 ? 1 : 0);
    if (n == 0)
        return header;
    for (FseTableSlot &slot : c.slots) {
        slot.nextBuilt = false;
        slot.nextRepeatAllowed = slot.repeatAllowed;
    }
    computeSequenceCodes(c, store, from, to);
    const uint32_t lastCodes = store.sequences[size_t(to - 1)].codes;
    int64_t d = 0;
    d += chooseFieldTable(c, 0, c.llHistogram, n, lastCodes & 63, scratch, d);
    d += chooseFieldTable(c, 1, c.ofHistogram, n, (lastCodes >> 12) & 63, scratch, d);
    d += chooseFieldTable(c, 2, c.mlHistogram, n, (lastCodes >> 6) & 63, scratch, d);
    return header + d + estimateFieldSize(c, 0, c.llHistogram, 35, n) + estimateFieldSize(c, 1, c.ofHistogram, 31, n) +
        estimateFieldSize(c, 2, c.mlHistogram, 52, n);
}

void resolveRepeatOffsets(uint32_t *decoderHistory, uint32_t *coderHistory, ZstdSequenceStore &store, int64_t from,
                          int64_t to)
{
    for (int64_t i = from; i < to; ++i) {
        ZstdSequence &s = store.sequences[size_t(i)];
        const uint32_t v = s.offsetValue;
        const bool ll0 = s.literalLength == 0;
        if (v <= 3) {
            const uint32_t k = v - 1 + (ll0 ? 1 : 0);
            const uint32_t coderOff = k == 3 ? coderHistory[0] - 1 : coderHistory[k];
            const uint32_t decoderOff = k == 3 ? decoderHistory[0] - 1 : decoderHistory[k];
            // The match was found with the coder's offset, so that offset is written out in full.
            // With coder history {8, 4, 1}, decoder history {4, 8, 1} and code 1 after literals,
            // the value becomes 11.
            if (coderOff != decoderOff)
                s.offsetValue = coderOff + 3;
        }
        stepHistory(decoderHistory, s.offsetValue, ll0);
        // Steps with the original value, as the match finder did, while the decoder's history
        // follows the rewritten one.
        stepHistory(coderHistory, v, ll0);
    }
}

// Call this only for a block whose section is really emitted: repeat mode refers to the table the
// decoder last read, and committing a dropped block would put the two out of step.
void commitSequenceTables(ZstdSequenceCoder &c)
{
    for (FseTableSlot &slot : c.slots) {
        if (slot.nextBuilt)
            std::swap(slot.current, slot.next);
        slot.repeatAllowed = slot.nextRepeatAllowed;
    }
}

} // namespace quorvel::codecs
