/*
 * Compresses in-memory inputs with zstdCompress and checks the frames from two sides: the raw
 * header and block layout, and whether they decode back to the input. compress() makes a frame and
 * parse() walks it without decoding a block, so the tests can compare block types, counts and
 * sizes with what the level and content call for. Round trips go through libzstd or the project's
 * own decoder. ShortInput plays a source that runs dry before its stated length.
 */
#include "zstd_test_data.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/crc32.h"
#include "app/files/codecs/zstd/zstd_frame_writer.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

ByteList compress(const ByteList &data, std::optional<int> level)
{
    archive::ByteInput input(archive::ByteSpan(data.data(), data.size()));
    archive::ByteOutput output;
    zstdCompress(input, output, level);
    return output.toList();
}

struct Block
{
    int type;
    uint32_t size;
    bool last;
};

struct Parsed
{
    uint8_t descriptor = 0;
    bool hasWindowByte = false;
    uint8_t windowByte = 0;
    std::vector<Block> blocks;
};

// Neither a dictionary ID nor a trailing checksum is skipped, so the walk only fits frames that
// carry none; the size check at the end holds the frame to that.
Parsed parse(const ByteList &f)
{
    Parsed p;
    p.descriptor = f[4];
    size_t at = 5;
    const bool single = p.descriptor & 0x20;
    if (!single) {
        p.hasWindowByte = true;
        p.windowByte = f[at++];
    }
    static const int fcs[4] = {1, 2, 4, 8};
    // The top two descriptor bits choose the width of the content size field. Code 0 means one
    // byte in a single-segment frame and no field otherwise: 0x20 skips one byte, 0x80 skips four.
    at += (p.descriptor >> 6) == 0 ? (single ? 1 : 0) : size_t(fcs[p.descriptor >> 6]);
    for (;;) {
        // Three little-endian bytes: bit 0 marks the last block, bits 1 and 2 give the type, the
        // rest is the size. 01 00 00 is a last raw block of size 0.
        const uint32_t h = f[at] | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16;
        at += 3;
        Block b{int((h >> 1) & 3), h >> 3, bool(h & 1)};
        p.blocks.push_back(b);
        // An RLE block stores a single byte, because its size is the length of the run and not of
        // the stored data.
        at += b.type == 1 ? 1 : b.size;
        if (b.last)
            break;
    }
    EXPECT_EQ(at, f.size());
    return p;
}

// An input whose length promises more than it gives.
class ShortInput final : public archive::ByteInputBase
{
public:
    // Keeps a reference to the list, which has to outlive this input.
    explicit ShortInput(const ByteList &bytes, int64_t promised) : m_bytes(bytes), m_promised(promised) {}
    Kind kind() const override { return Kind::checksum; }
    int64_t position() const override { return m_pos; }
    void setPosition(int64_t p) override { m_pos = p; }
    // Counts down from the promise, not from the bytes held: with 1000 bytes and a promise of 5000
    // it still gives 4000 once readInto has nothing left.
    int64_t length() override { return m_promised - m_pos; }
    bool isAtEnd() override { return m_pos >= int64_t(m_bytes.size()); }
    archive::Byte readByte() override { return m_bytes.at(size_t(m_pos++)); }
    int64_t readInto(archive::Byte *dest, int64_t n) override
    {
        // setPosition and skipBytes may go past the end, which would make the remainder negative;
        // the lower bound turns that into an empty read.
        const int64_t k = std::max<int64_t>(0, std::min<int64_t>(n, int64_t(m_bytes.size()) - m_pos));
        std::copy(m_bytes.begin() + long(m_pos), m_bytes.begin() + long(m_pos + k), dest);
        m_pos += k;
        return k;
    }
    void skipBytes(int64_t n) override { m_pos += n; }
    archive::ByteBlock restAsBytes() override { return {}; }

private:
    const ByteList &m_bytes;
    int64_t m_promised;
    int64_t m_pos = 0;
};

} // namespace

TEST(ZstdFrameWriter, EmptyContentIsOneEmptyLastBlock)
{
    EXPECT_EQ(compress({}, 1), (ByteList{0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x00, 0x01, 0x00, 0x00}));
}

TEST(ZstdFrameWriter, HeaderAndBlockSizesFollowTheWindow)
{
    const ByteList small = textData(50000, 1);
    const Parsed s = parse(compress(small, 1));
    EXPECT_TRUE(s.descriptor & 0x20);
    EXPECT_FALSE(s.hasWindowByte);
    EXPECT_FALSE(s.descriptor & 0x04); // no checksum

    const ByteList large = mixedData(3 << 20, 2);
    const ByteList frame = compress(large, 1);
    const Parsed l = parse(frame);
    EXPECT_FALSE(l.descriptor & 0x20);
    ASSERT_TRUE(l.hasWindowByte);
    // The byte holds the window log minus 10 above three mantissa bits, so log 19 gives 9 << 3 =
    // 72. That window is 512 KiB, less than the 3 MiB input, so the frame cannot be a single
    // segment.
    EXPECT_EQ(l.windowByte, (19 - 10) << 3);
    for (const Block &b : l.blocks)
        EXPECT_LE(b.size, 131072u);
    EXPECT_EQ(referenceDecompress(frame), large);
}

TEST(ZstdFrameWriter, NoLevelMeansThree)
{
    const ByteList data = textData(200000, 3);
    EXPECT_EQ(compress(data, std::nullopt), compress(data, 3));
}

TEST(ZstdFrameWriter, RepeatedByteBlockAfterTheFirstIsRle)
{
    // Exactly one full block of noise, so that the run of 'x' starts on the block boundary and
    // fills the second block alone.
    ByteList data = randomData(131072, 4);
    data.insert(data.end(), 131072, 'x');
    const ByteList frame = compress(data, 1);
    const Parsed p = parse(frame);
    ASSERT_EQ(p.blocks.size(), 2u);
    EXPECT_EQ(p.blocks[0].type, 0); // random bytes do not pay: raw
    EXPECT_EQ(p.blocks[1].type, 1);
    EXPECT_EQ(p.blocks[1].size, 131072u);
    EXPECT_EQ(ourDecode(frame), data);
    // as the first block of a frame the same run is not written as RLE
    const Parsed q = parse(compress(ByteList(131072, 'x'), 1));
    EXPECT_NE(q.blocks[0].type, 1);
}

TEST(ZstdFrameWriter, OptimalLevelsSplitABlockWhereItsContentChanges)
{
    // below one block, so only the splitter after match finding can cut it
    ByteList data = textData(60000, 6);
    const ByteList noise = randomData(60000, 7);
    data.insert(data.end(), noise.begin(), noise.end());
    const ByteList frame = compress(data, 19);
    const Parsed p = parse(frame);
    EXPECT_GT(p.blocks.size(), 1u);
    EXPECT_EQ(referenceDecompress(frame), data);
    // the fast levels code it as one block
    EXPECT_EQ(parse(compress(data, 1)).blocks.size(), 1u);
}

TEST(ZstdFrameWriter, StreamedInputIsReadAsItGoes)
{
    const ByteList data = mixedData(3 << 20, 5);
    for (int level : {1, 2, 5, 12}) {
        archive::ByteInput inner(archive::ByteSpan(data.data(), data.size()));
        archive::ChecksumInput input(inner);
        archive::ByteOutput output;
        zstdCompress(input, output, level);
        // A matching count and CRC show that the writer took every byte through the checksum
        // input, once and in order.
        EXPECT_EQ(input.count(), int64_t(data.size()));
        EXPECT_EQ(input.crc(), archive::updateCrc32(archive::ByteSpan(data.data(), data.size())));
        bool ok = false;
        EXPECT_EQ(referenceDecompress(output.toList(), &ok), data) << level;
        EXPECT_TRUE(ok);
    }
    const ByteList some(1000, 'a');
    // readInto gives 1000 bytes and then 0 while length() still promises more, so the writer has
    // to throw; a normal return runs into FAIL().
    ShortInput lying(some, 5000);
    archive::ByteOutput output;
    try {
        zstdCompress(lying, output, 1);
        FAIL();
    } catch (const archive::CodecException &e) {
        EXPECT_EQ(e.message(), "zstd: the input ended 5000 bytes early");
    }
}
