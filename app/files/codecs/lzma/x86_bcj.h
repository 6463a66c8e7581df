#pragma once

#include "app/files/io/byte_output.h"

#include <cstdint>
#include <vector>

namespace quorvel::codecs {

// State of x86 branch decoding carried from one piece of output to the next.
struct X86BcjState
{
    int64_t position = 0; // stream position of the first byte not yet converted
    int64_t lastPosition = -5; // stream position of the last E8/E9 byte examined
    uint32_t mask = 0;

    static X86BcjState fresh(int64_t startOffset) { return {startOffset, startOffset - 5, 0}; }
};

struct X86BcjResult
{
    int64_t converted = 0;
    uint32_t mask = 0;
    int64_t lastPosition = 0;
};

// Turns the absolute CALL/JMP targets of x86 code back into relative ones, in
// place, for a buffer whose first byte lies at `position` of the stream. The
// bytes behind the converted count (at most 4) are left as they are.
X86BcjResult x86BcjDecode(uint8_t *buffer, int64_t length, int64_t position, uint32_t mask, int64_t lastPosition);
// One whole block from a fresh state; gives the converted count.
int64_t x86BcjDecodeBlock(uint8_t *buffer, int64_t length, int64_t startOffset);
// Continues from a state; advances it and gives the converted count.
int64_t convertX86Bcj(X86BcjState &state, uint8_t *buffer, int64_t length);

// An output that decodes the x86 filter on the way to the block's real output,
// holding back the last few bytes that a following piece may still change.
class X86BcjSink final : public archive::ByteOutputBase
{
public:
    X86BcjSink(archive::ByteOutputBase &inner, int64_t startOffset)
        : m_inner(&inner)
        , m_state(X86BcjState::fresh(startOffset))
    {}

    void writeByte(archive::Byte value) override { writeBytes(&value, 1); }
    void writeBytes(const archive::Byte *data, int64_t n) override;
    using ByteOutputBase::writeBytes;
    int64_t length() const override { return m_received; }
    // Forgets the pending bytes and the count; the state stays.
    void clear() override;
    void flush() override { m_inner->flush(); }
    // What passed through is the inner output's; this one holds none of it.
    archive::ByteList readBackRange(int64_t, std::optional<int64_t> = std::nullopt) const override
    {
        throw archive::UnsupportedOperationError("filtered output cannot be read back");
    }

    // Hands the pending bytes on unconverted (the end of the block's data).
    void finish();
    const std::vector<uint8_t> &pending() const { return m_pending; }

private:
    archive::ByteOutputBase *m_inner;
    X86BcjState m_state;
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_joined;
    int64_t m_received = 0;
};

} // namespace quorvel::codecs
