#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// Range decoder of one LZMA stream: the compressed bytes followed by 64 zero
// bytes, so the symbol loop may read a little past the real end without checks.
struct LzmaRangeDecoder
{
    uint32_t range = 0xFFFFFFFF;
    uint32_t code = 0;
    std::vector<uint8_t> buffer;
    size_t readPosition = 0;
    size_t end = 0;

    bool readPastEnd() const { return readPosition > end; }
};

// Decoder of range-coded LZMA data. One object can go on across many decode
// calls (each a new range-coder stream): coder state, probabilities, repeat
// distances and the window carry over until the caller resets them. The window
// is a linear buffer of the decoded history that grows on demand and is cut
// back to the dictionary by trimWindow().
class LzmaDecoder
{
public:
    LzmaDecoder();
    LzmaDecoder(const LzmaDecoder &) = delete;
    LzmaDecoder &operator=(const LzmaDecoder &) = delete;

    // Back to the start model (state, repeat distances, probabilities), with new
    // properties where given; resetDictionary also empties the window.
    // Callers pass lc <= 8, lp <= 4, pb <= 4.
    void reset(std::optional<int> lc = std::nullopt, std::optional<int> lp = std::nullopt,
               std::optional<int> pb = std::nullopt, bool resetDictionary = false);

    // Decodes one range-coder stream from the input's position until
    // declaredSize further bytes are in the window or the end marker comes, and
    // appends those bytes to the output. Throws CodecException, also for a
    // negative declared size (2^63 or more as read from a header).
    void decode(archive::ByteInputBase &input, int64_t declaredSize, archive::ByteOutputBase &output);

    // Same, over bytes in memory (the one-go form for sizes up to 2 MiB, the
    // streamed form above that).
    void decode(const uint8_t *data, size_t size, int64_t declaredSize, archive::ByteOutputBase &output);

    // Makes room for n more bytes; returns the window position.
    int64_t ensureWindowRoom(int64_t n);
    // Cuts the window back to about the dictionary size, keeping the position's
    // residue so position states and literal positions stay the same.
    void trimWindow(int64_t dictionarySize);

    uint8_t *window() { return m_window.get(); }
    int64_t windowCapacity() const { return m_capacity; }
    int64_t windowPosition() const { return m_position; }
    void setWindowPosition(int64_t position) { m_position = position; }

    int64_t dictionarySize() const { return m_dictionarySize; }
    void setDictionarySize(int64_t size) { m_dictionarySize = size; }
    int64_t windowLimit() const { return m_windowLimit; }
    void setWindowLimit(int64_t limit) { m_windowLimit = limit; }

    // Whether the declared size is where the stream ends (the .lzma file form):
    // data going on past it is then an error, only an end marker may follow.
    // Off by default, as zip entries may carry an end marker or more behind.
    void setSizeEndsStream(bool ends) { m_sizeEndsStream = ends; }

    bool endMarkerSeen() const { return m_endMarkerSeen; }
    uint32_t rangeCode() const { return m_rc.code; }

    int lc() const { return m_lc; }
    int lp() const { return m_lp; }
    int pb() const { return m_pb; }
    size_t literalTableSize() const { return m_literals.size(); }

private:
    void startRangeCoder();
    void decodeOneGo(int64_t declaredSize, archive::ByteOutputBase &output);
    void decodeStreamed(archive::ByteInputBase *input, const uint8_t *data, size_t size, int64_t declaredSize,
                        archive::ByteOutputBase &output);
    // Decodes symbols until the position reaches target, an end marker comes,
    // or (near the input's end) a symbol runs out of input and is dropped.
    void decodeSymbols(int64_t target);
    void checkNothingFollows(int64_t target);

    LzmaRangeDecoder m_rc;
    int m_pb = 2;
    int m_lp = 0;
    int m_lc = 3;
    int m_lcShift = 5;
    uint32_t m_literalPositionMask = 0;
    std::vector<uint16_t> m_probs; // every fixed table, laid out by index constants
    std::vector<uint16_t> m_literals;
    uint64_t m_rep[4] = {0, 0, 0, 0};
    int m_state = 0;
    std::unique_ptr<uint8_t[]> m_window;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    int64_t m_windowLimit = 0;
    int64_t m_dictionarySize = 0;
    bool m_endMarkerSeen = false;
    bool m_sizeEndsStream = false;
};

} // namespace quorvel::codecs
