/*
 * Cuts input into zstd blocks and writes each one raw, as a repeated byte or entropy coded. After
 * initZstdBlockCompressor has set up a frame, nextZstdBlockSize chooses block ends from byte
 * statistics, and compressZstdBlock finds the sequences and may divide them again by estimated
 * coded size. Coded bytes are built in the scratch buffer first, so a poor result can be dropped
 * in favour of the raw bytes. Repeat offsets and entropy tables have to match what a decoder will
 * have seen, so they move on only with blocks written in coded form.
 */
#include "app/files/codecs/zstd/zstd_block_compressor.h"

#include "app/files/io/byte_output.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel::codecs {
namespace {

bool isSingleByteRun(const uint8_t *b, int64_t start, int64_t end)
{
    for (int64_t i = start + 1; i < end; ++i)
        if (b[i] != b[start])
            return false;
    return true;
}

// Codes one range of sequences and literals into scratch and returns the form to write: 0 for raw,
// 1 for a single repeated byte, otherwise the coded size. No table is committed here; the callers
// do that once they write the coded form.
int64_t entropyCodeBlock(ZstdBlockCompressor &c, const uint8_t *buffer, int64_t blockStart, int64_t blockSize,
                         int64_t firstSequence, int64_t endSequence, int64_t firstLiteral, int64_t endLiteral,
                         bool firstBlock)
{
    ZstdSequenceStore &store = c.store;
    const int64_t sequences = endSequence - firstSequence;
    const int64_t literalCount = endLiteral - firstLiteral;
    const bool suspect = sequences == 0 || (literalCount / sequences) > 19;
    uint8_t *out = c.scratch.data();
    const int64_t capacity = int64_t(c.scratch.size());
    int64_t total = 0;
    const int64_t litSize =
        compressLiterals(c.literalEncoder, out, capacity, store.literals.data(), firstLiteral, endLiteral, suspect);
    const int64_t seqSize =
        writeSequencesSection(c.sequenceCoder, out, litSize, capacity, store, firstSequence, endSequence);
    if (seqSize >= 0) {
        total = litSize + seqSize;
        // Coding has to save a share of the block plus 2 bytes. With 131072 bytes and a shift of 6
        // that is 2048 + 2, so a total of 129022 or more falls back to raw.
        if (total >= blockSize - (blockSize >> c.minimumGainShift) - 2)
            total = 0;
    }
    // The run test may read the whole range, so it is tried only when the coded size is below 25
    // or already given up as 0.
    if (!firstBlock && total < 25 && blockSize > 1 && isSingleByteRun(buffer, blockStart, blockStart + blockSize))
        return 1;
    return total;
}

// Literals after the last sequence belong to the last range, so a range ending there runs to
// literalCount; the entry in literalStarts leaves them out.
int64_t literalEndOf(const ZstdBlockCompressor &c, int64_t endSequence)
{
    return endSequence == c.store.sequenceCount ? c.store.literalCount : c.literalStarts[size_t(endSequence)];
}

int64_t estimatePartitionSize(ZstdBlockCompressor &c, int64_t lo, int64_t hi)
{
    return estimateLiteralsSize(c.literalEncoder, c.store.literals.data(), c.literalStarts[size_t(lo)],
                                literalEndOf(c, hi)) +
        estimateSequencesSize(c.sequenceCoder, c.scratch.data(), c.store, lo, hi) + 3;
}

// Halves the range by sequence count as long as the two halves are estimated smaller than the
// whole, block headers included. Recording mid between the two recursive calls keeps the split
// points in ascending order, which compressSplitBlock relies on.
void splitSequencesRecursively(ZstdBlockCompressor &c, int64_t lo, int64_t hi, int &count)
{
    if (hi - lo < 300 || count >= 196)
        return;
    const int64_t whole = estimatePartitionSize(c, lo, hi);
    const int64_t mid = (lo + hi) / 2;
    if (estimatePartitionSize(c, lo, mid) + estimatePartitionSize(c, mid, hi) < whole) {
        splitSequencesRecursively(c, lo, mid, count);
        c.partitions[size_t(count++)] = uint32_t(mid);
        splitSequencesRecursively(c, mid, hi, count);
    }
}

// Split points where coding the block's sequences in separate blocks pays.
int deriveBlockSplits(ZstdBlockCompressor &c)
{
    const int64_t n = c.store.sequenceCount;
    if (n <= 4)
        return 0;
    // There is one entry more than there are sequences, for the end of the last one: literal
    // lengths of 2, 0 and 5 give 0, 2, 2, 7.
    c.literalStarts.resize(size_t(n) + 1);
    int64_t lit = 0;
    for (int64_t i = 0; i < n; ++i) {
        c.literalStarts[size_t(i)] = lit;
        lit += c.store.sequences[size_t(i)].literalLength;
    }
    c.literalStarts[size_t(n)] = lit;
    int count = 0;
    splitSequencesRecursively(c, 0, n, count);
    c.partitions[size_t(count)] = uint32_t(n);
    return count;
}

void compressSplitBlock(ZstdBlockCompressor &c, const uint8_t *buffer, int64_t start, int64_t blockSize,
                        archive::ByteOutputBase &out, bool blockLast, uint32_t *repeatOffsets, const uint32_t *saved,
                        int splits, bool firstBlock)
{
    // Two histories are kept because a raw or repeated-byte partition carries no sequences to a
    // decoder. decoderHistory is set back to its earlier state after such a partition, while
    // coderHistory is not.
    uint32_t decoderHistory[3] = {saved[0], saved[1], saved[2]};
    uint32_t coderHistory[3] = {saved[0], saved[1], saved[2]};
    int64_t source = start;
    int64_t done = 0;
    int64_t firstSequence = 0;
    for (int j = 0; j <= splits; ++j) {
        const int64_t endSequence = j < splits ? c.partitions[size_t(j)] : c.store.sequenceCount;
        const int64_t firstLiteral = c.literalStarts[size_t(firstSequence)];
        const int64_t endLiteral = j == splits ? c.store.literalCount : c.literalStarts[size_t(endSequence)];
        int64_t size = 0;
        if (j == splits) {
            size = blockSize - done;
        } else {
            for (int64_t i = firstSequence; i < endSequence; ++i)
                size += int64_t(c.store.sequences[size_t(i)].literalLength) +
                    c.store.sequences[size_t(i)].matchLengthMinus3 + 3;
        }
        const uint32_t before[3] = {decoderHistory[0], decoderHistory[1], decoderHistory[2]};
        resolveRepeatOffsets(decoderHistory, coderHistory, c.store, firstSequence, endSequence);
        const int64_t r =
            entropyCodeBlock(c, buffer, source, size, firstSequence, endSequence, firstLiteral, endLiteral, firstBlock);
        const bool last = j == splits && blockLast;
        if (r <= 1) {
            writeZstdBlockHeader(out, last, r == 1 ? 1 : 0, size);
            out.writeBytes(buffer + source, r == 1 ? 1 : size);
            std::copy(before, before + 3, decoderHistory);
        } else {
            writeZstdBlockHeader(out, last, 2, r);
            out.writeBytes(c.scratch.data(), r);
            commitSequenceTables(c.sequenceCoder);
            commitLiteralTable(c.literalEncoder);
        }
        source += size;
        done += size;
        firstSequence = endSequence;
    }
    std::copy(decoderHistory, decoderHistory + 3, repeatOffsets);
}

void clearHistogram(uint32_t *t, int hashLog)
{
    std::fill(t, t + (1 << hashLog), 0u);
}

// Counts sampled bytes when hashLog is 8, hashed byte pairs otherwise. A pair reads one byte past
// the sampled position, so a limit of 8191 keeps it within an 8192-byte chunk.
void recordFingerprint(const uint8_t *b, int64_t from, int64_t limit, uint32_t *table, int rate, int hashLog)
{
    clearHistogram(table, hashLog);
    for (int64_t i = 0; i < limit; i += rate) {
        const int64_t p = from + i;
        uint32_t h;
        if (hashLog == 8)
            h = b[p];
        else
            h = (uint32_t(b[p] | (b[p + 1] << 8)) * 0x9E3779B9u) >> (32 - hashLog);
        ++table[h];
    }
}

// Compares histograms of different totals without dividing, by multiplying each count by the other
// side's total. Counts of 3 out of 10 and 6 out of 20 give 3 * 20 - 6 * 10 = 0.
int64_t fingerprintDistance(const uint32_t *a, int64_t na, const uint32_t *bT, int64_t nb, int hashLog)
{
    int64_t d = 0;
    for (int i = 0; i < (1 << hashLog); ++i)
        d += std::llabs(int64_t(a[i]) * nb - int64_t(bT[i]) * na);
    return d;
}

// The threshold is 14/16 of np * nn, raised by 1/16 per penalty point. For 512 samples on each
// side and no penalty it is 229376, where histograms with nothing in common reach 524288.
bool fingerprintsDiffer(const uint32_t *past, int64_t np, const uint32_t *fresh, int64_t nn, int penalty, int hashLog)
{
    return fingerprintDistance(past, np, fresh, nn, hashLog) >= np * nn * (14 + penalty) / 16;
}

int64_t splitBlockByChunks(BlockSplitWorkspace &w, const uint8_t *b, int64_t start, int64_t size, int level)
{
    static const int rates[4] = {43, 11, 5, 1};
    static const int logs[4] = {8, 9, 10, 10};
    const int rate = rates[level], hashLog = logs[level];
    int penalty = 3;
    recordFingerprint(b, start, 8191, w.past, rate, hashLog);
    int64_t nPast = 8191 / rate;
    // Each 8192-byte chunk is compared with the merged counts of those before it, and the block
    // ends ahead of the first that differs. The penalty falls from 3 to 0 over the first merges,
    // so an early split needs a clearer difference.
    for (int64_t pos = 8192; pos <= size - 8192; pos += 8192) {
        recordFingerprint(b, start + pos, 8191, w.fresh, rate, hashLog);
        const int64_t nNew = 8191 / rate;
        if (fingerprintsDiffer(w.past, nPast, w.fresh, nNew, penalty, hashLog))
            return pos;
        for (int i = 0; i < (1 << hashLog); ++i)
            w.past[i] += w.fresh[i];
        nPast += nNew;
        if (penalty > 0)
            --penalty;
    }
    return size;
}

int64_t splitBlockFromBorders(BlockSplitWorkspace &w, const uint8_t *b, int64_t start, int64_t size)
{
    recordFingerprint(b, start, 512, w.past, 1, 8);
    recordFingerprint(b, start + size - 512, 512, w.fresh, 1, 8);
    if (!fingerprintsDiffer(w.past, 512, w.fresh, 512, 0, 8))
        return size;
    recordFingerprint(b, start + size / 2 - 256, 512, w.middle, 1, 8);
    const int64_t dBegin = fingerprintDistance(w.past, 512, w.middle, 512, 8);
    const int64_t dEnd = fingerprintDistance(w.fresh, 512, w.middle, 512, 8);
    // A middle about equally far from both ends puts the cut at the centre. If it resembles the
    // end more, the change lies in the first half, hence the cut at a quarter. For 131072 bytes
    // the cuts are 65536, 32768 and 98304.
    if (std::llabs(dBegin - dEnd) <= 87380)
        return size / 2;
    return dEnd < dBegin ? size / 4 : size - size / 4;
}

} // namespace

void initZstdBlockCompressor(ZstdBlockCompressor &c, int64_t blockLimit, const ZstdParams &p)
{
    c.firstBlock = true;
    ZstdLiteralEncoder &le = c.literalEncoder;
    le.previousValid = false;
    le.nextValid = false;
    le.newTable = false;
    le.minimumLiteralCount = 64;
    if (p.matcherFamily == 5)
        le.minimumLiteralCount = p.strategy == 7 ? 32 : (p.strategy == 8 ? 16 : 8);
    le.compressionOff = p.matcherFamily == 0 && p.targetLength > 0;
    le.minimumGainShift = p.strategy == 8 ? 7 : (p.strategy == 9 ? 8 : 6);
    le.preferPrevious = p.matcherFamily <= 2;
    le.previous.optimalDepth = le.next.optimalDepth = p.strategy >= 8;
    c.matchState.init(p);
    c.store.init(blockLimit, p.minimumMatch);
    c.sequenceCoder = ZstdSequenceCoder{};
    c.sequenceCoder.matcherFamily = p.matcherFamily;
    c.scratch.assign(size_t(blockLimit + blockLimit / 2 + 1024), 0);
    c.minimumGainShift = le.minimumGainShift;
    c.postSplit = p.matcherFamily == 5 && p.windowLog >= 17;
    c.partitions.assign(198, 0);
}

// Content is examined just for sizes of at least 131072 and savings of at least 3. matcherFamily
// indexes a table of six, so it has to be 0..5.
int64_t nextZstdBlockSize(BlockSplitWorkspace &w, const uint8_t *buffer, int64_t start, int64_t remaining,
                          int64_t blockLimit, const ZstdParams &p, int64_t savings)
{
    const int64_t size = std::min(remaining, blockLimit);
    if (size < 131072 || savings < 3)
        return size;
    static const int levels[6] = {0, 1, 2, 2, 3, 4};
    int level = levels[p.matcherFamily];
    if (p.matcherFamily == 3 && p.lookaheadDepth > 1)
        level = 3;
    if (level == 0)
        return splitBlockFromBorders(w, buffer, start, size);
    return splitBlockByChunks(w, buffer, start, size, level - 1);
}

// Packs the last flag into bit 0, the type into bits 1 and 2 and the size from bit 3 on, low byte
// first. A last block of type 2 with 1000 bytes gives 8005, written as 45 1F 00.
void writeZstdBlockHeader(archive::ByteOutputBase &out, bool last, int type, int64_t size)
{
    out.writeByte(uint8_t(((type << 1) | (last ? 1 : 0) | (size << 3)) & 0xFF));
    out.writeByte(uint8_t((size >> 5) & 0xFF));
    out.writeByte(uint8_t((size >> 13) & 0xFF));
}

void compressZstdBlock(ZstdBlockCompressor &c, const uint8_t *buffer, int64_t bufferSize, int64_t start, int64_t end,
                       int64_t lowLimit, archive::ByteOutputBase &out, bool last, uint32_t *repeatOffsets)
{
    const bool firstBlock = c.firstBlock;
    c.firstBlock = false;
    const int64_t size = end - start;
    if (size > 0) {
        // The offsets as they stood before the block; they are put back when it is written raw or
        // as a repeated byte, since a decoder then sees no sequences.
        uint32_t saved[3] = {repeatOffsets[0], repeatOffsets[1], repeatOffsets[2]};
        buildZstdSequences(c.matchState, buffer, bufferSize, start, end, lowLimit, c.store, repeatOffsets);
        if (c.postSplit) {
            const int splits = deriveBlockSplits(c);
            if (splits > 0) {
                compressSplitBlock(c, buffer, start, size, out, last, repeatOffsets, saved, splits, firstBlock);
                return;
            }
        }
        const int64_t r =
            entropyCodeBlock(c, buffer, start, size, 0, c.store.sequenceCount, 0, c.store.literalCount, firstBlock);
        if (r == 1) {
            std::copy(saved, saved + 3, repeatOffsets);
            writeZstdBlockHeader(out, last, 1, size);
            out.writeByte(buffer[start]);
            return;
        }
        if (r >= 2) {
            writeZstdBlockHeader(out, last, 2, r);
            out.writeBytes(c.scratch.data(), r);
            commitSequenceTables(c.sequenceCoder);
            commitLiteralTable(c.literalEncoder);
            return;
        }
        std::copy(saved, saved + 3, repeatOffsets);
    }
    // An empty range also ends up here and gives a raw block of size 0, which can still carry the
    // last flag.
    writeZstdBlockHeader(out, last, 0, size);
    if (size > 0)
        out.writeBytes(buffer + start, size);
}

void writeZstdFrameHeader(archive::ByteOutputBase &out, int64_t contentSize, bool singleSegment, bool checksum,
                          int windowLog)
{
    out.writeUint32Le(0xFD2FB528u);
    int fcsCode;
    int fcsBytes;
    if (singleSegment && contentSize < 256) {
        fcsCode = 0;
        fcsBytes = 1;
    } else if (contentSize >= 256 && contentSize <= 65791) {
        // Two-byte sizes are stored minus 256, which is why they reach 65791; 300 is written as
        // 44. A size under 256 without a single segment takes four bytes, because code 0 would
        // then mean that no size is given.
        fcsCode = 1;
        fcsBytes = 2;
    } else if (uint64_t(contentSize) > 0xFFFFFFFEull) {
        fcsCode = 3;
        fcsBytes = 8;
    } else {
        fcsCode = 2;
        fcsBytes = 4;
    }
    out.writeByte(uint8_t(fcsCode << 6 | (singleSegment ? 32 : 0) | (checksum ? 4 : 0)));
    // A windowLog of 20 gives 10 << 3, or 0x50. A single segment has no such byte, as its content
    // size serves as the window.
    if (!singleSegment)
        out.writeByte(uint8_t((windowLog - 10) << 3));
    const uint64_t value = fcsBytes == 2 ? uint64_t(contentSize - 256) : uint64_t(contentSize);
    for (int i = 0; i < fcsBytes; ++i)
        out.writeByte(uint8_t(value >> (8 * i)));
}

} // namespace quorvel::codecs
