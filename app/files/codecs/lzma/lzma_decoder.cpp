/*
 * Decodes raw LZMA data: a range coder turns input bytes into bits, the bits select literals and
 * matches, and matches copy from a window of earlier output. Sizes up to 2 MiB go through
 * decodeOneGo, larger ones through decodeStreamed; on either path the buffer is filled, the range
 * coder started and decodeSymbols called. Window, position, probabilities, state and the last four
 * distances are members that outlive a call, so consecutive chunks build on each other until
 * reset(). Room in the window must be made before decodeSymbols runs.
 */
#include "app/files/codecs/lzma/lzma_decoder.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"

#include <algorithm>
#include <cstring>

namespace quorvel::codecs {

namespace {

constexpr int kStates = 12;
constexpr uint32_t kTopValue = 1u << 24;
// Probabilities are those of a 0 bit, in 2048ths; they start at 1024, one half. With a shift of 5
// they stay between 31 and 2017: at 31 the step 31 >> 5 is 0, and at 2017 so is (2048 - 2017) >>
// 5.
constexpr int kBitModelTotal = 1 << 11;
constexpr int kMoveBits = 5;
constexpr int64_t kOneGoLimit = 2097152;
constexpr int64_t kLargestDeclaredSize = int64_t(1) << 60;
constexpr size_t kPiece = 65536;
// Zero bytes kept behind the input, so that a symbol begun near the end can be read to its finish
// without a bounds check per byte. It has to cover the 48 bytes of kSafeMargin.
constexpr size_t kPadding = 64;
// Upper bound on the bytes one symbol reads. A decoding step takes at most one byte, and the
// longest symbol, a match with slot 63, has 1 + 1 + 10 + 6 + 26 + 4 = 48 steps: two flags, length,
// slot, direct bits and align bits.
constexpr int64_t kSafeMargin = 48;
// The largest result of RC_LENGTH, 18 + 255.
constexpr int64_t kLongestMatch = 273;
// Bytes allocated behind the window's capacity, so a match may be copied in
// whole 16-byte chunks that run up to 15 bytes past its end.
constexpr size_t kWindowSlack = 16;

// Offsets of the fixed tables inside m_probs.
constexpr int kIsMatch = 0;
constexpr int kIsRep = kIsMatch + kStates * 16;
constexpr int kIsRepG0 = kIsRep + kStates;
constexpr int kIsRep0Long = kIsRepG0 + kStates;
constexpr int kIsRepG1 = kIsRep0Long + kStates * 16;
constexpr int kIsRepG2 = kIsRepG1 + kStates;
constexpr int kMatchLen = kIsRepG2 + kStates;
// 514 is the size of one length coder: 2 choices, 128 entries from kLenLow, 128 from kLenMid and
// 256 from kLenHigh.
constexpr int kRepLen = kMatchLen + 514;
constexpr int kDistance = kRepLen + 514;
constexpr int kProbsTotal = kDistance + 396;

// Inside a length coder.
constexpr int kLenChoice = 0;
constexpr int kLenChoice2 = 1;
constexpr int kLenLow = 2;
constexpr int kLenMid = 130;
constexpr int kLenHigh = 258;

// Inside the distance coder.
constexpr int kDistSpecial = 256;
// Four slot trees of 64 entries fill 0 to 255, the reverse trees of slots 4 to 13 take the next
// 124, and the align tree has the last 16, which makes the 396 in kProbsTotal.
constexpr int kDistAlign = 380;
// Start of each reverse tree, indexed by slot - 4. A slot with n extra bits needs 2^n entries:
// slot 10 has n = 4, so it starts at 28 and slot 11 at 44.
constexpr int kSpecialBase[10] = {0, 2, 4, 8, 12, 20, 28, 44, 60, 92};

// The state after a literal, indexed by the state before it. The results stay below 7; states from
// 7 up mean that the last symbol was a match or a repeat, which decodeSymbols tests for.
constexpr uint8_t kLiteralNext[kStates] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

const char *const kTruncated = "LZMA data is truncated or corrupt";
const char *const kOutside = "LZMA match refers outside the dictionary";
const char *const kByteOutside = "LZMA match byte refers outside the dictionary";
const char *const kExceeds = "LZMA output exceeds the declared size";

void writeWindow(archive::ByteOutputBase &output, const uint8_t *window, int64_t from, int64_t to)
{
    if (to > from)
        output.writeBytes(window + from, to - from);
}

} // namespace

LzmaDecoder::LzmaDecoder() : m_probs(kProbsTotal, 1024)
{
    reset();
}

// Absent properties keep their former values. The window and position survive unless
// resetDictionary is set, which lets matches reach back over a plain state reset.
void LzmaDecoder::reset(std::optional<int> lc, std::optional<int> lp, std::optional<int> pb, bool resetDictionary)
{
    if (lc)
        m_lc = *lc;
    if (lp)
        m_lp = *lp;
    if (pb)
        m_pb = *pb;
    m_lcShift = 8 - m_lc;
    m_literalPositionMask = (1u << m_lp) - 1;
    m_state = 0;
    m_rep[0] = m_rep[1] = m_rep[2] = m_rep[3] = 0;
    // A literal context has 0x300 probabilities and there are 2^(lc + lp) contexts: lc 3 with lp 0
    // takes 768 * 8 = 6144 entries.
    const size_t literalSize = size_t(0x300) << (m_lc + m_lp);
    if (m_literals.size() != literalSize)
        m_literals.assign(literalSize, 1024);
    else
        std::fill(m_literals.begin(), m_literals.end(), uint16_t(1024));
    std::fill(m_probs.begin(), m_probs.end(), uint16_t(1024));
    if (resetDictionary) {
        m_window.reset();
        m_capacity = 0;
        m_position = 0;
    }
}

// Makes room for n more bytes behind the position and gives the position. Growth swaps the window
// for a new allocation, so a pointer taken from window() before the call is stale after it.
int64_t LzmaDecoder::ensureWindowRoom(int64_t n)
{
    const int64_t need = m_position + n;
    if (m_capacity >= need)
        return m_position;
    // A first allocation is exactly the need; later ones double, which keeps the total copying in
    // proportion to the output. With capacity 65536 and a need of 70000 the new capacity is
    // 131072, or m_windowLimit if that lies from 70000 up to just under 262144.
    int64_t capacity = m_capacity > 0 ? m_capacity : need;
    while (capacity < need)
        capacity *= 2;
    // Near the limit the window goes to it at once: one more doubling would copy a
    // window nearly as large as the limit into a new one, both in memory at once.
    if (m_windowLimit > 0 && 2 * capacity > m_windowLimit && m_windowLimit >= need)
        capacity = m_windowLimit;
    std::unique_ptr<uint8_t[]> grown(new uint8_t[size_t(capacity) + kWindowSlack]);
    if (m_position > 0)
        std::memcpy(grown.get(), m_window.get(), size_t(m_position));
    m_window = std::move(grown);
    m_capacity = capacity;
    return m_position;
}

// Drops window bytes beyond the dictionary's reach. It waits until the window holds over a quarter
// more than dict, so that the kept bytes are not moved after each small step. A dict of 0 or less
// turns trimming off.
void LzmaDecoder::trimWindow(int64_t dict)
{
    if (dict <= 0 || m_position <= dict + (dict >> 2))
        return;
    const int64_t m = int64_t(1) << std::max(m_pb, m_lp);
    // posState and the literal context use the low bits of the position, so it may only shift by a
    // multiple of m. With dict 65536, pb 2, lp 0 and position 100003, keep is 65536 + 3 = 65539,
    // and both positions leave 3 modulo 4.
    const int64_t keep = (dict + m - 1) / m * m + m_position % m;
    // Rounding up can ask for more than there is: with m 16, dict 1 and position 18, keep is 16 +
    // 2 = 18 and nothing can go.
    if (keep >= m_position)
        return;
    std::memmove(m_window.get(), m_window.get() + (m_position - keep), size_t(keep));
    m_position = keep;
}

// Needs m_rc.buffer filled and padded: the reads here have no length check, and an input under
// five bytes runs on into the zeros. The end marker flag is cleared here for each decode, not by
// reset().
void LzmaDecoder::startRangeCoder()
{
    // The first byte is skipped unseen; the next four form the code.
    m_rc.range = 0xFFFFFFFF;
    m_rc.code = 0;
    m_rc.readPosition = 1;
    for (int i = 0; i < 4; ++i)
        m_rc.code = (m_rc.code << 8) | m_rc.buffer[m_rc.readPosition++];
    m_endMarkerSeen = false;
}

void LzmaDecoder::decode(archive::ByteInputBase &input, int64_t declaredSize, archive::ByteOutputBase &output)
{
    // A size of 2^63 or more reads as negative: no stream is that long.
    if (declaredSize < 0)
        throw archive::CodecException(kTruncated);
    declaredSize = std::min(declaredSize, kLargestDeclaredSize);
    if (declaredSize <= kOneGoLimit) {
        const archive::ByteBlock rest = input.restAsBytes();
        decode(rest.data(), size_t(rest.size()), declaredSize, output);
        return;
    }
    decodeStreamed(&input, nullptr, 0, declaredSize, output);
}

void LzmaDecoder::decode(const uint8_t *data, size_t size, int64_t declaredSize, archive::ByteOutputBase &output)
{
    if (declaredSize < 0)
        throw archive::CodecException(kTruncated);
    // A size that stands for "up to the end marker" must not overflow the
    // window positions.
    declaredSize = std::min(declaredSize, kLargestDeclaredSize);
    if (declaredSize > kOneGoLimit) {
        decodeStreamed(nullptr, data, size, declaredSize, output);
        return;
    }
    m_rc.buffer.resize(size + kPadding);
    if (size > 0)
        std::memcpy(m_rc.buffer.data(), data, size);
    // The buffer is reused between calls and resize() keeps old bytes, so the padding must be
    // zeroed each time.
    std::memset(m_rc.buffer.data() + size, 0, kPadding);
    m_rc.end = size;
    decodeOneGo(declaredSize, output);
}

// Callers run this before they write the last decoded bytes, so a stream that breaks the rule
// throws without handing those on.
void LzmaDecoder::checkNothingFollows(int64_t target)
{
    // A range coder at its end holds code 0; otherwise only an end marker may
    // come after the declared size.
    if (!m_sizeEndsStream || m_endMarkerSeen || m_rc.readPastEnd() || m_position != target || m_rc.code == 0)
        return;
    // One symbol adds at most 273 bytes, and a target one past the end makes decodeSymbols stop
    // after a single symbol. An end marker leaves the position where it was; a literal or a match
    // moves it, which shows that there is output beyond the declared size.
    ensureWindowRoom(kLongestMatch + 1);
    decodeSymbols(target + 1);
    if (m_endMarkerSeen && m_position == target)
        return;
    throw archive::CodecException(m_rc.readPastEnd() ? kTruncated : kExceeds);
}

// Decodes the full size into the window and writes it in one call. An error thrown by
// decodeSymbols leaves the output untouched, but when the input runs out before the declared size,
// the bytes decoded so far are written first and the exception follows.
void LzmaDecoder::decodeOneGo(int64_t declaredSize, archive::ByteOutputBase &output)
{
    startRangeCoder();
    const int64_t start = m_position;
    ensureWindowRoom(declaredSize);
    decodeSymbols(start + declaredSize);
    // An end marker ahead of the declared size is accepted as the end. A match that passes the
    // size fails the capacity check in decodeSymbols or, where the window is larger, is caught
    // here.
    if (!m_rc.readPastEnd() && !m_endMarkerSeen && m_position > start + declaredSize)
        throw archive::CodecException(kExceeds);
    checkNothingFollows(start + declaredSize);
    writeWindow(output, m_window.get(), start, m_position);
    if (m_rc.readPastEnd() && !m_endMarkerSeen)
        throw archive::CodecException(kTruncated);
}

// Alternates between refilling the input, decoding a short step and handing on output. The source
// is `input` when it is not null, else `data`. handOn and target are window positions like
// m_position, so they have to follow when trimming moves it.
void LzmaDecoder::decodeStreamed(archive::ByteInputBase *input, const uint8_t *data, size_t size, int64_t declaredSize,
                                 archive::ByteOutputBase &output)
{
    size_t memoryOffset = 0;
    // Takes the next piece of at most 64 KiB from the input (or the memory).
    auto pull = [&](uint8_t *to) -> size_t {
        if (input)
            return size_t(std::max<int64_t>(input->readInto(to, int64_t(kPiece)), 0));
        const size_t n = std::min(kPiece, size - memoryOffset);
        if (n > 0)
            std::memcpy(to, data + memoryOffset, n);
        memoryOffset += n;
        return n;
    };
    auto atEnd = [&]() -> bool { return input ? input->isAtEnd() : memoryOffset >= size; };

    m_rc.buffer.assign(kPiece + kPadding, 0);
    m_rc.end = pull(m_rc.buffer.data());
    m_rc.buffer.resize(m_rc.end + kPadding);
    startRangeCoder();

    // Keeps at least a piece of unread input in the buffer while there is more.
    auto refill = [&] {
        // With 1000 unread bytes the rebuilt buffer holds those, up to 65536 new ones and 64
        // zeros, and reading resumes at 0. The range and code are kept outside the buffer, so
        // replacing it between steps does not disturb the decoding.
        const size_t unread = m_rc.end > m_rc.readPosition ? m_rc.end - m_rc.readPosition : 0;
        if (unread < kPiece && !atEnd()) {
            std::vector<uint8_t> rebuilt(unread + kPiece + kPadding, 0);
            if (unread > 0)
                std::memcpy(rebuilt.data(), m_rc.buffer.data() + m_rc.readPosition, unread);
            const size_t n = pull(rebuilt.data() + unread);
            rebuilt.resize(unread + n + kPadding);
            std::memset(rebuilt.data() + unread + n, 0, kPadding);
            m_rc.buffer = std::move(rebuilt);
            m_rc.readPosition = 0;
            m_rc.end = unread + n;
        }
    };

    int64_t handOn = m_position;
    int64_t target = m_position + declaredSize;
    while (m_position < target && !m_endMarkerSeen) {
        refill();
        // The last symbol of a step may start one byte before the step's end and add 273 bytes,
        // hence 272 extra. Near the target the extra shrinks: with 2100 bytes left, step is 2048
        // and extra is 52.
        const int64_t step = std::min<int64_t>(target - m_position, 2048);
        const int64_t extra = std::min<int64_t>(target - m_position - step, 272);
        ensureWindowRoom(step + extra);
        decodeSymbols(m_position + step);
        if (m_rc.readPastEnd() || m_position > target)
            break;
        if (m_position - handOn >= int64_t(kPiece)) {
            // Written before trimming, because trimming shifts the bytes that handOn and
            // m_position refer to. The target then goes down by as much as the position, which
            // leaves the count of bytes still to decode unchanged.
            writeWindow(output, m_window.get(), handOn, m_position);
            if (m_dictionarySize > 0) {
                const int64_t before = m_position;
                trimWindow(m_dictionarySize);
                target -= before - m_position;
            }
            handOn = m_position;
        }
    }
    if (!m_rc.readPastEnd() && !m_endMarkerSeen && m_position != target)
        throw archive::CodecException(kExceeds);
    // checkNothingFollows may decode one more symbol, and that needs its input in the buffer.
    if (m_sizeEndsStream)
        refill();
    checkNothingFollows(target);
    writeWindow(output, m_window.get(), handOn, m_position);
    if (m_rc.readPastEnd() && !m_endMarkerSeen)
        throw archive::CodecException(kTruncated);
}

// Works on the locals of decodeSymbols. One byte per step is enough: a range of at least 2^24 and
// a probability of 31 or more leave at least 8192 * 31 = 253952, and 256 times that is above 2^24
// again. The side of a 1 bit keeps as much, since probabilities end at 2017.
#define RC_NORMALIZE()                                                                                                 \
    if (range < kTopValue) {                                                                                           \
        range <<= 8;                                                                                                   \
        code = (code << 8) | in[inPos++];                                                                              \
    }

// Decodes one bit with probability *p into `bit` (0 or 1).
#define RC_BIT(p, bit)                                                                                                 \
    {                                                                                                                  \
        RC_NORMALIZE();                                                                                                \
        uint16_t *p_ = (p);                                                                                            \
        const uint32_t bound_ = (range >> 11) * *p_;                                                                   \
        if (code < bound_) {                                                                                           \
            range = bound_;                                                                                            \
            *p_ = uint16_t(*p_ + ((kBitModelTotal - *p_) >> kMoveBits));                                               \
            bit = 0;                                                                                                   \
        } else {                                                                                                       \
            range -= bound_;                                                                                           \
            code -= bound_;                                                                                            \
            *p_ = uint16_t(*p_ - (*p_ >> kMoveBits));                                                                  \
            bit = 1;                                                                                                   \
        }                                                                                                              \
    }

// Same as RC_BIT without a branch on the bit: for the bits of trees and
// literals, which a branch predictor cannot guess. `mask_` is all ones for a 1.
// The update moves the probability a 32nd of the way towards 2048 (for a 0) or
// towards 31, which is the same as taking off a 32nd rounded down (for a 1).
#define RC_BIT_FLAT(p, bit)                                                                                            \
    {                                                                                                                  \
        RC_NORMALIZE();                                                                                                \
        uint16_t *p_ = (p);                                                                                            \
        const uint32_t prob_ = *p_;                                                                                    \
        const uint32_t bound_ = (range >> 11) * prob_;                                                                 \
        bit = uint32_t(code >= bound_);                                                                                \
        const uint32_t mask_ = 0u - bit;                                                                               \
        range = bit ? range - bound_ : bound_;                                                                         \
        code -= bound_ & mask_;                                                                                        \
        const int32_t goal_ = int32_t(kBitModelTotal - (mask_ & (kBitModelTotal - 31)));                               \
        *p_ = uint16_t(int32_t(prob_) + ((goal_ - int32_t(prob_)) >> kMoveBits));                                      \
    }

// The decision of one bit against `bound`: range and code move to the side the
// code lies on; for a 0 bit `one` becomes `zero` and `next1` becomes `next0`
// (the child's probability and the child's place); `notBit` is all ones for a 0
// bit and 0 for a 1. On x86-64 the picks are conditional moves on the one
// compare, which the compiler would otherwise turn into a branch that
// mispredicts on every other bit.
#if defined(__x86_64__) && defined(__GNUC__)
#define RC_PICK(bound, zero, one, next0, next1, notBit)                                                                \
    {                                                                                                                  \
        uint32_t upper_ = range - (bound);                                                                             \
        uint32_t lower_ = code - (bound);                                                                              \
        asm("cmpl %[b], %[c]\n\t"                                                                                      \
            "cmovbl %[b], %[u]\n\t"                                                                                    \
            "cmovbl %[c], %[l]\n\t"                                                                                    \
            "cmovbl %[z], %[o]\n\t"                                                                                    \
            "cmovbl %[t], %[f]\n\t"                                                                                    \
            "sbbl %[n], %[n]"                                                                                          \
            : [u] "+&r"(upper_), [l] "+&r"(lower_), [o] "+&r"(one), [f] "+&r"(next1), [n] "=&r"(notBit)                \
            : [b] "r"(bound), [c] "r"(code), [z] "r"(zero), [t] "r"(next0)                                             \
            : "cc");                                                                                                   \
        range = upper_;                                                                                                \
        code = lower_;                                                                                                 \
    }
#else
// The same picks by masks, which compilers keep free of branches.
#define RC_PICK(bound, zero, one, next0, next1, notBit)                                                                \
    {                                                                                                                  \
        const uint32_t mask_ = 0u - uint32_t(code >= (bound));                                                         \
        notBit = ~mask_;                                                                                               \
        range = mask_ ? range - (bound) : (bound);                                                                     \
        code -= (bound)&mask_;                                                                                         \
        one = (zero) ^ (((zero) ^ (one)) & mask_);                                                                     \
        next1 = (next0) ^ (((next0) ^ (next1)) & mask_);                                                               \
    }
#endif

// One bit of a bit tree at node twice / 2, the next node's probability loaded
// ahead as in the literals (not past the tree's last level); `twice` moves to
// the child and `b` is the bit.
#define RC_TREE_BIT(probs, twice, prob, fetch, b)                                                                      \
    {                                                                                                                  \
        RC_NORMALIZE();                                                                                                \
        uint16_t *t_ = (probs);                                                                                        \
        uint32_t zero_ = 0, one_ = 0;                                                                                  \
        if (fetch) {                                                                                                   \
            zero_ = t_[twice];                                                                                         \
            one_ = t_[twice + 1];                                                                                      \
        }                                                                                                              \
        const uint32_t bound_ = (range >> 11) * prob;                                                                  \
        const uint32_t node_ = twice >> 1;                                                                             \
        const uint32_t next0_ = twice << 1;                                                                            \
        uint32_t next1_ = next0_ + 2;                                                                                  \
        uint32_t notBit_;                                                                                              \
        RC_PICK(bound_, zero_, one_, next0_, next1_, notBit_);                                                         \
        const int32_t goal_ = int32_t(kBitModelTotal - (~notBit_ & (kBitModelTotal - 31)));                            \
        t_[node_] = uint16_t(int32_t(prob) + ((goal_ - int32_t(prob)) >> kMoveBits));                                  \
        twice = next1_;                                                                                                \
        prob = one_;                                                                                                   \
        b = ~notBit_ & 1;                                                                                              \
    }

// Decodes a fixed number of bits, highest first, walking down from node 1. For 3 bits 1, 0, 1
// `twice_` goes 2, 6, 12, 26; half of that is node 13, and taking off the leading 8 gives 5. The
// last level fetches no children, as they would lie outside the tree.
#define RC_TREE(probs, bits, out)                                                                                      \
    {                                                                                                                  \
        uint32_t twice_ = 2;                                                                                           \
        uint32_t prob_ = (probs)[1];                                                                                   \
        _Pragma("GCC unroll 8") for (int i_ = 0; i_ < (bits); ++i_)                                                    \
        {                                                                                                              \
            uint32_t b_;                                                                                               \
            RC_TREE_BIT(probs, twice_, prob_, i_ + 1 < (bits), b_);                                                    \
            (void)b_;                                                                                                  \
        }                                                                                                              \
        out = (twice_ >> 1) - (1u << (bits));                                                                          \
    }

// The same walk as RC_TREE, but the first bit decoded is the lowest of the result: the bits 1, 1,
// 0 give 3 here and 6 there.
#define RC_REVERSE_TREE(probs, bits, out)                                                                              \
    {                                                                                                                  \
        uint32_t twice_ = 2;                                                                                           \
        uint32_t prob_ = (probs)[1];                                                                                   \
        uint32_t v_ = 0;                                                                                               \
        _Pragma("GCC unroll 8") for (int i_ = 0; i_ < (bits); ++i_)                                                    \
        {                                                                                                              \
            uint32_t b_;                                                                                               \
            RC_TREE_BIT(probs, twice_, prob_, i_ + 1 < (bits), b_);                                                    \
            v_ |= b_ << i_;                                                                                            \
        }                                                                                                              \
        out = v_;                                                                                                      \
    }

// One or two choice bits pick the range: 2 to 9, 10 to 17 or 18 to 273. Choices 1 and 0 with a
// tree value of 3 give 13. The two short trees are separate for each posState, which is taken from
// the surrounding scope; the long one is shared.
#define RC_LENGTH(coder, out)                                                                                          \
    {                                                                                                                  \
        uint16_t *c_ = (coder);                                                                                        \
        uint32_t choice_;                                                                                              \
        RC_BIT(c_ + kLenChoice, choice_);                                                                              \
        if (!choice_) {                                                                                                \
            uint32_t v_;                                                                                               \
            RC_TREE(c_ + kLenLow + 8 * posState, 3, v_);                                                               \
            out = 2 + v_;                                                                                              \
        } else {                                                                                                       \
            uint32_t choice2_;                                                                                         \
            RC_BIT(c_ + kLenChoice2, choice2_);                                                                        \
            if (!choice2_) {                                                                                           \
                uint32_t v_;                                                                                           \
                RC_TREE(c_ + kLenMid + 8 * posState, 3, v_);                                                           \
                out = 10 + v_;                                                                                         \
            } else {                                                                                                   \
                uint32_t v_;                                                                                           \
                RC_TREE(c_ + kLenHigh, 8, v_);                                                                         \
                out = 18 + v_;                                                                                         \
            }                                                                                                          \
        }                                                                                                              \
    }

// Decodes symbols until the position reaches target, the end marker comes, the input runs out or a
// match is invalid. The last match may pass target by up to 272 bytes. Literals are stored without
// a capacity check, so the caller must have made room up to target. The members are worked on as
// locals, so the loop can keep them in registers, and go back at the end.
void LzmaDecoder::decodeSymbols(int64_t target)
{
    uint32_t range = m_rc.range;
    uint32_t code = m_rc.code;
    const uint8_t *in = m_rc.buffer.data();
    size_t inPos = m_rc.readPosition;
    const int64_t inEnd = int64_t(m_rc.end);
    // Signed on purpose: with 10 bytes of input this is -38, and nearEnd holds from the first
    // symbol on.
    const int64_t safeEnd = inEnd - kSafeMargin;

    uint8_t *win = m_window.get();
    const int64_t capacity = m_capacity;
    const uint64_t dict = uint64_t(std::max<int64_t>(m_dictionarySize, 0));
    int64_t pos = m_position;
    int state = m_state;
    uint64_t rep0 = m_rep[0], rep1 = m_rep[1], rep2 = m_rep[2], rep3 = m_rep[3];
    uint16_t *probs = m_probs.data();
    uint16_t *literals = m_literals.data();
    const uint32_t pbMask = (1u << m_pb) - 1;
    const uint32_t lpMask = m_literalPositionMask;
    const int lc = m_lc;
    const int lcShift = m_lcShift;
    bool endMarker = false;
    const char *error = nullptr;
    bool nearEnd = false;
    int64_t symbolStart = pos;
    // The byte before the position, kept in a register: read back from the
    // window, each literal's first probability would wait on the store of the
    // literal before it.
    uint32_t prev = pos > 0 ? win[pos - 1] : 0;

    while (pos < target) {
        // A symbol that starts at or before safeEnd cannot read past the input, so the tests for a
        // cut input matter only when this is set.
        nearEnd = int64_t(inPos) > safeEnd;
        symbolStart = pos;
        const uint32_t posState = uint32_t(pos) & pbMask;
        uint32_t bit;
        RC_BIT(probs + kIsMatch + state * 16 + posState, bit);
        if (!bit) {
            // The context joins the low lp bits of the position with the top lc bits of the byte
            // before. With lc 3, lp 0 and prev 0x41 it is 0x41 >> 5 = 2, so the table starts at
            // entry 1536.
            uint16_t *lit = literals + size_t(0x300) * ((((uint32_t(pos) & lpMask) << lc) + (prev >> lcShift)));
            uint32_t symbol = 1;
            if (state >= 7) {
                // After a match the byte at the last distance is the likely guess for the next
                // one, so it helps to choose the probabilities. Distances are stored less one,
                // hence the extra 1.
                const int64_t matchPos = pos - int64_t(rep0) - 1;
                if (matchPos < 0) {
                    error = kByteOutside;
                    break;
                }
                // The match byte's bits pick the probabilities while they agree with the
                // decoded bits; `offset` (0x100 while they agree, 0 from the first
                // difference on) makes that choice without a branch.
                uint32_t matchByte = win[matchPos];
                uint32_t offset = 0x100;
                _Pragma("GCC unroll 8") for (int i = 0; i < 8; ++i)
                {
                    matchByte <<= 1;
                    const uint32_t matchBit = matchByte & offset;
                    uint32_t b;
                    RC_BIT_FLAT(lit + offset + matchBit + symbol, b);
                    symbol = (symbol << 1) | b;
                    // For b = 1 the mask is matchBit, for b = 0 its complement, so 0x100 survives
                    // only where the two bits agree. Match bit 1 with b = 0 gives 0x100 & ~0x100 =
                    // 0, and the remaining bits use the plain table at the start of lit.
                    offset &= matchBit ^ (b - 1);
                }
            } else {
                // Eight bits, written out: the count is fixed. Each bit's probability
                // comes from its node's two children, loaded while the node's own bit is
                // still being decoded, so that no load waits on the bit before it. One
                // compare then picks the new range, the new code and the child's
                // probability at once (RC_PICK), which keeps the bit's own latency to the
                // multiply, the compare and one select.
                // `twice` is twice the tree node: the place of its first child.
                uint32_t prob = lit[1];
                uint32_t twice = 2;
#define RC_LITERAL_BIT(fetch)                                                                                          \
    {                                                                                                                  \
        uint32_t b_;                                                                                                   \
        RC_TREE_BIT(lit, twice, prob, fetch, b_);                                                                      \
        (void)b_;                                                                                                      \
    }
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(true)
                RC_LITERAL_BIT(false)
#undef RC_LITERAL_BIT
                symbol = twice >> 1;
            }
            // The tree walk leaves a leading 1 above the eight bits, which the mask takes off.
            prev = symbol & 0xFF;
            win[pos++] = uint8_t(prev);
            state = kLiteralNext[state];
        } else {
            uint32_t length;
            uint32_t isRep;
            RC_BIT(probs + kIsRep + state, isRep);
            if (!isRep) {
                RC_LENGTH(probs + kMatchLen, length);
                // Lengths 2, 3 and 4 have a slot tree each; 5 and above share the fourth.
                const uint32_t lenState = length - 2 < 3 ? length - 2 : 3;
                uint32_t slot;
                RC_TREE(probs + kDistance + 64 * lenState, 6, slot);
                uint32_t distance;
                if (slot < 4) {
                    distance = slot;
                } else {
                    // The slot gives the top two bits of the distance and the count n of those
                    // below. Slot 10 has n = 4 and a base of 2 << 4 = 32, so its distances run
                    // from 32 to 47.
                    const int n = int(slot / 2) - 1;
                    distance = (2u | (slot & 1)) << n;
                    if (slot < 14) {
                        uint32_t v;
                        RC_REVERSE_TREE(probs + kDistance + kDistSpecial + kSpecialBase[slot - 4], n, v);
                        distance += v;
                    } else {
                        // From slot 14 on, the middle bits come at even odds with no probability
                        // to adapt, and only the lowest four go through a tree. Slot 14 has n = 6:
                        // base 128, two direct bits, four align bits, up to 191.
                        uint32_t direct = 0;
                        for (int i = 0; i < n - 4; ++i) {
                            RC_NORMALIZE();
                            range >>= 1;
                            const uint32_t b = uint32_t(code >= range);
                            code -= range & (0u - b);
                            direct = (direct << 1) | b;
                        }
                        uint32_t align;
                        RC_REVERSE_TREE(probs + kDistance + kDistAlign, 4, align);
                        distance += (direct << 4) + align;
                    }
                }
                // Slot 63 with its 30 lower bits all set is the end marker, not a distance.
                // Leaving here keeps the recent distances and the state as they were; the length
                // decoded with it is dropped.
                if (distance == 0xFFFFFFFFu) {
                    endMarker = true;
                    if (nearEnd && int64_t(inPos) > inEnd)
                        pos = symbolStart;
                    break;
                }
                rep3 = rep2;
                rep2 = rep1;
                rep1 = rep0;
                rep0 = distance;
                state = state < 7 ? 7 : 10;
            } else {
                uint32_t g0;
                RC_BIT(probs + kIsRepG0 + state, g0);
                if (!g0) {
                    uint32_t longRep;
                    RC_BIT(probs + kIsRep0Long + state * 16 + posState, longRep);
                    // A 0 here is a repeat of a single byte from the last distance. It carries no
                    // length, so the jump skips RC_LENGTH.
                    if (!longRep) {
                        state = state < 7 ? 9 : 11;
                        length = 1;
                        goto copy;
                    }
                } else {
                    // The chosen distance moves to the front and those ahead of it step back. From
                    // 5, 9, 12, 40, taking the third gives 12, 5, 9, 40.
                    uint32_t g1;
                    uint64_t taken;
                    RC_BIT(probs + kIsRepG1 + state, g1);
                    if (!g1) {
                        taken = rep1;
                    } else {
                        uint32_t g2;
                        RC_BIT(probs + kIsRepG2 + state, g2);
                        if (!g2) {
                            taken = rep2;
                        } else {
                            taken = rep3;
                            rep3 = rep2;
                        }
                        rep2 = rep1;
                    }
                    rep1 = rep0;
                    rep0 = taken;
                }
                RC_LENGTH(probs + kRepLen, length);
                state = state < 7 ? 8 : 11;
            }
        copy : {
            const int64_t source = pos - int64_t(rep0) - 1;
            // rep0 is the distance less one, so with dict 65536 the value 65535 is the last one
            // allowed. The capacity test must come before the copy, which has no bounds of its
            // own.
            if (source < 0 || pos + int64_t(length) > capacity || (dict > 0 && rep0 >= dict)) {
                error = kOutside;
                break;
            }
            uint8_t *dst = win + pos;
            const uint8_t *src = win + source;
            // Chunks no longer than the distance read only bytes already
            // written, so overlapping matches repeat correctly.
            if (rep0 >= 15) {
                // Bytes written past the match's end fall into later window space or kWindowSlack,
                // and the symbols that follow overwrite them.
                for (uint32_t i = 0; i < length; i += 16)
                    std::memcpy(dst + i, src + i, 16);
            } else if (rep0 >= 7) {
                for (uint32_t i = 0; i < length; i += 8)
                    std::memcpy(dst + i, src + i, 8);
            } else {
                // At short distances the source overlaps bytes this loop has just written: with
                // rep0 0 each step copies the byte before it, which repeats one byte over the
                // whole length.
                for (uint32_t i = 0; i < length; ++i)
                    dst[i] = src[i];
            }
            pos += length;
            prev = win[pos - 1];
        }
        }
        // Reading exactly up to inEnd is still a full symbol; only a position beyond it shows that
        // padding was used.
        if (nearEnd && int64_t(inPos) > inEnd) {
            // The symbol ran out of input: it does not count.
            pos = symbolStart;
            break;
        }
    }

    if (error && nearEnd && int64_t(inPos) > inEnd) {
        // A symbol decoded from the zeros behind the input: the input is cut
        // short, which the caller reports, rather than the symbol's own fault.
        error = nullptr;
        pos = symbolStart;
    }
    // Stored back before a throw as well, so the members match the point where decoding stopped.
    m_rc.range = range;
    m_rc.code = code;
    m_rc.readPosition = inPos;
    m_position = pos;
    m_state = state;
    m_rep[0] = rep0;
    m_rep[1] = rep1;
    m_rep[2] = rep2;
    m_rep[3] = rep3;
    if (endMarker)
        m_endMarkerSeen = true;
    if (error)
        throw archive::CodecException(error);
}

} // namespace quorvel::codecs
