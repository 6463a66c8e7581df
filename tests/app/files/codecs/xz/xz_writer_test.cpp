/*
 * Checks the XZ writer at two levels: the exact layout of its bytes, and whether liblzma, the xz
 * tool and the project's decoder restore the input. The one-call form and the incremental writer
 * must give the same stream for the same data. The layout tests use fixed offsets that follow from
 * a 12-byte stream header and a 12-byte block header, so the first chunk starts at 24.
 */
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/crc32.h"
#include "app/files/codecs/xz/xz_decoder.h"
#include "app/files/codecs/xz/xz_writer.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"

#include <gtest/gtest.h>
#include <lzma.h>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

Bytes compress(const Bytes &plain)
{
    archive::ByteInput input{archive::ByteSpan(plain)};
    archive::ByteOutput output;
    xzCompress(input, output);
    // Compressing must leave the position of this input where it was.
    EXPECT_EQ(input.position(), 0);
    return toBytes(output);
}

Bytes liblzmaDecode(const Bytes &stream, size_t expected)
{
    // The 16 spare bytes let a stream that decodes to slightly too much show up as a longer
    // result, and give empty data a buffer too.
    Bytes out(expected + 16);
    uint64_t memlimit = UINT64_MAX;
    size_t inPos = 0, outPos = 0;
    const lzma_ret rc = lzma_stream_buffer_decode(&memlimit, 0, nullptr, stream.data(), &inPos, stream.size(),
                                                  out.data(), &outPos, out.size());
    EXPECT_EQ(rc, LZMA_OK);
    // The call decodes one stream, so stopping early would mean extra bytes behind it.
    EXPECT_EQ(inPos, stream.size());
    out.resize(outPos);
    return out;
}

Bytes ourDecode(const Bytes &stream)
{
    archive::ByteInput input{archive::ByteSpan(stream)};
    archive::ByteOutput output;
    decodeXz(XzDecoderOptions(), input, output);
    return toBytes(output);
}

// Joins the bytes low first, independent of the machine's byte order. The caller must make sure
// that at + 3 is inside the buffer.
uint32_t le32At(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace

TEST(XzWriter, emptyInput)
{
    const Bytes stream = compress({});
    // No block is written: 12 header bytes, 8 of index and 12 of footer. ASSERT guards the fixed
    // offsets read below.
    ASSERT_EQ(stream.size(), 32u);
    const Bytes header{0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, 0x04};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), stream.begin()));
    EXPECT_EQ(Bytes(stream.begin() + 12, stream.begin() + 16), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(le32At(stream, 16), archive::updateCrc32(stream.data() + 12, 4));
    // The size is stored in fours, less one: (1 + 1) * 4 = 8 index bytes.
    EXPECT_EQ(le32At(stream, 24), 1u); // backward size
    EXPECT_EQ(stream[30], 'Y');
    EXPECT_EQ(stream[31], 'Z');
    EXPECT_TRUE(liblzmaDecode(stream, 0).empty());
}

TEST(XzWriter, chunkLayoutAndSizes)
{
    struct Case
    {
        size_t n;
        size_t chunks;
    };
    // The sizes surround the 65536-byte chunk limit. 200000 takes three full chunks, 196608 bytes,
    // and one of 3392.
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{65536, 1}, Case{65537, 2}, Case{200000, 4}}) {
        SCOPED_TRACE(c.n);
        const Bytes plain = randomBytes(c.n, uint32_t(c.n));
        const Bytes stream = compress(plain);
        // Block header at 12; first chunk control 01 right after it.
        EXPECT_EQ(Bytes(stream.begin() + 12, stream.begin() + 17), (Bytes{0x02, 0x00, 0x21, 0x01, 0x16}));
        EXPECT_EQ(stream[24], 0x01);
        // A chunk stores its size less one, high byte first, so 65536 fits in two bytes as FF FF.
        const size_t firstSize = std::min<size_t>(c.n, 65536) - 1;
        EXPECT_EQ(stream[25], uint8_t(firstSize >> 8));
        EXPECT_EQ(stream[26], uint8_t(firstSize));
        if (c.chunks > 1) {
            // Later chunks use 02, which keeps the dictionary; only the first one resets it.
            EXPECT_EQ(stream[24 + 3 + 65536], 0x02);
        }
        // Block: 12 + n + 3k + 1, padded, then 8 check bytes.
        const size_t unpaddedNoCheck = 12 + c.n + 3 * c.chunks + 1;
        const size_t padded = (unpaddedNoCheck + 3) / 4 * 4;
        const size_t indexAt = 12 + padded + 8;
        EXPECT_EQ(stream[indexAt], 0x00);
        EXPECT_EQ(stream[indexAt + 1], 0x01);
        // The record counts the check but not the padding. For n = 3 the block has 19 bytes,
        // padded to 20, yet the record says 19 + 8 = 27.
        const std::vector<uint8_t> unpadded = xzMultibyteInteger(unpaddedNoCheck + 8);
        EXPECT_TRUE(std::equal(unpadded.begin(), unpadded.end(), stream.begin() + long(indexAt + 2)));
        EXPECT_EQ(liblzmaDecode(stream, c.n), plain);
    }
}

TEST(XzWriter, streamsDecodeWithTheReferenceTools)
{
    for (const Sample &sample : standardSamples()) {
        SCOPED_TRACE(sample.name);
        const Bytes stream = compress(sample.bytes);
        bool ok = false;
        runTool("xz", {"-t"}, stream, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(runTool("xz", {"-d", "-c"}, stream, &ok), sample.bytes);
        EXPECT_TRUE(ok);
        EXPECT_EQ(liblzmaDecode(stream, sample.bytes.size()), sample.bytes);
        EXPECT_EQ(ourDecode(stream), sample.bytes);
    }
}

TEST(XzWriter, readsOtherInputsThroughABuffer)
{
    // A checksumming input is read in pieces; it sees every byte once.
    const Bytes plain = textBytes(150000);
    archive::ByteInput inner{archive::ByteSpan(plain)};
    archive::ChecksumInput input(inner);
    archive::ByteOutput output;
    xzCompress(input, output);
    EXPECT_EQ(input.count(), int64_t(plain.size()));
    EXPECT_EQ(input.crc(), archive::updateCrc32(plain.data(), int64_t(plain.size())));
    EXPECT_EQ(inner.position(), 0);
    EXPECT_EQ(liblzmaDecode(toBytes(output), plain.size()), plain);
    // The bytes must not depend on how the input was read, so chunk borders have to fall in the
    // same places.
    EXPECT_EQ(toBytes(output), compress(plain));
}

TEST(XzStreamWriter, chunksAsInputArrives)
{
    const Bytes plain = randomBytes(65537);
    archive::ByteOutput output;
    XzStreamWriter writer;
    // One byte short of a chunk: nothing is taken and not even the stream header is written.
    EXPECT_EQ(writer.process(plain.data(), 65535, output), 0);
    EXPECT_EQ(output.length(), 0);
    // As nothing was taken, the caller offers the data again from the start. The one byte beyond
    // the full chunk is left for finish.
    EXPECT_EQ(writer.process(plain.data(), int64_t(plain.size()), output), 65536);
    // Header, block header, one chunk of 65536 (control 01, FF FF).
    EXPECT_EQ(output.length(), 12 + 12 + 3 + 65536);
    EXPECT_EQ(output.data()[24], 0x01);
    EXPECT_EQ(output.data()[25], 0xFF);
    EXPECT_EQ(output.data()[26], 0xFF);
    writer.finish(plain.data() + 65536, 1, output);
    EXPECT_EQ(output.data()[24 + 3 + 65536], 0x02);
    EXPECT_EQ(output.data()[24 + 3 + 65536 + 1], 0x00);
    EXPECT_EQ(output.data()[24 + 3 + 65536 + 2], 0x00);
    const Bytes stream = toBytes(output);
    EXPECT_EQ(liblzmaDecode(stream, plain.size()), plain);
    EXPECT_EQ(stream, compress(plain));
}

TEST(XzStreamWriter, oneByteRecordAndDictionaryBytes)
{
    archive::ByteOutput output;
    XzStreamWriter writer;
    const uint8_t one = 'x';
    writer.finish(&one, 1, output);
    // Index after header 12, block 12 + 5 padded to 20, check 8.
    const Bytes stream = toBytes(output);
    // The block has 12 + 3 + 1 + 1 = 17 bytes, and with the 8 check bytes the record says 25.
    EXPECT_EQ(stream[12 + 20 + 8], 0x00);
    EXPECT_EQ(stream[12 + 20 + 8 + 1], 1);
    EXPECT_EQ(stream[12 + 20 + 8 + 2], 25);
    EXPECT_EQ(stream[12 + 20 + 8 + 3], 1);
    // Even codes mean 2 << (code / 2 + 11) and odd ones 3 << the same, so 4096 is 0, 6144 is 1 and
    // 22 stands for 8 MiB.
    EXPECT_EQ(lzma2DictionarySizeByte(), 22);
    EXPECT_EQ(lzma2DictionarySizeByte(4096), 0);
    EXPECT_EQ(lzma2DictionarySizeByte(6144), 1);
    EXPECT_EQ(lzma2DictionarySizeByte(268435456), 32);
    EXPECT_EQ(xzMultibyteInteger(0), (std::vector<uint8_t>{0}));
    // 300 is 2 * 128 + 44: the low seven bits, 0x2C, go first with the continuation bit set,
    // giving 0xAC, then 2.
    EXPECT_EQ(xzMultibyteInteger(300), (std::vector<uint8_t>{0xAC, 0x02}));
}
