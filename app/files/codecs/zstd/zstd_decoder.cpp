/*
 * Decodes a series of zstd frames, skippable ones included, from an input into an output. For each
 * data frame the header is checked, a fresh window is set up and decodeBlocks fills it block by
 * block. The window keeps the bytes that later matches may refer to and passes output on to the
 * sink, or lies directly in the output's own memory when the declared size is believable. Literal
 * and sequence tables and repeat offsets carry over between the blocks of a frame and are reset
 * for the next. The checksum is fed as bytes leave the window, so it is complete only after the
 * flush.
 */
#include "app/files/codecs/zstd/zstd_decoder.h"

#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_bits.h"
#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_literals.h"
#include "app/files/codecs/zstd/zstd_sequences.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quorvel::codecs {
namespace {

constexpr int64_t handOverPiece = 1048576;

[[noreturn]] void frameError(const std::string &message)
{
    throw ZstdFrameException(message);
}

// The next n bytes of the input without moving its position.
int peekInput(archive::ByteInputBase &input, uint8_t *out, int n)
{
    const int64_t saved = input.position();
    const int64_t got = input.readInto(out, n);
    input.setPosition(saved);
    return int(got);
}

// A frame's declared size is believed, for making its whole output at once, as far
// as the window limit, or as far as an input in memory could expand (no block gives
// more than 32,768 bytes per byte); a false size then fails at its first block.
bool believableSize(const ZstdFrameHeader &header, archive::ByteInputBase &input, const ZstdDecoderSettings &settings)
{
    if (!header.contentSize)
        return false;
    if (*header.contentSize <= uint64_t(settings.maximumWindowSize))
        return true;
    return input.kind() == archive::ByteInputBase::Kind::memory &&
        *header.contentSize / 32768 <= uint64_t(input.length());
}

struct FrameDecoder
{
    ZstdLiteralsDecoder literals;
    ZstdSequenceTables tables;
    uint32_t repeatOffsets[3] = {1, 4, 8};
    uint32_t storedChecksum = 0;
};

void decodeBlocks(FrameDecoder &frame, archive::ByteInputBase &input, ZstdWindow &window, const ZstdFrameHeader &header,
                  std::vector<uint8_t> &blockBuffer)
{
    // The FrameDecoder is reused from frame to frame, so what the previous frame left has to be
    // cleared before the first block.
    frame.literals.treePresent = false;
    frame.literals.literalCount = 0;
    frame.tables.tableState[0] = frame.tables.tableState[1] = frame.tables.tableState[2] = 0;
    frame.repeatOffsets[0] = 1;
    frame.repeatOffsets[1] = 4;
    frame.repeatOffsets[2] = 8;
    buildPredefinedTables(frame.tables);
    const int64_t blockMaximum = int64_t(std::min<uint64_t>(window.windowSize, 131072));
    // Room for one block's output and the literals staged behind it; for blocks of 131072 bytes it
    // is 262272. decodeZstdFrames passes the same sum to decodeInto, so the two have to change
    // together.
    window.reserve = 2 * blockMaximum + 128;
    const bool memory = input.kind() == archive::ByteInputBase::Kind::memory;
    for (;;) {
        if (input.length() < 3 || input.readInto(blockBuffer.data(), 3) < 3)
            frameError("Block header is truncated");
        const uint32_t h = blockBuffer[0] | uint32_t(blockBuffer[1]) << 8 | uint32_t(blockBuffer[2]) << 16;
        const bool last = h & 1;
        const int type = (h >> 1) & 3;
        const int64_t size = h >> 3;
        // This also bounds the repeated-byte form, where size is the output length and a single
        // byte is stored. It keeps a copied block within blockBuffer, which holds 3 + 131072
        // bytes.
        if (size > blockMaximum)
            frameError("Block of " + std::to_string(size) + " bytes is above the " + std::to_string(blockMaximum) +
                       " its frame allows");
        const int64_t contentLength = type == 1 ? 1 : size;
        const uint8_t *content;
        // A block that lies in memory is read in place: the input moves on at once, while content
        // keeps pointing at the block's bytes.
        if (memory && input.length() >= contentLength) {
            auto &mem = static_cast<archive::ByteInput &>(input);
            content = mem.data() + mem.position();
            mem.skipBytes(contentLength);
        } else {
            if (input.length() < contentLength || input.readInto(blockBuffer.data() + 3, contentLength) < contentLength)
                frameError("Block is truncated");
            content = blockBuffer.data() + 3;
        }
        window.ensureRoom(window.reserve);
        const int64_t before = window.position;
        uint8_t *buf = window.data;
        switch (type) {
        case 0:
            std::memcpy(buf + window.position, content, size_t(size));
            window.position += size;
            break;
        case 1:
            std::memset(buf + window.position, content[0], size_t(size));
            window.position += size;
            break;
        case 2: {
            // Literals are staged beyond the largest output the block may have, so that output
            // written from position on does not run over literals still to be read.
            const int64_t staging = window.position + blockMaximum + 64;
            const int64_t used = decodeLiteralsSection(frame.literals, content, 0, size, blockMaximum, buf, staging);
            decodeSequencesSection(frame.tables, content, used, size, frame.literals, window, frame.repeatOffsets,
                                   blockMaximum);
            break;
        }
        default:
            throw ZstdBlockException("Reserved block type");
        }
        if (header.contentSize && uint64_t(window.length()) > *header.contentSize) {
            const int64_t length = window.length();
            // Taking the position back keeps the excess block out of the flush that
            // decodeZstdFrames makes when this throws.
            window.position = before;
            frameError("Frame produced " + std::to_string(length) + " bytes against the " +
                       std::to_string(*header.contentSize) + " it declared");
        }
        if (window.handOverPerBlock) {
            window.writeRange(window.mark, window.position);
            window.mark = window.position;
        }
        if (last) {
            if (header.contentSize && uint64_t(window.length()) != *header.contentSize)
                frameError("Frame produced " + std::to_string(window.length()) + " bytes against the " +
                           std::to_string(*header.contentSize) + " it declared");
            if (header.checksumFlag) {
                if (input.readInto(blockBuffer.data(), 4) < 4)
                    frameError("Content checksum is truncated");
                frame.storedChecksum = loadLe32(blockBuffer.data());
            }
            return;
        }
    }
}

} // namespace

// Makes room for n bytes from position on, by rewinding to the start of the buffer or by growing
// it. After a rewind the old bytes stay above as history. Because the rewind waits for reserve +
// windowSize bytes, the part of the window still needed begins at least reserve bytes past the new
// position, out of reach of the next block. With a window of 1048576 and a reserve of 262272, it
// can happen from position 1310848 on.
void ZstdWindow::ensureRoom(int64_t n)
{
    if (capacity >= position + n)
        return;
    if (direct != nullptr) // made for the frame's declared size, which the blocks are checked against
        throw ZstdFrameException("Frame produced more bytes than it declared");
    if (n == reserve && position >= reserve + int64_t(windowSize)) {
        writeRange(mark, position);
        retired += position;
        history = position;
        position = 0;
        mark = 0;
        return;
    }
    grow(n);
}

void ZstdWindow::grow(int64_t n)
{
    // The capacity doubles up to 32 MiB and then jumps to cap, the size at which ensureRoom can
    // rewind. When n is reserve, position is below windowSize + n here, so need stays under cap
    // and the loop ends.
    const int64_t need = position + n;
    const int64_t cap = int64_t(windowSize) + 2 * n;
    int64_t c = capacity > 0 ? capacity : need;
    if (capacity == 0 && expectedLength >= 0) {
        // The frame gives its size: the whole window at once, never grown or copied.
        c = expectedLength + 2 * n;
    }
    while (c < need) {
        c *= 2;
        if (c >= 33554432)
            c = cap;
    }
    c = std::max(std::min(c, cap), need);
    // Not zero-filled: every byte a match or a copy reads back was written first.
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[size_t(c + 32)]);
    if (position > 0)
        std::memcpy(fresh.get(), data, size_t(position));
    buffer = std::move(fresh);
    data = buffer.get();
    capacity = c;
    // The copy covers just the bytes before position, so nothing from ahead of a rewind remains to
    // refer to.
    history = 0;
}

// Hashes and hands over the range in pieces of at most 1 MiB. With a direct output the bytes
// already lie in place, so only the checksum is updated.
void ZstdWindow::writeRange(int64_t from, int64_t to)
{
    while (from < to) {
        const int64_t piece = std::min(handOverPiece, to - from);
        if (checksum != nullptr)
            updateXxHash64(*checksum, data, from, piece);
        if (direct == nullptr)
            sink->write(data + from, piece);
        from += piece;
    }
}

void ZstdWindow::flush()
{
    if (position > 0) {
        writeRange(std::max<int64_t>(mark, 0), position);
        if (direct != nullptr)
            direct->commit(position);
        retired += position;
    }
    position = 0;
    history = 0;
    mark = 0;
}

// Points the window at the output's own memory for the whole frame. ensureRoom then never rewinds,
// so flush can commit position as the frame's byte count. capacity leaves out the 32 spare bytes
// requested on top.
void ZstdWindow::decodeInto(archive::ByteOutput &output, int64_t frameLength, int64_t room)
{
    direct = &output;
    capacity = frameLength + room;
    data = output.spareRoom(capacity + 32);
    // each block's bytes are checksummed while they are still in the cache
    handOverPerBlock = true;
}

ZstdFrameHeader readZstdFrameHeader(const uint8_t *bytes, int available, int64_t maximumWindowSize)
{
    if (available < 5)
        frameError("Frame header is missing");
    const uint8_t d = bytes[4];
    if (d & 8)
        frameError("Reserved bit is set in the frame header");
    const bool singleSegment = d & 32;
    ZstdFrameHeader h;
    h.checksumFlag = d & 4;
    static const int dictSizes[4] = {0, 1, 2, 4};
    const int dictSize = dictSizes[d & 3];
    const int fcsCode = d >> 6;
    // Code 0 means one byte in a single-segment frame and no size otherwise. A single segment
    // therefore always has a content size, from which windowSize is taken further down.
    const int fcsSize = fcsCode == 0 ? (singleSegment ? 1 : 0) : (fcsCode == 1 ? 2 : (fcsCode == 2 ? 4 : 8));
    int p = 5;
    if (!singleSegment) {
        if (available < 6)
            frameError("Window descriptor is missing");
        const uint8_t w = bytes[5];
        // The upper five bits give a power of two and the lower three add eighths of it: 0x51
        // gives 1048576 + 131072 = 1179648.
        uint64_t size = uint64_t(1) << (10 + (w >> 3));
        size += (size / 8) * (w & 7);
        h.windowSize = size;
        p = 6;
    }
    if (p + dictSize > available)
        frameError("Dictionary id is truncated");
    uint32_t dict = 0;
    for (int i = dictSize - 1; i >= 0; --i)
        dict = (dict << 8) | bytes[p + i];
    h.dictionaryId = dict;
    p += dictSize;
    if (fcsSize > 0) {
        if (p + fcsSize > available)
            frameError("Frame content size is truncated");
        uint64_t v = 0;
        for (int i = fcsSize - 1; i >= 0; --i) {
            // Testing against 2^45 before each shift keeps the result at or below 2^53 + 255, so
            // later casts to int64_t cannot turn it negative.
            if (v > 35184372088832ULL)
                frameError("Frame content size is too large to decode");
            v = (v << 8) | bytes[p + i];
        }
        if (fcsSize == 2)
            v += 256;
        h.contentSize = v;
        p += fcsSize;
    }
    if (singleSegment)
        h.windowSize = *h.contentSize;
    if (h.windowSize > uint64_t(maximumWindowSize))
        throw OutputLimitException("Window of " + std::to_string(h.windowSize) + " bytes is above the " +
                                   std::to_string(maximumWindowSize) + " limit");
    // The length leaves out the 4 magic bytes, which the caller adds back when it skips the
    // header.
    h.headerLength = p - 4;
    return h;
}

void decodeZstdFrames(archive::ByteInputBase &input, ZstdSink &sink, const ZstdDecoderSettings &settings)
{
    std::vector<uint8_t> blockBuffer(131075);
    int frames = 0;
    std::unique_ptr<FrameDecoder> frame;
    while (!input.isAtEnd()) {
        const int64_t left = input.length();
        if (left < 4)
            frameError("Trailing bytes are not a frame");
        // The longest header takes 18 bytes: magic 4, descriptor 1, window 1, dictionary id 4 and
        // content size 8.
        uint8_t head[18];
        peekInput(input, head, 4);
        const uint32_t magic = loadLe32(head);
        if (magic >= 0x184D2A50u && magic <= 0x184D2A5Fu) {
            if (left < 8)
                frameError("Skippable frame header is truncated");
            peekInput(input, head, 8);
            // Held in 64 bits, so that adding 8 cannot wrap. Skippable frames count as frames, so
            // an input made up of them alone is accepted and gives no output.
            const int64_t size = loadLe32(head + 4);
            if (left < size + 8)
                frameError("Skippable frame is truncated");
            input.skipBytes(size + 8);
            ++frames;
            continue;
        }
        if (magic != 0xFD2FB528u)
            frameError("Not a zstd frame");
        const int available = int(std::min<int64_t>(18, left));
        peekInput(input, head, available);
        const ZstdFrameHeader header = readZstdFrameHeader(head, available, settings.maximumWindowSize);
        if (header.dictionaryId != 0)
            frameError("Frame needs dictionary " + std::to_string(header.dictionaryId));
        input.skipBytes(4 + header.headerLength);
        ZstdWindow window;
        window.windowSize = header.windowSize;
        if (header.contentSize)
            window.expectedLength = int64_t(std::min<uint64_t>(*header.contentSize, header.windowSize));
        window.sink = &sink;
        window.handOverPerBlock = sink.wantsEveryBlock();
        Xxh64State digest;
        if (header.checksumFlag)
            window.checksum = &digest;
        if (archive::ByteOutput *out = sink.directOutput(); out != nullptr && believableSize(header, input, settings))
            window.decodeInto(*out, int64_t(*header.contentSize),
                              2 * std::min<int64_t>(int64_t(header.windowSize), 131072) + 128);
        if (!frame)
            frame = std::make_unique<FrameDecoder>();
        try {
            decodeBlocks(*frame, input, window, header, blockBuffer);
        } catch (...) {
            // Output of the blocks finished before the failure is still handed over; then the same
            // exception goes on to the caller.
            window.flush();
            throw;
        }
        // The digest may receive its last bytes in this flush, so the flush has to come before the
        // comparison, which uses the low 32 bits.
        window.flush();
        // The frame's own checksum guards against handing back damaged bytes.
        if (header.checksumFlag && uint32_t(xxHash64Digest(digest)) != frame->storedChecksum)
            throw archive::ChecksumException("Content checksum does not match the decoded data");
        ++frames;
    }
    if (frames == 0)
        frameError("No frame: the input is empty");
}

} // namespace quorvel::codecs

#include "app/files/io/byte_output.h"

namespace quorvel::codecs {
namespace {

// Joins a byte output to the sink interface. A LimitedOutput gets its bytes after each block
// rather than when the window rewinds or ends, and direct decoding is offered just when the output
// is a ByteOutput.
class OutputSink final : public ZstdSink
{
public:
    explicit OutputSink(archive::ByteOutputBase &out)
        : m_out(out)
        , m_limited(dynamic_cast<archive::LimitedOutput *>(&out) != nullptr)
    {}
    void write(const uint8_t *data, int64_t count) override { m_out.writeBytes(data, count); }
    bool wantsEveryBlock() const override { return m_limited; }
    archive::ByteOutput *directOutput() const override { return dynamic_cast<archive::ByteOutput *>(&m_out); }

private:
    archive::ByteOutputBase &m_out;
    bool m_limited;
};

} // namespace

void runZstdDecoding(const ZstdDecoderSettings &settings, archive::ByteInputBase &input, archive::ByteOutputBase &sink)
{
    OutputSink adapter(sink);
    // decodeZstdFrames reports failure by throwing, so the true returned here is reached only
    // after the whole input has been decoded.
    archive::guardedDecode("zstd", true, [&] {
        decodeZstdFrames(input, adapter, settings);
        return true;
    });
}

} // namespace quorvel::codecs
