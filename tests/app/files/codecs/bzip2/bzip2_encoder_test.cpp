/*
 * Compresses samples and has the results unpacked by the bzip2 tool, libbz2 and the project's own
 * decoder, so a mistake shared by encoder and decoder would still show. Further tests drive a
 * Bzip2Encoder step by step: start with an output, add bytes, end blocks where wanted, finish,
 * then read the block count and combined CRC. They aim at the places where blocks end, at full
 * size, in the middle of a run and with arrays sized too small for the input.
 */
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#include "app/files/codecs/bzip2/bzip2_encoder.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"

#include <bzlib.h>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

Bytes compress(const Bytes &plain)
{
    archive::ByteInput input{archive::ByteSpan(plain)};
    archive::ByteOutput output;
    bzip2CompressInput(input, output);
    // The compressor leaves the position of its input where it was, at the start.
    EXPECT_EQ(input.position(), 0);
    return toBytes(output);
}

Bytes libbz2Decompress(const Bytes &stream, size_t expected)
{
    // One byte more than expected gives room for a surplus byte to show up in the comparison, and
    // keeps the buffer from being empty when no data is expected.
    Bytes out(expected + 1);
    unsigned int size = unsigned(out.size());
    // libbz2 takes its source as a pointer to non-const char, hence the const_cast. It replaces
    // `size` with the number of bytes written.
    const int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char *>(out.data()), &size,
                                              const_cast<char *>(reinterpret_cast<const char *>(stream.data())),
                                              unsigned(stream.size()), 0, 0);
    EXPECT_EQ(rc, BZ_OK);
    out.resize(size);
    return out;
}

Bytes ourDecompress(const Bytes &stream)
{
    Bzip2Decoder decoder;
    archive::ByteInput input{archive::ByteSpan(stream)};
    archive::ByteOutput output;
    EXPECT_TRUE(decodeBzip2(decoder, input, output));
    return toBytes(output);
}

} // namespace

TEST(Bzip2Encoder, emptyInputIsTheBareStream)
{
    const Bytes expected{0x42, 0x5A, 0x68, 0x39, 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0};
    EXPECT_EQ(compress({}), expected);
}

TEST(Bzip2Encoder, streamsDecodeWithTheReferenceTools)
{
    std::vector<Sample> samples = standardSamples();
    // libbz2 itself ends a run at 255 bytes, so this is one byte past that.
    samples.push_back({"equalRun256", Bytes(256, 'q')});
    samples.push_back({"runsOfEveryLength", [] {
                           Bytes b;
                           // The lengths pass both 255 and 259, the most that four bytes and a
                           // count can express. The byte value wraps at 256 (256 becomes 0, 257
                           // becomes 1), but neighbouring runs still differ and do not merge.
                           for (int len = 1; len < 300; ++len)
                               b.insert(b.end(), size_t(len), uint8_t(len));
                           return b;
                       }()});
    // Just below and above the size where blocks switch to the radix sort.
    samples.push_back({"text9999", textBytes(9999, 4)});
    samples.push_back({"text10000", textBytes(10000, 4)});
    // A periodic block large enough to exhaust the radix sort's budget.
    samples.push_back({"periodic", repetitiveBytes(2000000)});
    samples.push_back({"zeros", Bytes(1500000, 0)});
    for (const Sample &sample : samples) {
        SCOPED_TRACE(sample.name);
        const Bytes stream = compress(sample.bytes);
        bool ok = false;
        // The tool's own check compares the CRCs of the blocks and of the stream.
        runTool("bzip2", {"-t"}, stream, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(runTool("bzip2", {"-d", "-c"}, stream, &ok), sample.bytes);
        EXPECT_TRUE(ok);
        EXPECT_EQ(libbz2Decompress(stream, sample.bytes.size()), sample.bytes);
        EXPECT_EQ(ourDecompress(stream), sample.bytes);
    }
}

TEST(Bzip2Encoder, blocksEndAtTheLimit)
{
    // Text has no runs of four, so every byte is one byte of the block.
    const Bytes exact = textBytes(899981, 9);
    const Bytes longer = textBytes(899981 + 1000, 9);
    uint32_t firstCrc = 0;
    // The exact size has to come first, since its CRC is kept for comparison with the longer
    // input.
    for (const Bytes *plain : {&exact, &longer}) {
        archive::ByteOutput output;
        Bzip2Encoder encoder;
        encoder.start(output);
        encoder.addBytes(plain->data(), int64_t(plain->size()));
        encoder.finish();
        const bool isExact = plain == &exact;
        // 899981 bytes fill one block completely; the further 1000 have to open a second.
        EXPECT_EQ(encoder.blocksCoded(), isExact ? 1 : 2);
        if (isExact) {
            firstCrc = encoder.combinedCrc();
        } else {
            EXPECT_NE(encoder.combinedCrc(), firstCrc);
        }
        EXPECT_EQ(libbz2Decompress(toBytes(output), plain->size()), *plain);
    }
}

TEST(Bzip2Encoder, pendingRunStaysInItsBlock)
{
    // The run of z fills the block as it ends; the byte that ended it is the
    // pending run then, and is coded into that block, not the next.
    Bytes plain = textBytes(899979, 2);
    // Ten equal bytes take five in the block, four and a count: 899979 + 5 = 899984, past the
    // 899981 that fit in the test before.
    plain.insert(plain.end(), 10, 'z');
    const Bytes tail = textBytes(500, 3);
    plain.insert(plain.end(), tail.begin(), tail.end());
    archive::ByteOutput output;
    Bzip2Encoder encoder;
    encoder.start(output);
    // Returns how many bytes were taken in. The rest must be added from that offset after the
    // block has ended, or bytes would be lost or coded twice.
    const int64_t taken = encoder.addBytesUntilBlockFull(plain.data(), int64_t(plain.size()));
    EXPECT_LT(taken, int64_t(plain.size()));
    EXPECT_GE(encoder.blockLength(), Bzip2Encoder::blockLimit);
    // Later steps depend on a block having been written, so a failure stops the test here.
    ASSERT_TRUE(encoder.endBlock());
    encoder.addBytes(plain.data() + taken, int64_t(plain.size()) - taken);
    encoder.finish();
    EXPECT_EQ(encoder.blocksCoded(), 2);
    EXPECT_EQ(libbz2Decompress(toBytes(output), plain.size()), plain);
}

TEST(Bzip2Encoder, moreBytesThanTheSizeHintStillGiveAValidStream)
{
    // The arrays are sized for 100 bytes; the blocks end early instead of
    // running over them.
    const Bytes plain = textBytes(100000, 12);
    archive::ByteOutput output;
    Bzip2Encoder encoder(100);
    encoder.start(output);
    for (uint8_t b : plain)
        encoder.addByte(b);
    encoder.finish();
    // With room for only about 100 bytes, 100000 bytes need far more than 100 blocks; at full
    // block size a single one would do.
    EXPECT_GT(encoder.blocksCoded(), 100);
    EXPECT_EQ(libbz2Decompress(toBytes(output), plain.size()), plain);
}
