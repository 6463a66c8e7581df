/*
 * Turns bytes into one bzip2 stream, a block at a time. Added bytes have their long runs shortened
 * on the way into the block buffer; when a block ends, its rotations are sorted, the resulting
 * bytes are move-to-front coded, and those symbols are written with two to six Huffman tables. The
 * stages share member state: the sort's pointers, the set of used bytes, the symbol list and its
 * frequencies. Blocks are not byte-aligned, so leftover bits carry from one to the next. start
 * must run before bytes are added, and finish must run last to write the final block, the combined
 * CRC and the padding.
 */
#include "app/files/codecs/bzip2/bzip2_encoder.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/bzip2/bzip2_crc.h"

#include <algorithm>
#include <cstring>

namespace quorvel::codecs {

namespace {

constexpr int kTables = 6;
// The largest alphabet comes from a block using all 256 byte values: two zero-run symbols, 255
// non-zero list positions and the end-of-block symbol.
constexpr int kMaxAlphabet = 258;
constexpr int kGroupSize = 50;
constexpr int kMaxSelectors = 18002;
constexpr int kMaxCodeLength = 17;
constexpr size_t kPendingBytes = 4096;
const char *const kBlockFailed = "bzip2: a block could not be coded";

// Code lengths of one table from its symbol frequencies, limited to maxLength.
bool codeLengths(uint8_t *lengths, const int32_t *frequencies, int alphaSize, int maxLength)
{
    // Symbols are numbered from 1 here, since entry 0 is a sentinel: its weight of 0 stops the
    // upward walk at the root without a bounds test.
    int32_t heap[kMaxAlphabet + 2];
    int32_t weight[kMaxAlphabet * 2];
    int32_t parent[kMaxAlphabet * 2];
    // A weight keeps the frequency in its upper 24 bits and the subtree depth in its low 8. An
    // unused symbol counts as 1, so every symbol gets a code and any table can code any group.
    for (int i = 0; i < alphaSize; ++i)
        weight[i + 1] = (frequencies[i] == 0 ? 1 : frequencies[i]) << 8;

    for (;;) {
        int nodes = alphaSize;
        int heapSize = 0;
        heap[0] = 0;
        weight[0] = 0;
        parent[0] = -2;
        auto up = [&](int z) {
            const int32_t tmp = heap[z];
            while (weight[tmp] < weight[heap[z >> 1]]) {
                heap[z] = heap[z >> 1];
                z >>= 1;
            }
            heap[z] = tmp;
        };
        auto down = [&](int z) {
            const int32_t tmp = heap[z];
            for (;;) {
                int y = z << 1;
                if (y > heapSize)
                    break;
                if (y < heapSize && weight[heap[y + 1]] < weight[heap[y]])
                    ++y;
                if (weight[tmp] < weight[heap[y]])
                    break;
                heap[z] = heap[y];
                z = y;
            }
            heap[z] = tmp;
        };
        for (int i = 1; i <= alphaSize; ++i) {
            parent[i] = -1;
            heap[++heapSize] = i;
            up(heapSize);
        }
        if (heapSize >= kMaxAlphabet + 2)
            return false;
        while (heapSize > 1) {
            const int n1 = heap[1];
            heap[1] = heap[heapSize--];
            down(1);
            const int n2 = heap[1];
            heap[1] = heap[heapSize--];
            down(1);
            ++nodes;
            if (nodes >= kMaxAlphabet * 2)
                return false;
            parent[n1] = parent[n2] = nodes;
            const int32_t w1 = weight[n1], w2 = weight[n2];
            // Adds the frequencies and takes the greater depth plus one. Merging leaves of 3 and 5
            // gives frequency 8, depth 1. With equal frequencies the shallower subtree is lighter
            // and merges first, which keeps codes short.
            weight[nodes] = int32_t((uint32_t(w1) & 0xFFFFFF00u) + (uint32_t(w2) & 0xFFFFFF00u)) |
                (1 + std::max(w1 & 0xFF, w2 & 0xFF));
            parent[nodes] = -1;
            heap[++heapSize] = nodes;
            up(heapSize);
        }
        bool tooLong = false;
        for (int i = 1; i <= alphaSize; ++i) {
            int depth = 0;
            // A leaf's code length is its number of steps to the root, whose parent is -1.
            for (int k = i; parent[k] >= 0; k = parent[k])
                ++depth;
            lengths[i - 1] = uint8_t(std::min(depth, 255));
            if (depth > maxLength)
                tooLong = true;
        }
        if (!tooLong)
            return true;
        for (int i = 1; i <= alphaSize; ++i) {
            // Flattens the frequencies and builds the tree again: 9 becomes 5, while 1 stays 1 and
            // never reaches 0. Repeating this evens out the weights until the longest code fits
            // maxLength.
            const int32_t j = 1 + ((weight[i] >> 8) / 2);
            weight[i] = j << 8;
        }
    }
}

} // namespace

// Only the address of output is kept, so it must stay alive until finish has drained the last
// bytes.
void Bzip2Encoder::start(archive::ByteOutputBase &output)
{
    m_output = &output;
    m_bitBuffer = 0;
    m_bitCount = 0;
    m_pending.clear();
    m_pending.reserve(kPendingBytes);
    for (uint8_t b : {0x42, 0x5A, 0x68, 0x39})
        writeBits(8, b);
    m_combinedCrc = 0;
    m_blockNumber = 0;
    int64_t n = 900000;
    // A known small input gets smaller buffers: a hint of 1000 gives 1000 + 250 + 64 = 1314
    // entries. The quarter extra covers runs of exactly four, which grow to five bytes.
    if (m_sizeHint >= 0 && m_sizeHint + m_sizeHint / 4 + 64 < 900000)
        n = m_sizeHint + m_sizeHint / 4 + 64;
    // The hint serves one stream only; a later start without a new hint gets full-size buffers.
    m_sizeHint = -1;
    m_sort.block.assign(size_t(n + kBzip2Overshoot), 0);
    m_sort.quadrant.assign(size_t(n + kBzip2Overshoot), 0);
    m_sort.pointers.assign(size_t(n), 0);
    m_sort.buckets.assign(65537, 0);
    // One entry more than the block, for the end-of-block symbol. Zero runs never code to more
    // symbols than they have bytes.
    m_mtf.assign(size_t(n + 1), 0);
    // Room for the pending run and the run put in at the block end.
    m_fullAt = std::min<int64_t>(blockLimit, n - 12);
    initBlock();
}

// Resets what belongs to a single block. The value 256 lies outside the byte range and means that
// no run is pending; the combined CRC and the bit buffer are left alone because they span blocks.
void Bzip2Encoder::initBlock()
{
    std::fill(std::begin(m_inUse), std::end(m_inUse), false);
    m_blockLength = 0;
    m_blockCrc = 0xFFFFFFFFu;
    m_runByte = 256;
    m_runLength = 0;
}

// Stores the pending run: up to three bytes as they are, longer ones as four bytes plus a count of
// the rest. A run of 4 ends in count 0, a run of 255 in count 251.
void Bzip2Encoder::putRun()
{
    const uint8_t c = uint8_t(m_runByte);
    // The CRC covers the original bytes, so it counts the whole run and not its shortened form.
    for (int i = 0; i < m_runLength; ++i)
        m_blockCrc = updateBzip2Crc(m_blockCrc, c);
    m_inUse[c] = true;
    uint8_t *block = m_sort.block.data();
    if (m_runLength <= 3) {
        for (int i = 0; i < m_runLength; ++i)
            block[m_blockLength++] = c;
        return;
    }
    for (int i = 0; i < 4; ++i)
        block[m_blockLength++] = c;
    const uint8_t extra = uint8_t(m_runLength - 4);
    // The count is an ordinary byte of the block, so it must be marked as used or moveToFront
    // would reject it.
    m_inUse[extra] = true;
    block[m_blockLength++] = extra;
}

void Bzip2Encoder::addByte(uint8_t byte)
{
    if (m_blockLength >= m_fullAt && !endBlock())
        throw archive::CodecException(kBlockFailed);
    if (byte == m_runByte && m_runLength < 255) {
        ++m_runLength;
        return;
    }
    // Short path for a run of one, with the same effect as putRun. m_runLength is already 1 and so
    // also fits the new byte.
    if (m_runByte < 256 && m_runLength == 1 && byte != m_runByte) {
        const uint8_t c = uint8_t(m_runByte);
        m_blockCrc = updateBzip2Crc(m_blockCrc, c);
        m_inUse[c] = true;
        m_sort.block[size_t(m_blockLength++)] = c;
        m_runByte = byte;
        return;
    }
    if (m_runByte < 256)
        putRun();
    m_runByte = byte;
    m_runLength = 1;
}

// Gives the number of bytes taken, including the one that filled the block, so the caller can end
// the block and go on from there.
int64_t Bzip2Encoder::addBytesUntilBlockFull(const uint8_t *data, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        addByte(data[i]);
        if (blockFull())
            return i + 1;
    }
    return n;
}

void Bzip2Encoder::addBytes(const uint8_t *data, int64_t n)
{
    while (n > 0) {
        const int64_t taken = addBytesUntilBlockFull(data, n);
        data += taken;
        n -= taken;
        if (blockFull() && !endBlock())
            throw archive::CodecException(kBlockFailed);
    }
}

bool Bzip2Encoder::endBlock()
{
    // With nothing stored and no run pending, no block is written; empty input therefore gives a
    // stream without blocks.
    if (m_blockLength == 0 && m_runByte == 256)
        return true;
    // The pending run must go in before the CRC is completed and the block is coded, as it belongs
    // to this block.
    if (m_runByte < 256)
        putRun();
    m_runByte = 256;
    m_runLength = 0;
    m_blockCrc = ~m_blockCrc;
    if (!codeBlock())
        return false;
    // The combined CRC depends on block order, so each block is folded in as soon as it is coded
    // and before initBlock clears its CRC.
    m_combinedCrc = combineBzip2Crc(m_combinedCrc, m_blockCrc);
    ++m_blockNumber;
    initBlock();
    return true;
}

bool Bzip2Encoder::codeBlock()
{
    if (m_blockLength == 0)
        return true;
    m_origin = sortBzip2Rotations(m_sort, m_blockLength, m_workFactor);
    if (m_origin < 0)
        return false;
    for (uint8_t b : {0x31, 0x41, 0x59, 0x26, 0x53, 0x59})
        writeBits(8, b);
    writeBits(16, m_blockCrc >> 16);
    writeBits(16, m_blockCrc & 0xFFFF);
    writeBits(1, 0);
    writeBits(24, uint32_t(m_origin));
    if (!moveToFront())
        return false;
    return writeHuffmanStage();
}

// Recodes the sorted block as list positions and zero runs. Symbols 0 and 1 spell run lengths,
// position p is sent as p + 1, and the end symbol is m_usedCount + 1, just above the highest
// possible position code.
bool Bzip2Encoder::moveToFront()
{
    uint8_t symbolOf[256] = {};
    m_usedCount = 0;
    // Used bytes are renumbered densely in rising order, which keeps the alphabet as small as the
    // block allows.
    for (int i = 0; i < 256; ++i)
        if (m_inUse[i])
            symbolOf[i] = uint8_t(m_usedCount++);
    const int endOfBlock = m_usedCount + 1;
    std::fill(std::begin(m_frequencies), std::end(m_frequencies), 0);
    uint8_t list[256];
    for (int i = 0; i < 256; ++i)
        list[i] = uint8_t(i);
    const uint8_t *block = m_sort.block.data();
    const uint32_t *ptr = m_sort.pointers.data();
    uint16_t *out = m_mtf.data();
    int64_t written = 0;
    int64_t zeros = 0;
    auto flushZeros = [&]() {
        if (zeros == 0)
            return;
        // Writes the run length in base 2 with digits worth 1 and 2, lowest first. Five zeros: x =
        // 4 writes 0, x = 1 writes 1, read back as 1 + 2 * 2 = 5.
        int64_t x = zeros - 1;
        for (;;) {
            const uint16_t v = (x & 1) ? 1 : 0;
            out[written++] = v;
            ++m_frequencies[v];
            if (x < 2)
                break;
            x = (x - 2) / 2;
        }
        zeros = 0;
    };
    const int64_t n = m_blockLength;
    for (int64_t i = 0; i < n; ++i) {
        // Takes the byte before each sorted rotation's start, wrapping from the block's first byte
        // to its last.
        int64_t j = int64_t(ptr[i]) - 1;
        if (j < 0)
            j += n;
        const uint8_t symbol = symbolOf[block[j]];
        if (!m_inUse[block[j]] || symbol >= m_usedCount)
            return false;
        if (list[0] == symbol) {
            ++zeros;
            continue;
        }
        // The zeros came before this symbol, so their run must be written first.
        flushZeros();
        int at = 1;
        uint8_t previous = list[0];
        // Finds the symbol and shifts the entries before it back by one in the same walk. With a,
        // b, c in the list, c is found at 2, sent as 3, and leaves c, a, b.
        while (list[at] != symbol) {
            std::swap(previous, list[at]);
            ++at;
        }
        list[at] = previous;
        list[0] = symbol;
        out[written++] = uint16_t(at + 1);
        ++m_frequencies[at + 1];
    }
    flushZeros();
    out[written++] = uint16_t(endOfBlock);
    ++m_frequencies[endOfBlock];
    m_mtfCount = written;
    return true;
}

// Picks the tables and writes the rest of the block in the order a decoder needs: used bytes,
// selectors, code lengths, then the symbols.
bool Bzip2Encoder::writeHuffmanStage()
{
    const int alphaSize = m_usedCount + 2;
    const int64_t nMtf = m_mtfCount;
    const uint16_t *mtf = m_mtf.data();
    uint8_t lengths[kTables][kMaxAlphabet];
    std::memset(lengths, 15, sizeof lengths);
    if (nMtf <= 0)
        return false;
    const int groups = nMtf < 200 ? 2 : nMtf < 600 ? 3 : nMtf < 1200 ? 4 : nMtf < 2400 ? 5 : 6;

    {
        int parts = groups;
        int64_t remaining = nMtf;
        int gs = 0;
        while (parts > 0) {
            // Starting guess: each table gets a contiguous range of symbols holding about an equal
            // share of the total frequency. Symbols in its range cost 0 and others 15, which
            // steers the first pass.
            const int64_t target = remaining / parts;
            int ge = gs - 1;
            int64_t sum = 0;
            while (sum < target && ge < alphaSize - 1) {
                ++ge;
                sum += m_frequencies[ge];
            }
            // Every second table between the first and the last gives its final symbol back, so
            // that overshooting the target does not always favour the earlier tables.
            if (ge > gs && parts != groups && parts != 1 && ((groups - parts) % 2 == 1)) {
                sum -= m_frequencies[ge];
                --ge;
            }
            for (int v = 0; v < alphaSize; ++v)
                lengths[parts - 1][v] = (v >= gs && v <= ge) ? 0 : 15;
            --parts;
            gs = ge + 1;
            remaining -= sum;
        }
    }

    std::vector<uint8_t> selectors;
    int32_t passFrequencies[kTables][kMaxAlphabet];
    // Each pass assigns every group of 50 symbols to its cheapest table, then rebuilds the tables
    // from the groups they received. The selectors of the last pass are the ones written.
    for (int pass = 0; pass < 4; ++pass) {
        std::memset(passFrequencies, 0, sizeof passFrequencies);
        selectors.clear();
        for (int64_t gs = 0; gs < nMtf; gs += kGroupSize) {
            const int64_t ge = std::min<int64_t>(gs + kGroupSize, nMtf);
            // A group costs at most 50 * 17 = 850 bits, which needs more than 8 bits to hold.
            uint16_t cost[kTables] = {};
            for (int64_t i = gs; i < ge; ++i)
                for (int t = 0; t < groups; ++t)
                    cost[t] = uint16_t(cost[t] + lengths[t][mtf[i]]);
            int best = 0;
            for (int t = 1; t < groups; ++t)
                if (cost[t] < cost[best])
                    best = t;
            selectors.push_back(uint8_t(best));
            for (int64_t i = gs; i < ge; ++i)
                ++passFrequencies[best][mtf[i]];
        }
        for (int t = 0; t < groups; ++t)
            if (!codeLengths(lengths[t], passFrequencies[t], alphaSize, kMaxCodeLength))
                return false;
    }
    const int selectorCount = int(selectors.size());
    if (selectorCount >= 32768 || selectorCount > kMaxSelectors)
        return false;

    uint32_t codes[kTables][kMaxAlphabet];
    for (int t = 0; t < groups; ++t) {
        int minLength = 32, maxLength = 0;
        for (int i = 0; i < alphaSize; ++i) {
            minLength = std::min<int>(minLength, lengths[t][i]);
            maxLength = std::max<int>(maxLength, lengths[t][i]);
        }
        if (maxLength > kMaxCodeLength || minLength < 1)
            return false;
        // Canonical codes: shorter lengths first, and by symbol within a length. Lengths 1, 2, 2
        // give 0, 10, 11, so a decoder can rebuild the codes from the lengths alone.
        uint32_t code = 0;
        for (int len = minLength; len <= maxLength; ++len) {
            for (int i = 0; i < alphaSize; ++i)
                if (lengths[t][i] == len)
                    codes[t][i] = code++;
            code <<= 1;
        }
    }

    bool rangeUsed[16] = {};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            if (m_inUse[i * 16 + j])
                rangeUsed[i] = true;
    // Two-level map of the used bytes: 16 bits for the ranges, then 16 bits for each range in use.
    // Byte 97 is bit 1 of range 6.
    for (int i = 0; i < 16; ++i)
        writeBits(1, rangeUsed[i]);
    for (int i = 0; i < 16; ++i)
        if (rangeUsed[i])
            for (int j = 0; j < 16; ++j)
                writeBits(1, m_inUse[i * 16 + j]);

    writeBits(3, uint32_t(groups));
    writeBits(15, uint32_t(selectorCount));
    uint8_t order[kTables];
    for (int i = 0; i < groups; ++i)
        order[i] = uint8_t(i);
    // Selectors are sent as move-to-front positions in unary. From order 0, 1, 2, selector 2 is
    // written as 110, and a repeat of it as just 0.
    for (uint8_t s : selectors) {
        int j = 0;
        while (order[j] != s)
            ++j;
        for (int k = j; k > 0; --k)
            order[k] = order[k - 1];
        order[0] = s;
        for (int k = 0; k < j; ++k)
            writeBits(1, 1);
        writeBits(1, 0);
    }

    for (int t = 0; t < groups; ++t) {
        // Lengths are sent as differences from the previous one: 10 raises by one, 11 lowers by
        // one, 0 accepts. Going from 5 to 7 writes 10, 10, 0.
        int current = lengths[t][0];
        writeBits(5, uint32_t(current));
        for (int i = 0; i < alphaSize; ++i) {
            while (current < lengths[t][i]) {
                writeBits(2, 2);
                ++current;
            }
            while (current > lengths[t][i]) {
                writeBits(2, 3);
                --current;
            }
            writeBits(1, 0);
        }
    }

    int written = 0;
    // Must cut the symbols into the same groups as the selection passes, as each selector belongs
    // to a group by its index.
    for (int64_t gs = 0; gs < nMtf; gs += kGroupSize) {
        const int64_t ge = std::min<int64_t>(gs + kGroupSize, nMtf);
        const int t = selectors[size_t(written)];
        for (int64_t i = gs; i < ge; ++i)
            writeBits(lengths[t][mtf[i]], codes[t][mtf[i]]);
        ++written;
    }
    return written == selectorCount;
}

void Bzip2Encoder::finish()
{
    // Comes before the trailer, because the last block still has to enter the combined CRC.
    if (!endBlock())
        throw archive::CodecException(kBlockFailed);
    for (uint8_t b : {0x17, 0x72, 0x45, 0x38, 0x50, 0x90})
        writeBits(8, b);
    writeBits(16, m_combinedCrc >> 16);
    writeBits(16, m_combinedCrc & 0xFFFF);
    flushBits();
    drain();
}

// Appends the low n bits of value, highest first. n must stay below 32, where the shift in the
// mask would be undefined; this is why CRCs go out in two halves.
inline void Bzip2Encoder::writeBits(int n, uint32_t value)
{
    m_bitBuffer = (m_bitBuffer << n) | (value & ((1u << n) - 1));
    m_bitCount += n;
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        // Bits already sent stay above m_bitCount in the buffer; the cast to a byte drops them.
        m_pending.push_back(uint8_t(m_bitBuffer >> m_bitCount));
    }
    if (m_pending.size() >= kPendingBytes)
        drain();
}

void Bzip2Encoder::flushBits()
{
    if (m_bitCount > 0) {
        // Pads the last byte with zero bits on the right: a leftover 101 becomes 10100000.
        m_pending.push_back(uint8_t(m_bitBuffer << (8 - m_bitCount)));
        m_bitCount = 0;
    }
    m_bitBuffer = 0;
}

// Hands the gathered bytes on in pieces well below 64 KiB, so a buffered sink
// cuts its lists exactly as it would for single bytes.
void Bzip2Encoder::drain()
{
    if (!m_pending.empty()) {
        m_output->writeBytes(m_pending.data(), int64_t(m_pending.size()));
        m_pending.clear();
    }
}

// Compresses the input and puts its position back on success and on failure alike. Output already
// handed on before an exception is not taken back.
void bzip2CompressInput(archive::ByteInputBase &input, archive::ByteOutputBase &output)
{
    const bool inMemory = input.kind() == archive::ByteInputBase::Kind::memory;
    // Only an in-memory input has its length passed as the size hint; for others -1 selects
    // full-size buffers.
    Bzip2Encoder encoder(inMemory ? input.length() : -1);
    encoder.start(output);
    const int64_t saved = input.position();
    try {
        if (inMemory) {
            auto &memory = static_cast<archive::ByteInput &>(input);
            encoder.addBytes(memory.data() + memory.position(), memory.length());
        } else {
            std::vector<uint8_t> piece(65536);
            for (;;) {
                const int64_t got = input.readInto(piece.data(), int64_t(piece.size()));
                if (got <= 0)
                    break;
                encoder.addBytes(piece.data(), got);
            }
        }
        encoder.finish();
    } catch (...) {
        input.setPosition(saved);
        throw;
    }
    input.setPosition(saved);
}

} // namespace quorvel::codecs
