/*
 * Checks the write side of the archive I/O classes by writing known bytes and comparing sizes,
 * contents and error texts. ByteOutput keeps its bytes in one growing buffer, limitOutputSize runs
 * a step under a byte limit, BufferedByteSink passes bytes on to a ByteListSink in large pieces,
 * and DecodedWindow can drop old bytes while still answering for those it holds. The sinks defined
 * here record what arrives or throw, which shows when bytes leave the buffer. The tests share no
 * objects, so their order does not matter.
 */
#include "app/files/io/buffered_byte_sink.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/decoded_window.h"

#include <gtest/gtest.h>

using namespace quorvel::archive;

TEST(ByteOutput, GrowsByDoublingOrByWhatIsNeeded)
{
    ByteOutput empty(0);
    // Doubling a capacity of 0 would stay at 0, so the first byte has to bring in a starting size,
    // 32768.
    empty.writeByte(1);
    EXPECT_EQ(empty.capacity(), 32768);

    ByteOutput out(100);
    out.writeBytes(ByteList(90, 1));
    // 90 bytes fit in 100, but 140 do not; doubling to 200 is enough, so the capacity is 200 and
    // not 140.
    out.writeBytes(ByteList(50, 2));
    EXPECT_EQ(out.capacity(), 200);
    EXPECT_EQ(out.length(), 140);

    ByteOutput small(10);
    // Doubling 10 gives 20, still too small for 100 bytes, so the capacity becomes exactly what is
    // needed.
    small.writeBytes(ByteList(100, 3));
    EXPECT_EQ(small.capacity(), 100);

    // A view taken before growth stays on the old buffer and stays readable.
    ByteOutput viewed(4);
    viewed.writeUint32Le(0x04030201);
    ByteBlock before = viewed.outputBytes();
    // The four bytes filled the capacity of 4 exactly, so these two force the growth that the view
    // must survive.
    viewed.writeUint16Le(0x0605);
    EXPECT_EQ(before.toList(), (ByteList{1, 2, 3, 4}));
    EXPECT_EQ(viewed.toList(), (ByteList{1, 2, 3, 4, 5, 6}));

    const ByteList three{7, 8, 9};
    // A count of 4 over a span of 3 is refused before anything is written: the final list has 7
    // directly after 6.
    EXPECT_THROW(viewed.writeBytes(ByteSpan(three), 4), std::out_of_range);
    viewed.writeBytes(ByteSpan(three), 2);
    // The arguments are start and end, with the end excluded, so 2 to 3 appends just the 9.
    viewed.writeBytesRange(ByteSpan(three), 2, 3);
    EXPECT_EQ(viewed.toList(), (ByteList{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ByteOutput, WriteInputKeepsTheInputsPosition)
{
    const ByteList bytes{1, 2, 3, 4, 5};
    ByteInput in(ByteSpan{bytes});
    in.setPosition(2);
    ByteOutput out;
    // Copies from the current position to the end, then puts the position back, so the same input
    // can be copied again below.
    out.writeInput(in);
    EXPECT_EQ(in.position(), 2);
    EXPECT_EQ(out.toList(), (ByteList{3, 4, 5}));

    ChecksumInput crc(in);
    ByteOutput out2;
    out2.writeInput(crc);
    EXPECT_EQ(out2.toList(), (ByteList{3, 4, 5}));
    EXPECT_EQ(in.position(), 2);
}

TEST(ByteOutput, TrimToSizeCopiesOnlyWhatPinsABigBuffer)
{
    ByteOutput out(1000);
    out.writeBytes(ByteList(10, 1));
    // Only 10 of 1000 bytes are used, so the view is copied and the large buffer need not be kept
    // alive for it. With 610 used, further down, the same buffer comes back uncopied.
    ByteBlock trimmed = trimToSize(out.outputBytes());
    EXPECT_NE(trimmed.data(), out.data());
    EXPECT_EQ(trimmed.size(), 10);
    out.writeBytes(ByteList(600, 2));
    EXPECT_EQ(trimToSize(out.outputBytes()).data(), out.data());
}

TEST(LimitedOutput, LimitOutputSize)
{
    ByteOutput out;
    // No limit: the step runs on the output itself.
    EXPECT_EQ(limitOutputSize(out, std::nullopt, [&](ByteOutputBase &o) { return &o == &out; }), true);

    // A negative limit is rejected before the step is called; the step reports a failure if it
    // runs at all.
    EXPECT_THROW(limitOutputSize(out, -1, [](ByteOutputBase &) { ADD_FAILURE() << "step ran"; }),
                 std::invalid_argument);

    try {
        // Zero is a valid limit that allows no bytes, unlike a missing one, so the very first byte
        // throws.
        limitOutputSize(out, 0, [](ByteOutputBase &o) { o.writeByte(1); });
        FAIL();
    } catch (const OutputLimitException &e) {
        EXPECT_STREQ(e.what(), "The decoded data is larger than the 0 bytes allowed");
    }
    EXPECT_EQ(out.length(), 0);

    // Exactly the limit succeeds; the write that passes it reaches nothing.
    ByteOutput exact;
    limitOutputSize(exact, 4, [](ByteOutputBase &o) { o.writeUint32Le(7); });
    EXPECT_EQ(exact.length(), 4);
    ByteOutput over;
    // The first write brings the total to 3 of 5. The second would make 6, so it is refused whole:
    // the output ends at 3 bytes, not filled up to 5.
    EXPECT_THROW(limitOutputSize(over, 5,
                                 [](ByteOutputBase &o) {
                                     o.writeBytes(ByteList(3, 1));
                                     o.writeBytes(ByteList(3, 2));
                                 }),
                 OutputLimitException);
    EXPECT_EQ(over.length(), 3);

    // A step that swallows the limit error still fails; another error wins
    // over nothing, but the limit wins over an error raised after it.
    EXPECT_THROW(limitOutputSize(over, 1,
                                 [](ByteOutputBase &o) {
                                     try {
                                         o.writeBytes(ByteList(2, 1));
                                     } catch (const OutputLimitException &) {
                                     }
                                     // The step returns normally here, so the passed limit has to
                                     // be remembered apart from the exception the step swallowed.
                                     return 1;
                                 }),
                 OutputLimitException);
    EXPECT_THROW(limitOutputSize(over, 1, [](ByteOutputBase &) -> int { throw CodecException("bad"); }),
                 CodecException);
    try {
        limitOutputSize(over, 1, [](ByteOutputBase &o) {
            try {
                o.writeBytes(ByteList(2, 1));
            } catch (...) {
            }
            // The handler below takes only OutputLimitException, so this error would leave the
            // test body and fail the test if it came out instead.
            throw CodecException("later");
        });
    } catch (const OutputLimitException &e) {
        EXPECT_STREQ(e.what(), "The decoded data is larger than the 1 bytes allowed");
    }
}

namespace {
// Keeps the size of each list besides the joined bytes, so a test can check where the stream was
// cut as well as what it contained.
struct RecordingSink : ByteListSink
{
    std::vector<std::size_t> sizes;
    ByteList all;
    void add(ByteList bytes) override
    {
        sizes.push_back(bytes.size());
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    void close() override {}
};
} // namespace

TEST(BufferedByteSink, HandsOutWholeBuffers)
{
    // One bulk write into a partly filled buffer: held bytes are written singly first, then write
    // bytes at once; handed lists the sizes the sink has received by then, and keptAfter is what
    // still waits.
    struct Case
    {
        std::size_t held;
        std::size_t write;
        std::vector<std::size_t> handed;
        std::int64_t keptAfter;
    };
    // A write shorter than 65536 tops up the buffer: 10 + 65535 = 65545 hands out one full buffer
    // and keeps 9. A write of 65536 or more first sends the held bytes as a short list, then whole
    // buffers, as in 10, 65536, 65536. A buffer that becomes exactly full goes out at once, so
    // 65535 + 1 keeps nothing.
    const std::vector<Case> cases = {
        {10, 131072, {10, 65536, 65536}, 0},
        {10, 65535, {65536}, 9},
        {10, 65536, {10, 65536}, 0},
        {0, 0, {}, 0},
        {65535, 1, {65536}, 0},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        BufferedByteSink out(sink);
        for (std::size_t i = 0; i < c.held; ++i)
            out.writeByte(static_cast<Byte>(i));
        ByteList data(c.write);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<Byte>(i * 3);
        out.writeBytes(data);
        // Compared before the flush, which would add the kept bytes as one more list.
        EXPECT_EQ(sink.sizes, c.handed) << c.held << "+" << c.write;
        EXPECT_EQ(out.pending(), c.keptAfter);
        EXPECT_EQ(out.length(), static_cast<std::int64_t>(c.held + c.write));
        out.flushPendingOutput();
        ASSERT_EQ(sink.all.size(), c.held + c.write);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), sink.all.begin() + static_cast<long>(c.held)));
    }

    RecordingSink sink;
    BufferedByteSink out(sink);
    // The 65536th single byte hands the buffer over by itself; the flush after it finds nothing
    // and must not send an empty list.
    for (int i = 0; i < 65536; ++i)
        out.writeByte(1);
    EXPECT_EQ(sink.sizes, std::vector<std::size_t>{65536});
    out.flushPendingOutput();
    EXPECT_EQ(sink.sizes.size(), 1u);
}

TEST(BufferedByteSink, WriteInputRestoresThePositionAlsoOnFailure)
{
    struct FailingSink : ByteListSink
    {
        void add(ByteList) override { throw std::runtime_error("disk full"); }
        void close() override {}
    } failing;
    // Larger than one 65536-byte buffer, so the sink is called, and throws, in the middle of
    // writeInput rather than at a later flush.
    ByteList data(200000, 5);
    ByteInput in(ByteSpan{data});
    in.setPosition(10);
    BufferedByteSink out(failing);
    EXPECT_THROW(out.writeInput(in), std::runtime_error);
    EXPECT_EQ(in.position(), 10);

    ByteListCollector collector;
    BufferedByteSink good(collector);
    good.writeInput(in);
    good.flushPendingOutput();
    EXPECT_EQ(collector.totalSize(), 199990);
    EXPECT_EQ(in.position(), 10);
}

TEST(ReadBackRange, WindowAnswersFromWhatItHolds)
{
    // A window that has dropped 100 bytes and holds 50.
    DecodedWindow window;
    // Each byte holds its own index, so a wrongly placed range shows up as wrong values.
    ByteList bytes(150);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<Byte>(i);
    window.writeBytes(bytes);
    ByteList scratch(1);
    // The window lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete a local object.
    WindowInput in(std::shared_ptr<DecodedWindow>(&window, [](DecodedWindow *) {}));
    in.setPosition(100);
    in.readInto(scratch, 0, 1); // the last read position is 100
    window.writeBytes(ByteList(DecodedWindow::initialSize, 0)); // needs room: drops 0..99
    ASSERT_EQ(window.start(), 100);
    // Look only at the part before the filler.
    const auto range = [&](std::int64_t s, std::optional<std::int64_t> e) { return window.readBackRange(s, e); };
    EXPECT_EQ(range(100, 150), ByteList(bytes.begin() + 100, bytes.end()));
    EXPECT_EQ(range(120, 130), ByteList(bytes.begin() + 120, bytes.begin() + 130));
    // A negative start counts from the end, so this reads the last ten filler zeros.
    EXPECT_EQ(range(-10, std::nullopt), ByteList(10, 0));
    EXPECT_TRUE(range(120, 120).empty());
    try {
        range(99, std::nullopt);
        FAIL();
    } catch (const CodecException &e) {
        EXPECT_STREQ(e.what(), "Position 99 of the decoded data is no longer held");
    }
    const std::int64_t total = window.length();
    try {
        // Resolves to total - (total - 90) = 90, which lies before the window's start at 100; the
        // message names the resolved position, not the negative one.
        range(-(total - 90), std::nullopt);
        FAIL();
    } catch (const CodecException &e) {
        EXPECT_STREQ(e.what(), "Position 90 of the decoded data is no longer held");
    }

    DecodedWindow fresh;
    fresh.writeBytes(ByteList{1, 2, 3, 4, 5});
    EXPECT_EQ(fresh.readBackRange(0), (ByteList{1, 2, 3, 4, 5}));
    // A negative end also counts from the end and is excluded: 1 to 4 of five bytes gives 2, 3, 4.
    EXPECT_EQ(fresh.readBackRange(1, -1), (ByteList{2, 3, 4}));

    ByteListCollector sink;
    BufferedByteSink streamed(sink);
    streamed.writeBytes(ByteList{1, 2, 3});
    try {
        streamed.readBackRange(0, 2);
        FAIL() << "a streamed result was read back";
    } catch (const UnsupportedOperationError &e) {
        EXPECT_STREQ(e.what(), "a streamed result cannot be read back");
    }
    // The refusal changes nothing: the bytes still wait for the sink.
    EXPECT_EQ(streamed.length(), 3);
    EXPECT_EQ(streamed.pending(), 3);
    streamed.flush();
    EXPECT_EQ(sink.joined(), (ByteList{1, 2, 3}));
}
