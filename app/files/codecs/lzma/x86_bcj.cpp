/*
 * Scans for E8/E9 bytes and subtracts the stream position from the four-byte operand behind them.
 * Position, last opcode and mask travel in a state, so a stream cut into pieces converts like one
 * buffer. The sink joins its held-back bytes with each new piece, forwards what was converted and
 * keeps the rest until more data or finish().
 */
#include "app/files/codecs/lzma/x86_bcj.h"

#include <cstring>

namespace quorvel::codecs {

namespace {

// Indexed by the opcodes left unconverted 1, 2 and 3 bytes back: 0x17 admits 0, 1, 2 and 4, so at
// most one of them.
constexpr uint32_t kAllowedMasks = 0x17;
constexpr int kMaskBit[8] = {0, 1, 2, 2, 3, 3, 3, 3};
constexpr uint32_t kXorValue[4] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};

} // namespace

X86BcjResult x86BcjDecode(uint8_t *buffer, int64_t length, int64_t position, uint32_t mask, int64_t lastPosition)
{
    if (length < 5)
        return {0, mask, lastPosition};
    int64_t i = 0;
    while (i <= length - 5) {
        const uint8_t op = buffer[i];
        if (op != 0xE8 && op != 0xE9) {
            ++i;
            continue;
        }
        const int64_t distance = position + i - lastPosition;
        if (distance > 5) {
            mask = 0;
        } else {
            // Each step ages the history by one byte; 0x77 drops bits 3 and 7, so the two nibbles
            // never mix.
            for (int64_t k = 0; k < distance; ++k)
                mask = (mask & 0x77) << 1;
        }
        const uint8_t b = buffer[i + 4];
        if ((b == 0x00 || b == 0xFF) && ((kAllowedMasks >> ((mask >> 1) & 7)) & 1) && (mask >> 1) < 16) {
            uint32_t src = uint32_t(buffer[i + 1]) | uint32_t(buffer[i + 2]) << 8 | uint32_t(buffer[i + 3]) << 16 |
                uint32_t(b) << 24;
            uint32_t dest;
            for (;;) {
                // The operand counts from the next instruction, hence + 5: at position 0x1000,
                // 0x2005 becomes 0x1000.
                dest = src - uint32_t(position + i + 5);
                if (mask == 0)
                    break;
                // Picks the operand byte that was also the earlier opcode's top byte; while it
                // comes out as 00 or FF, the value is flipped and converted again.
                const int j = kMaskBit[(mask >> 1) & 7];
                const uint32_t x = (dest >> (24 - 8 * j)) & 0xFF;
                if (x != 0x00 && x != 0xFF)
                    break;
                src = dest ^ kXorValue[j];
            }
            // Bit 24 is the sign, so the top byte is again 00 or FF.
            buffer[i + 4] = (dest & (1u << 24)) ? 0xFF : 0x00;
            buffer[i + 1] = uint8_t(dest);
            buffer[i + 2] = uint8_t(dest >> 8);
            buffer[i + 3] = uint8_t(dest >> 16);
            lastPosition = position + i;
            i += 5;
            mask = 0;
        } else {
            mask |= 1;
            if (b == 0x00 || b == 0xFF)
                mask |= 0x10;
            lastPosition = position + i;
            ++i;
        }
    }
    return {i, mask, lastPosition};
}

int64_t x86BcjDecodeBlock(uint8_t *buffer, int64_t length, int64_t startOffset)
{
    X86BcjState state = X86BcjState::fresh(startOffset);
    return convertX86Bcj(state, buffer, length);
}

// The next buffer must begin with the bytes left unconverted, as the position advances only by the
// converted count.
int64_t convertX86Bcj(X86BcjState &state, uint8_t *buffer, int64_t length)
{
    const X86BcjResult r = x86BcjDecode(buffer, length, state.position, state.mask, state.lastPosition);
    state.mask = r.mask;
    state.lastPosition = r.lastPosition;
    state.position += r.converted;
    return r.converted;
}

void X86BcjSink::writeBytes(const archive::Byte *data, int64_t n)
{
    if (n <= 0)
        return;
    m_joined.resize(m_pending.size() + size_t(n));
    if (!m_pending.empty())
        std::memcpy(m_joined.data(), m_pending.data(), m_pending.size());
    std::memcpy(m_joined.data() + m_pending.size(), data, size_t(n));
    m_received += n;
    const int64_t joinedSize = int64_t(m_joined.size());
    const int64_t done = convertX86Bcj(m_state, m_joined.data(), joinedSize);
    m_pending.assign(m_joined.begin() + done, m_joined.end());
    if (done > 0)
        m_inner->writeBytes(m_joined.data(), done);
}

void X86BcjSink::clear()
{
    m_pending.clear();
    m_received = 0;
}

// Must follow the last write: the state's position does not advance over these bytes.
void X86BcjSink::finish()
{
    if (!m_pending.empty()) {
        m_inner->writeBytes(m_pending.data(), int64_t(m_pending.size()));
        m_pending.clear();
    }
}

} // namespace quorvel::codecs
