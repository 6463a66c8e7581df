/*
 * Feeds the bzip2 and xz encoder streams with input cut into pieces and lets the command-line
 * tools decode what the sink collected. The tools' output has to equal the input, so the check
 * doesn't depend on the project's own decoders. A bzip2 stream closed without input is covered
 * too, along with how it behaves once closed.
 */
#include "../zstd/zstd_test_data.h"

#include "app/files/io/byte_list_sink.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/streams/block_encoder_streams.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvel;
using namespace quorvel::codecs::test;
using archive::ByteListCollector;

namespace {

template <typename Stream>
ByteList pushThrough(Stream &stream, ByteListCollector &sink, const ByteList &data, size_t maxPiece)
{
    // The fixed seed makes a failing split repeatable. A piece has 1 to maxPiece bytes, capped at
    // what is left; empty data goes straight to close.
    std::mt19937 rng(11);
    size_t at = 0;
    while (at < data.size()) {
        const size_t n = std::min(data.size() - at, size_t(1 + rng() % maxPiece));
        stream.add(ByteList(data.begin() + long(at), data.begin() + long(at + n)));
        at += n;
    }
    stream.close();
    EXPECT_TRUE(sink.isClosed());
    return sink.joined();
}

} // namespace

TEST(Bzip2EncoderStream, OutputIsAcceptedByTheTool)
{
    // 2.5 MB in one add spans several blocks: all of it must be coded
    for (const auto &[piece, data] : std::vector<std::pair<size_t, ByteList>>{{size_t(5000), textData(300000, 1)},
                                                                              {size_t(3000000), mixedData(2500000, 2)},
                                                                              {size_t(7), ByteList{42}}}) {
        ByteListCollector sink;
        codecs::Bzip2EncoderStream stream(sink);
        const ByteList out = pushThrough(stream, sink, data, piece);
        int rc = -1;
        EXPECT_EQ(runTool("bzip2", {"-d"}, out, &rc), data);
        EXPECT_EQ(rc, 0);
        // Counts the plain bytes taken in, not the coded ones: 1 for the last input.
        EXPECT_EQ(stream.consumed(), int64_t(data.size()));
    }
}

TEST(Bzip2EncoderStream, ClosedWithoutInputIsACompleteEmptyStream)
{
    ByteListCollector sink;
    codecs::Bzip2EncoderStream stream(sink);
    stream.close();
    const ByteList out = sink.joined();
    // Even without a block the stream has its framing, 14 bytes, which the tool must decode to
    // nothing.
    EXPECT_EQ(out.size(), 14u);
    int rc = -1;
    EXPECT_TRUE(runTool("bzip2", {"-d"}, out, &rc).empty());
    EXPECT_EQ(rc, 0);
    // Closing again is harmless, but adding after the close is a logic error.
    stream.close();
    EXPECT_THROW(stream.add(ByteList{1}), std::logic_error);
}

TEST(XzEncoderStream, OutputIsAcceptedByTheTool)
{
    for (const auto &[piece, data] : std::vector<std::pair<size_t, ByteList>>{
             {size_t(1000), textData(200000, 3)}, {size_t(1000000), mixedData(3000000, 4)}, {size_t(1), ByteList()}}) {
        ByteListCollector sink;
        codecs::XzEncoderStream stream(sink);
        const ByteList out = pushThrough(stream, sink, data, piece);
        int rc = -1;
        EXPECT_EQ(runTool("xz", {"-d"}, out, &rc), data);
        EXPECT_EQ(rc, 0);
    }
}
