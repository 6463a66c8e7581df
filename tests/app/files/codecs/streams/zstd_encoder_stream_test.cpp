/*
 * Checks the zstd encoder stream by feeding it input in random pieces and decoding the frames with
 * libzstd, the project's decoder and the command-line tool. The declared content size is a
 * contract: too much input fails in add, too little in close, and neither failure closes the sink.
 * Closed streams, the empty frame and the clamping of levels are covered as well.
 */
#include "../zstd/zstd_test_data.h"

#include "app/files/io/byte_list_sink.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/streams/zstd_encoder_stream.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvel;
using namespace quorvel::codecs::test;
using archive::ByteListCollector;

namespace {

// Feeds the data in pieces of random sizes up to maxPiece.
ByteList streamCompress(const ByteList &data, int level, size_t maxPiece, uint32_t seed = 7)
{
    ByteListCollector sink;
    // The size is declared before any data arrives, so the loop below has to deliver exactly
    // data.size() bytes or close would throw.
    codecs::ZstdEncoderStream stream(sink, std::int64_t(data.size()), level);
    std::mt19937 rng(seed);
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

TEST(ZstdEncoderStream, PiecewiseInputGivesCheckedFramesTheToolsDecode)
{
    const std::vector<std::pair<const char *, ByteList>> inputs = {
        {"one byte", ByteList{9}},           {"text 131072", textData(131072, 3)}, {"text 700k", textData(700000, 4)},
        {"mixed 3M", mixedData(3 << 20, 5)}, {"runs 1M", runsData(1 << 20, 6)},
    };
    for (const auto &[name, data] : inputs) {
        for (int level : {-3, 1, 3, 6, 12, 19}) {
            for (size_t piece : {size_t(1000), size_t(300000)}) {
                // Small pieces with the two inputs above 1000000 bytes run at level 1 only, which
                // bounds the run time. The 700000-byte text still takes small pieces at every
                // level.
                if (piece == 1000 && data.size() > 1000000 && level != 1)
                    continue;
                const ByteList frame = streamCompress(data, level, piece);
                bool ok = false;
                // libzstd verifies the content checksum
                EXPECT_EQ(referenceDecompress(frame, &ok), data) << name << " level " << level;
                EXPECT_TRUE(ok) << name << " level " << level << " piece " << piece;
                EXPECT_EQ(ourDecode(frame), data) << name << " level " << level;
            }
        }
    }
    const ByteList big = mixedData(5 << 20, 8);
    const ByteList frame = streamCompress(big, 3, 200000);
    int rc = -1;
    EXPECT_EQ(runZstdTool({"-d"}, frame, &rc), big);
    EXPECT_EQ(rc, 0);
}

TEST(ZstdEncoderStream, EmptyInputWritesTheEmptyFrame)
{
    ByteListCollector sink;
    codecs::ZstdEncoderStream stream(sink, 0, 3);
    stream.close();
    // The whole frame is compared, 13 bytes, so a change in any header field for empty input shows
    // up here.
    const ByteList expected = {0x28, 0xB5, 0x2F, 0xFD, 0x24, 0x00, 0x01, 0x00, 0x00, 0x99, 0xE9, 0xD8, 0x51};
    EXPECT_EQ(sink.joined(), expected);
    bool ok = false;
    EXPECT_TRUE(referenceDecompress(sink.joined(), &ok).empty());
    EXPECT_TRUE(ok);
    // a second close does nothing
    stream.close();
    // An empty list is refused as well: the closed state counts, not the amount of data.
    EXPECT_THROW(stream.add(ByteList{}), std::logic_error);
    try {
        stream.add(ByteList{1});
        FAIL();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Cannot add to a closed sink");
    }
}

TEST(ZstdEncoderStream, ContentSizeIsEnforced)
{
    {
        ByteListCollector sink;
        try {
            // The constructor has to reject the size itself, before anything is added.
            codecs::ZstdEncoderStream stream(sink, -1, 3);
            FAIL();
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "contentSize: Must not be negative");
        }
    }
    {
        ByteListCollector sink;
        codecs::ZstdEncoderStream stream(sink, 5, 3);
        stream.add(ByteList{1, 2, 3, 4});
        try {
            // The shortfall of 4 against 5 can only be known at the end, so close reports it.
            stream.close();
            FAIL();
        } catch (const archive::CodecException &e) {
            EXPECT_EQ(e.message(), "Input is 4 bytes, contentSize is 5");
        }
        // A closed sink would pass the short frame off as finished.
        EXPECT_FALSE(sink.isClosed());
    }
    {
        ByteListCollector sink;
        codecs::ZstdEncoderStream stream(sink, 10, 3);
        stream.add(ByteList(6, 1));
        std::exception_ptr first;
        try {
            // 6 + 6 = 12 exceeds 10, so this add fails at once instead of waiting for close.
            stream.add(ByteList(6, 1));
            FAIL();
        } catch (const archive::CodecException &e) {
            EXPECT_EQ(e.message(), "Input is longer than contentSize 10");
            first = std::current_exception();
        }
        // the stream keeps its first error
        try {
            // One byte on top of the first 6 would fit in 10, so a stream that had simply dropped
            // the second add would accept it.
            stream.add(ByteList{1});
            FAIL();
        } catch (const archive::CodecException &e) {
            EXPECT_EQ(e.message(), "Input is longer than contentSize 10");
        }
        EXPECT_THROW(stream.close(), archive::CodecException);
        EXPECT_FALSE(sink.isClosed());
    }
}

TEST(ZstdEncoderStream, LevelsAreClamped)
{
    ByteListCollector sink;
    // Level 0 selects 3, while levels outside the range move to the nearest end, 22 or -131072.
    // These streams are dropped without add or close.
    EXPECT_EQ(codecs::ZstdEncoderStream(sink, 1, 0).level(), 3);
    EXPECT_EQ(codecs::ZstdEncoderStream(sink, 1, 99).level(), 22);
    EXPECT_EQ(codecs::ZstdEncoderStream(sink, 1, -200000).level(), -131072);
}
