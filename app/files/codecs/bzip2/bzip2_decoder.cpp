/*
 * Decodes bzip2 streams that follow one another, from memory or from an input read in pieces. For
 * each stream decodeStream checks the header and gives each block to a fresh BlockDecoder, which
 * reads the code tables, rebuilds the sorted block in `tt` and follows its links to produce the
 * bytes. BlockOutput collects those bytes and their CRC; BitReader keeps the bit position across
 * blocks. Damaged data is reported as false, which may come after part of the output was written.
 * The `tt` memory is shared by the blocks and streams of a decoder and keeps its size.
 */
#include "app/files/codecs/bzip2/bzip2_decoder.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/bzip2/bzip2_crc.h"

#include <algorithm>
#include <cstring>

namespace quorvel::codecs {

namespace {

// The randomisation table of the bzip2 format (old encoders marked blocks
// randomised; decoders still undo it).
constexpr int16_t kRandomNumbers[512] = {
    619, 720, 127, 481, 931, 816, 813, 233, 566, 247, 985, 724, 205, 454, 863, 491, 741, 242, 949, 214, 733, 859, 335,
    708, 621, 574, 73,  654, 730, 472, 419, 436, 278, 496, 867, 210, 399, 680, 480, 51,  878, 465, 811, 169, 869, 675,
    611, 697, 867, 561, 862, 687, 507, 283, 482, 129, 807, 591, 733, 623, 150, 238, 59,  379, 684, 877, 625, 169, 643,
    105, 170, 607, 520, 932, 727, 476, 693, 425, 174, 647, 73,  122, 335, 530, 442, 853, 695, 249, 445, 515, 909, 545,
    703, 919, 874, 474, 882, 500, 594, 612, 641, 801, 220, 162, 819, 984, 589, 513, 495, 799, 161, 604, 958, 533, 221,
    400, 386, 867, 600, 782, 382, 596, 414, 171, 516, 375, 682, 485, 911, 276, 98,  553, 163, 354, 666, 933, 424, 341,
    533, 870, 227, 730, 475, 186, 263, 647, 537, 686, 600, 224, 469, 68,  770, 919, 190, 373, 294, 822, 808, 206, 184,
    943, 795, 384, 383, 461, 404, 758, 839, 887, 715, 67,  618, 276, 204, 918, 873, 777, 604, 560, 951, 160, 578, 722,
    79,  804, 96,  409, 713, 940, 652, 934, 970, 447, 318, 353, 859, 672, 112, 785, 645, 863, 803, 350, 139, 93,  354,
    99,  820, 908, 609, 772, 154, 274, 580, 184, 79,  626, 630, 742, 653, 282, 762, 623, 680, 81,  927, 626, 789, 125,
    411, 521, 938, 300, 821, 78,  343, 175, 128, 250, 170, 774, 972, 275, 999, 639, 495, 78,  352, 126, 857, 956, 358,
    619, 580, 124, 737, 594, 701, 612, 669, 112, 134, 694, 363, 992, 809, 743, 168, 974, 944, 375, 748, 52,  600, 747,
    642, 182, 862, 81,  344, 805, 988, 739, 511, 655, 814, 334, 249, 515, 897, 955, 664, 981, 649, 113, 974, 459, 893,
    228, 433, 837, 553, 268, 926, 240, 102, 654, 459, 51,  686, 754, 806, 760, 493, 403, 415, 394, 687, 700, 946, 670,
    656, 610, 738, 392, 760, 799, 887, 653, 978, 321, 576, 617, 626, 502, 894, 679, 243, 440, 680, 879, 194, 572, 640,
    724, 926, 56,  204, 700, 707, 151, 457, 449, 797, 195, 791, 558, 945, 679, 297, 59,  87,  824, 713, 663, 412, 693,
    342, 606, 134, 108, 571, 364, 631, 212, 174, 643, 304, 329, 343, 97,  430, 751, 497, 314, 983, 374, 822, 928, 140,
    206, 73,  263, 980, 736, 876, 478, 430, 305, 170, 514, 364, 692, 829, 82,  855, 953, 676, 246, 369, 970, 294, 750,
    807, 827, 150, 790, 288, 923, 804, 378, 215, 828, 592, 281, 565, 555, 710, 82,  896, 831, 547, 261, 524, 462, 293,
    465, 502, 56,  661, 821, 976, 991, 658, 869, 905, 758, 745, 193, 768, 550, 608, 933, 378, 286, 215, 979, 792, 961,
    61,  688, 793, 644, 986, 403, 106, 366, 905, 644, 372, 567, 466, 434, 645, 210, 389, 550, 919, 135, 780, 773, 635,
    389, 707, 100, 626, 958, 165, 504, 920, 176, 193, 713, 857, 265, 203, 50,  668, 108, 645, 990, 626, 197, 510, 357,
    358, 850, 858, 364, 936, 638,
};

constexpr int kMaxGroups = 6;
constexpr int kMaxAlphabet = 258;
constexpr int kMaxCodeLength = 20;
// Enough for the largest block: 900000 / 50 groups and two more.
constexpr int kMaxSelectors = 18002;
constexpr int kGroupSize = 50;
// These two symbols are the digits of a run length, not bytes; see decode().
constexpr uint32_t kRunA = 0;
constexpr uint32_t kRunB = 1;

const uint8_t kBlockMagic[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
const uint8_t kEndMagic[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};

// Bits most significant first; past the end it gives zero bytes and notes it.
// Bytes in memory are read in place; any other input is read in pieces into
// `piece`, so that a stream is never held whole.
struct BitReader
{
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t position = 0;
    // New bytes enter at the low end and `bits` counts the unread low bits. Bits already used
    // remain above them and are masked off by get().
    uint64_t buffer = 0;
    int bits = 0;
    bool overrun = false;
    archive::ByteInputBase *source = nullptr;
    std::vector<uint8_t> *piece = nullptr;
    int64_t pieceStart = 0; // bytes read before the current piece

    static constexpr int64_t pieceSize = 64 * 1024;

    // Takes k bits, fetching a byte only when too few are left: from 0xB4, get(3) gives 5 and
    // get(5) then gives 20. At most seven bits stay unread, so after a stream `position` is just
    // past the byte that holds its last bit. Reading past the end sets `overrun` instead of
    // failing, and callers have to check it.
    inline uint32_t get(int k) // k <= 24
    {
        while (bits < k) {
            uint8_t next = 0;
            if (position < size || loadPiece())
                next = data[position++];
            else
                overrun = true;
            buffer = (buffer << 8) | next;
            bits += 8;
        }
        bits -= k;
        return uint32_t(buffer >> bits) & ((1u << k) - 1);
    }
    // The next piece of a streamed input; false at its end.
    [[gnu::noinline]] bool loadPiece()
    {
        if (source == nullptr)
            return false;
        piece->resize(size_t(pieceSize));
        const int64_t got = source->readInto(piece->data(), pieceSize);
        if (got <= 0)
            return false;
        // Must run while `size` is still that of the old piece, or consumed() would be wrong.
        pieceStart += int64_t(size);
        data = piece->data();
        size = size_t(got);
        position = 0;
        return true;
    }
    uint32_t get32() { return get(16) << 16 | get(16); }
    // Looks at whole bytes and ignores bits still buffered. It may load the next piece.
    bool inputAtEnd() { return position >= size && !loadPiece(); }
    // Bytes taken from the input so far.
    int64_t consumed() const { return pieceStart + int64_t(position); }
};

// Decoded bytes gathered in pieces, folded into the block CRC on the way.
class BlockOutput
{
public:
    explicit BlockOutput(archive::ByteOutputBase &output) : m_output(&output) {}
    // Does not drain, so bytes still held when a block fails are dropped.
    ~BlockOutput() = default;

    inline void put(uint8_t b)
    {
        m_crc = updateBzip2Crc(m_crc, b);
        m_buffer[m_used++] = b;
        if (m_used == sizeof(m_buffer))
            drain();
    }
    void drain()
    {
        if (m_used > 0) {
            const int64_t n = int64_t(m_used);
            // Cleared before the write, so an exception from it cannot lead to the same bytes
            // being sent twice.
            m_used = 0;
            m_output->writeBytes(m_buffer, n);
        }
    }
    void startBlock() { m_crc = 0xFFFFFFFFu; }
    uint32_t blockCrc() const { return ~m_crc; }
    archive::ByteOutputBase &output() { return *m_output; }

private:
    archive::ByteOutputBase *m_output;
    uint32_t m_crc = 0xFFFFFFFFu;
    size_t m_used = 0;
    uint8_t m_buffer[65536];
};

// Canonical code tables: limit[len] is the highest code of that length, and a code minus base[len]
// is its index in `perm`, which lists the symbols by length and then by number.
struct CodingTable
{
    int32_t limit[kMaxCodeLength + 3];
    int32_t base[kMaxCodeLength + 3];
    int32_t perm[kMaxAlphabet];
    int minLength;
};

// Lengths 2, 1, 3, 3 for symbols 0 to 3 give perm 1 0 2 3, limits 0, 2, 7 and bases 0, 1, 4 for
// lengths 1 to 3. Code 111 is 7, above the limits of the shorter lengths, and 7 - 4 = 3 picks
// symbol 3. Lengths must lie in 1..20, which readTables ensures.
void buildCodingTable(CodingTable &t, const uint8_t *lengths, int alphaSize)
{
    int minLength = 32, maxLength = 0;
    for (int i = 0; i < alphaSize; ++i) {
        minLength = std::min<int>(minLength, lengths[i]);
        maxLength = std::max<int>(maxLength, lengths[i]);
    }
    std::fill(std::begin(t.perm), std::end(t.perm), 0);
    int pp = 0;
    for (int len = minLength; len <= maxLength; ++len)
        for (int s = 0; s < alphaSize; ++s)
            if (lengths[s] == len)
                t.perm[pp++] = s;
    int32_t count[kMaxCodeLength + 3] = {};
    for (int s = 0; s < alphaSize; ++s)
        ++count[lengths[s] + 1];
    for (int i = 1; i < kMaxCodeLength + 3; ++i)
        count[i] += count[i - 1];
    // count[len] is now the number of codes shorter than len.
    std::fill(std::begin(t.limit), std::end(t.limit), -1);
    std::fill(std::begin(t.base), std::end(t.base), 0);
    int32_t code = 0;
    for (int len = minLength; len <= maxLength; ++len) {
        const int32_t n = count[len + 1] - count[len];
        t.base[len] = code - count[len];
        code += n;
        t.limit[len] = code - 1;
        code <<= 1;
    }
    t.minLength = minLength;
}

// Decodes a single block: the symbol map and group counters get their starting values at
// construction and are not reset, so decode() is to be called once per object.
class BlockDecoder
{
public:
    BlockDecoder(std::vector<uint32_t> &tt, BitReader &bits, BlockOutput &out, int level)
        : m_tt(tt)
        , m_bits(bits)
        , m_out(out)
        , m_level(level)
    {}

    bool decode(uint32_t storedCrc);

private:
    bool readTables();
    bool nextSymbol(uint32_t &symbol);
    bool grow(int64_t need);

    std::vector<uint32_t> &m_tt;
    BitReader &m_bits;
    BlockOutput &m_out;
    int m_level;

    uint8_t m_symbolMap[256] = {};
    int m_inUse = 0;
    int m_alphaSize = 0;
    int m_groups = 0;
    int m_selectorCount = 0;
    uint8_t m_selectors[kMaxSelectors];
    CodingTable m_tables[kMaxGroups];
    int m_groupNumber = -1;
    int m_groupLeft = 0;
    const CodingTable *m_table = nullptr;
};

bool BlockDecoder::readTables()
{
    // The bytes in use come as a two-level bitmap, highest bit first: range 6 with flag 1 is byte
    // 0x61. The map fills in ascending order, as the symbol numbers expect.
    const uint32_t ranges = m_bits.get(16);
    for (int i = 0; i < 16; ++i) {
        if (!((ranges >> (15 - i)) & 1))
            continue;
        const uint32_t flags = m_bits.get(16);
        for (int j = 0; j < 16; ++j)
            if ((flags >> (15 - j)) & 1)
                m_symbolMap[m_inUse++] = uint8_t(i * 16 + j);
    }
    if (m_inUse == 0)
        return false;
    // Two run digits, one symbol for each used byte but the front one, and the end mark: 258 when
    // 256 bytes are in use.
    m_alphaSize = m_inUse + 2;

    m_groups = int(m_bits.get(3));
    if (m_groups < 2 || m_groups > kMaxGroups)
        return false;
    int selectorCount = int(m_bits.get(15));
    if (selectorCount < 1)
        return false;
    uint8_t order[kMaxGroups];
    for (int i = 0; i < m_groups; ++i)
        order[i] = uint8_t(i);
    for (int i = 0; i < selectorCount; ++i) {
        int j = 0;
        // A selector is a count of one bits ended by a zero, giving a place in a move-to-front
        // list. With order 0 1 2, the bits 110 pick table 2 and leave 2 0 1.
        while (m_bits.get(1)) {
            ++j;
            if (j >= m_groups)
                return false;
        }
        if (m_bits.overrun)
            return false;
        // Selectors beyond the array are still read, to keep the bit position right, but not
        // stored.
        if (i < kMaxSelectors) {
            const uint8_t picked = order[j];
            for (; j > 0; --j)
                order[j] = order[j - 1];
            order[0] = picked;
            m_selectors[i] = picked;
        }
    }
    m_selectorCount = std::min(selectorCount, kMaxSelectors);

    uint8_t lengths[kMaxAlphabet];
    for (int t = 0; t < m_groups; ++t) {
        // Code lengths are stored as steps from the previous symbol's length: 0 ends, 10 adds one,
        // 11 takes one off. From 5, the bits 10 10 0 give 7. The range is tested before each step
        // bit is read, so a stored length is within 1..20.
        int current = int(m_bits.get(5));
        for (int s = 0; s < m_alphaSize; ++s) {
            for (;;) {
                if (current < 1 || current > kMaxCodeLength || m_bits.overrun)
                    return false;
                if (!m_bits.get(1))
                    break;
                current += m_bits.get(1) ? -1 : 1;
            }
            lengths[s] = uint8_t(current);
        }
        buildCodingTable(m_tables[t], lengths, m_alphaSize);
    }
    return true;
}

inline bool BlockDecoder::nextSymbol(uint32_t &symbol)
{
    // A selected table serves 50 symbols. Running out of selectors before the end mark makes the
    // block invalid.
    if (m_groupLeft == 0) {
        ++m_groupNumber;
        if (m_groupNumber >= m_selectorCount)
            return false;
        m_groupLeft = kGroupSize;
        m_table = &m_tables[m_selectors[m_groupNumber]];
    }
    --m_groupLeft;
    const CodingTable &t = *m_table;
    int length = t.minLength;
    int32_t value = int32_t(m_bits.get(length));
    for (;;) {
        // Lengths above the table's longest have limit -1, so an unassigned code keeps growing
        // until it is refused here.
        if (length > kMaxCodeLength)
            return false;
        if (value <= t.limit[length])
            break;
        ++length;
        value = (value << 1) | int32_t(m_bits.get(1));
    }
    const int32_t index = value - t.base[length];
    if (index < 0 || index >= kMaxAlphabet)
        return false;
    symbol = uint32_t(t.perm[index]);
    return true;
}

// Makes room for `need` entries, at least doubling so that long blocks are not copied again and
// again: 16384 grows to 32768 for entry 16385. The cap is the block size that the stream's level
// allows, which also bounds the memory.
bool BlockDecoder::grow(int64_t need)
{
    const int64_t limit = int64_t(m_level) * 100000;
    if (need > limit)
        return false;
    if (int64_t(m_tt.size()) >= need)
        return true;
    int64_t size = std::max<int64_t>(int64_t(m_tt.size()) * 2, need);
    size = std::min(size, limit);
    m_tt.resize(size_t(size));
    return true;
}

bool BlockDecoder::decode(uint32_t storedCrc)
{
    const bool randomised = m_bits.get(1) != 0;
    const uint32_t origin = m_bits.get(24);
    if (!readTables())
        return false;

    // Symbols 2 to m_inUse stand for list positions 1 to m_inUse - 1, so the next number is the
    // end mark.
    const uint32_t endOfBlock = uint32_t(m_inUse) + 1;
    const int64_t blockLimit = int64_t(m_level) * 100000;
    // Holds indexes into m_symbolMap, not bytes.
    uint8_t mtf[256];
    for (int i = 0; i < 256; ++i)
        mtf[i] = uint8_t(i);
    uint32_t counts[256] = {};
    int64_t n = 0;
    if (m_tt.empty())
        m_tt.resize(16384);

    uint32_t symbol;
    if (!nextSymbol(symbol))
        return false;
    for (;;) {
        if (symbol == endOfBlock)
            break;
        if (symbol == kRunA || symbol == kRunB) {
            // Run lengths are written in base 2 with digits 1 and 2, lowest first: A B A is 1 + 4
            // + 4 = 9. The weight test refuses a 21st digit, so `run` stays small enough for the
            // sums below. The symbol that ends the run is already read when the outer loop goes
            // on.
            int64_t run = 0;
            int64_t weight = 1;
            do {
                run += symbol == kRunA ? weight : 2 * weight;
                weight *= 2;
                if (weight >= 2097152)
                    return false;
                if (!nextSymbol(symbol))
                    return false;
            } while (symbol == kRunA || symbol == kRunB);
            // A run repeats the byte at the front of the list and leaves the list as it is.
            const uint8_t b = m_symbolMap[mtf[0]];
            if (n + run > blockLimit || !grow(n + run))
                return false;
            counts[b] += uint32_t(run);
            std::fill(m_tt.begin() + n, m_tt.begin() + n + run, uint32_t(b));
            n += run;
            continue;
        }
        if (symbol > endOfBlock)
            return false;
        if (n >= blockLimit || !grow(n + 1))
            return false;
        // Position 0 is expressed by runs, so symbol 2 means position 1. Symbol 3 on the list 0 1
        // 2 takes the 2 and leaves 2 0 1.
        const uint32_t at = symbol - 1;
        const uint8_t v = mtf[at];
        std::memmove(mtf + 1, mtf, at);
        mtf[0] = v;
        const uint8_t b = m_symbolMap[v];
        ++counts[b];
        m_tt[size_t(n++)] = b;
        if (!nextSymbol(symbol))
            return false;
    }
    // Zero bits supplied past the end can look like valid symbols, so a block that needed them is
    // refused.
    if (m_bits.overrun)
        return false;
    // Refuses an empty block as well, since 0 is not below 0.
    if (int64_t(origin) >= n)
        return false;

    // next[b] becomes the first slot of byte b in sorted order.
    uint32_t next[256];
    uint32_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        if (counts[i] > uint32_t(n))
            return false;
        next[i] = sum;
        sum += counts[i];
        if (sum > uint32_t(n))
            return false;
    }
    uint32_t *tt = m_tt.data();
    // The low 8 bits of an entry keep its byte and the upper 24 receive a link to the next entry.
    // Adding links with |= leaves bytes not yet visited intact. For c a b with origin 0 the links
    // are 1, 2, 0, and following them gives a b c.
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(tt[i]);
        tt[next[b]++] |= uint32_t(i) << 8;
    }

    m_out.startBlock();
    // The origin entry holds the last byte of the block, so reading starts one link further on.
    uint32_t position = tt[origin] >> 8;
    int randomLeft = 0;
    int randomIndex = 0;
    // Takes the next byte along the links. In a randomised block a countdown from the table flips
    // the low bit of the byte that brings it to 1: starting from 619, that is byte 618. This comes
    // before the repeat counts are interpreted, so they are corrected too.
    auto take = [&]() -> uint8_t {
        const uint32_t entry = tt[position];
        position = entry >> 8;
        uint8_t b = uint8_t(entry);
        if (randomised) {
            if (randomLeft == 0) {
                randomLeft = kRandomNumbers[randomIndex];
                randomIndex = (randomIndex + 1) & 511;
            }
            --randomLeft;
            if (randomLeft == 1)
                b ^= 1;
        }
        return b;
    };

    int64_t left = n;
    int last = -1;
    int run = 0;
    while (left > 0) {
        const uint8_t b = take();
        --left;
        m_out.put(b);
        if (b == last) {
            ++run;
        } else {
            last = b;
            run = 1;
        }
        // Four equal bytes are followed by a count of further repeats, 0 to 255: a a a a 3 stands
        // for seven. The count itself is not output, and clearing `last` makes the next byte start
        // a new run even if it is the same.
        if (run == 4) {
            // The count must lie in the same block.
            if (left == 0)
                return false;
            const uint8_t extra = take();
            --left;
            for (int k = 0; k < extra; ++k)
                m_out.put(b);
            last = -1;
            run = 0;
        }
    }
    // The bytes go out before the CRC is compared, so a mismatch is noticed after they were
    // written.
    m_out.drain();
    return m_out.blockCrc() == storedCrc;
}

// Reads one stream from its header to its end mark. True means the block CRCs and the combined CRC
// matched; a stream without blocks needs a stored value of 0.
bool decodeStream(std::vector<uint32_t> &tt, BitReader &bits, BlockOutput &out)
{
    if (bits.get(8) != 'B' || bits.get(8) != 'Z' || bits.get(8) != 'h')
        return false;
    const uint32_t digit = bits.get(8);
    if (bits.overrun || digit < '1' || digit > '9')
        return false;
    const int level = int(digit - '0');
    uint32_t combined = 0;
    for (;;) {
        // A stream has to close with its end mark, so running out of bytes between blocks is a
        // failure.
        if (bits.inputAtEnd())
            return false;
        bool block = true;
        bool end = true;
        // Blocks end at arbitrary bits, so the marks are read through the bit reader. Both
        // candidates are followed at once, because the bits cannot be put back.
        for (int i = 0; i < 6; ++i) {
            const uint32_t b = bits.get(8);
            block = block && b == kBlockMagic[i];
            end = end && b == kEndMagic[i];
            if (!block && !end)
                return false;
        }
        if (block) {
            const uint32_t storedCrc = bits.get32();
            BlockDecoder decoder(tt, bits, out, level);
            if (!decoder.decode(storedCrc) || bits.overrun)
                return false;
            combined = combineBzip2Crc(combined, storedCrc);
            continue;
        }
        // a stream cut short overruns here
        const uint32_t storedCombined = bits.get32();
        if (bits.overrun || storedCombined != combined)
            return false;
        out.output().flush();
        return true;
    }
}

// Tests just the bytes present, so a tail of "BZ" counts as a further stream and then fails to
// decode. Other trailing bytes end the decoding without an error. Callers rule out n = 0, which
// would give true.
bool looksLikeStreamHeader(const uint8_t *p, size_t n)
{
    static const uint8_t magic[3] = {'B', 'Z', 'h'};
    for (size_t i = 0; i < std::min<size_t>(n, 4); ++i) {
        if (i < 3 ? p[i] != magic[i] : (p[i] < '1' || p[i] > '9'))
            return false;
    }
    return true;
}

// Streams back to back from an input that is not in memory.
bool decodeStreamedInput(std::vector<uint32_t> &tt, archive::ByteInputBase &input, BlockOutput &out)
{
    std::vector<uint8_t> piece;
    for (;;) {
        // consumed() counts from here, which is why a new reader is made for each stream. It also
        // drops the padding bits, so the next stream starts on a whole byte.
        const int64_t start = input.position();
        BitReader bits;
        bits.source = &input;
        bits.piece = &piece;
        const bool ok = decodeStream(tt, bits, out);
        // the bytes read past the stream go back to the input
        input.setPosition(start + bits.consumed());
        if (!ok)
            return false;
        // Peeks at the bytes after the stream and puts the position back, so data that is no
        // stream stays unread.
        uint8_t next[4];
        const int64_t after = input.position();
        const int64_t got = input.readInto(next, 4);
        input.setPosition(after);
        if (got <= 0 || !looksLikeStreamHeader(next, size_t(got)))
            return true;
    }
}

} // namespace

// Decodes the streams at the input's position and leaves the input after the last one read, or
// where decoding stopped on failure. An empty input fails, since at least one header is required.
bool Bzip2Decoder::decodeStreams(archive::ByteInputBase &input, archive::ByteOutputBase &output)
{
    // On the heap, because the object contains its 64 KiB buffer.
    auto out = std::make_unique<BlockOutput>(output);
    if (input.kind() == archive::ByteInputBase::Kind::window)
        return decodeStreamedInput(m_tt, input, *out);
    // In memory, or a checksum over an input, which folds the bytes as they are
    // taken and so is taken once: read in place.
    const int64_t start = input.position();
    // Has to outlive the loop, as the readers point into its bytes.
    const archive::ByteBlock rest = input.restAsBytes();
    const uint8_t *data = rest.data();
    const size_t size = size_t(rest.size());
    size_t offset = 0;
    bool ok = true;
    for (;;) {
        BitReader bits;
        bits.data = data + offset;
        bits.size = size - offset;
        ok = decodeStream(m_tt, bits, *out);
        // `position` is relative to this reader's start, so it adds up to the offset of the next
        // stream.
        offset += bits.position;
        if (!ok || offset >= size || !looksLikeStreamHeader(data + offset, size - offset))
            break;
    }
    input.setPosition(start + int64_t(offset));
    return ok;
}

// The decoder sees just the limited output, so the size limit applies to the streams together. A
// decoder passed in again brings its grown table memory with it.
bool decodeBzip2(Bzip2Decoder &decoder, archive::ByteInputBase &input, archive::ByteOutputBase &output,
                 std::optional<int64_t> maxOutputSize)
{
    return archive::guardedDecode("bzip2", false, [&]() {
        return archive::limitOutputSize(output, maxOutputSize, [&](archive::ByteOutputBase &limited) {
            return decoder.decodeStreams(input, limited);
        });
    });
}

} // namespace quorvel::codecs
