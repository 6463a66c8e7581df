/*
 * Checks the byte inputs that codecs read from: plain views over memory, a checksum layer that
 * folds bytes as they pass, and a decoded window that pulls chunks from a source when a reader
 * needs them. The tests pin down the edges where these differ, such as reading at the end, going
 * back, or asking for more than there is. Window tests build their source with CountingSource,
 * whose counters show when chunks are produced and how often the finish step runs.
 */
#include "app/files/io/byte_input.h"
#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/io/decoded_window.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace quorvel::archive;

namespace {

// The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 and byte 256 is 1. A read that
// is off by a whole period therefore shows up.
ByteList iota(std::size_t n)
{
    ByteList bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<Byte>(i * 7 + i / 251);
    return bytes;
}

// A window over a source that hands out `data` in chunks of `chunk` bytes and
// records the order of its steps.
struct CountingSource
{
    ByteList data;
    int chunks = 0;
    int finishes = 0;
    // The source gets a view of data and callbacks holding this object's address, so the
    // CountingSource must stay in place while the source is in use.
    std::shared_ptr<ChunkDecryptingSource> make(std::int64_t chunk, bool invert = false)
    {
        auto raw = std::make_shared<ByteInput>(ByteSpan(data));
        return std::make_shared<ChunkDecryptingSource>(
            raw,
            [this, invert](std::span<Byte> piece) {
                ++chunks;
                // Changes the piece in place. The tests compare with the inverse of data, so data
                // itself must stay unchanged.
                if (invert)
                    for (Byte &b : piece)
                        b = static_cast<Byte>(~b);
            },
            [this] { ++finishes; }, chunk);
    }
};

} // namespace

TEST(ByteInput, MakingAndSlicingCutToTheBytesThereAre)
{
    const ByteList four{1, 2, 3, 4};
    // A start past the end gives an empty input, a length of -1 means up to the end, and too long
    // a length is cut. Only a negative start throws.
    EXPECT_EQ(byteInputAt(ByteSpan(four), 10).length(), 0);
    EXPECT_EQ(byteInputAt(ByteSpan(four), 1, -1).length(), 3);
    EXPECT_EQ(byteInputAt(ByteSpan(four), 1, 2).length(), 2);
    EXPECT_EQ(byteInputAt(ByteSpan(four), 1, 99).length(), 3);
    EXPECT_THROW(byteInputAt(ByteSpan(four), -1), std::out_of_range);

    // A slice counts from the start of the view, not the position, and shares it.
    ByteInput in(ByteSpan{four});
    in.readByte();
    in.readByte();
    ByteInput part = byteInputSlice(in, 1, 2);
    EXPECT_EQ(in.position(), 2);
    EXPECT_EQ(part.position(), 0);
    EXPECT_EQ(part.readByte(), 2);
    // The same address shows that the slice is a view and not a copy.
    EXPECT_EQ(part.data(), four.data() + 1);

    // An input made without data slices to an empty input, whatever is asked.
    ByteInput none;
    EXPECT_TRUE(byteInputSlice(none, 0, 5).isAtEnd());
    EXPECT_EQ(byteInputSlice(none, 3).length(), 0);

    // Other lists of numbers are copied, low 8 bits each.
    const std::vector<int> numbers{0x141, 0x2FF};
    ByteInput copied = byteInputAt(std::span<const int>(numbers));
    EXPECT_EQ(copied.readByte(), 0x41);
    EXPECT_EQ(copied.readByte(), 0xFF);
}

TEST(ByteInput, ReadsAndSkipsStayInside)
{
    const ByteList bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF};
    ByteInput in(ByteSpan{bytes});
    EXPECT_EQ(in.readUint16Le(), 0x0201u);
    // Skipping back by 5 from position 2 stops at 0, just as skipping 100 further down stops at
    // the end, 9.
    in.skipBytes(-5);
    EXPECT_EQ(in.position(), 0);
    EXPECT_EQ(in.readUint32Le(), 0x04030201u);
    in.setPosition(1);
    // The eight bytes from position 1 end with 0xFF as the highest one, so the signed result is
    // negative.
    EXPECT_EQ(in.readUint64Le(), static_cast<std::int64_t>(0xFF08070605040302ull));
    EXPECT_LT(static_cast<std::int64_t>(0xFF08070605040302ull), 0);
    EXPECT_TRUE(in.isAtEnd());
    EXPECT_THROW(in.readByte(), std::out_of_range);
    in.skipBytes(100);
    EXPECT_EQ(in.position(), 9);

    ByteList target(6, 0xAA);
    in.setPosition(6);
    // Three bytes remain from position 6, so only target cells 2 to 4 change and the return value
    // tells how many were read.
    EXPECT_EQ(in.readInto(target, 2, 10), 3);
    EXPECT_EQ(target, (ByteList{0xAA, 0xAA, 0x07, 0x08, 0xFF, 0xAA}));
    EXPECT_EQ(in.readInto(target, 0, 4), 0);
    // The target offset is checked even though the input is at its end and would give no bytes.
    EXPECT_THROW(in.readInto(target, 7, 3), std::out_of_range);

    in.setPosition(7);
    ByteBlock rest = in.restAsBytes();
    EXPECT_EQ(rest.data(), bytes.data() + 7);
    EXPECT_EQ(rest.size(), 2);
    // A negative position is accepted here and fails only when the rest is taken.
    in.setPosition(-1);
    EXPECT_THROW(in.restAsBytes(), std::out_of_range);

    in.setPosition(3);
    ByteInput next = in.readBytes(4);
    EXPECT_EQ(in.position(), 7);
    EXPECT_EQ(next.readByte(), 0x04);
    EXPECT_EQ(in.readBytes(100).length(), 2);
    EXPECT_TRUE(in.isAtEnd());
}

TEST(ByteInput, ChecksumInputFoldsWhatItReads)
{
    const ByteList digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ByteInput inner(ByteSpan{digits});
    ChecksumInput in(inner);
    ByteList target(4);
    EXPECT_EQ(in.readInto(target, 0, 4), 4);
    in.skipBytes(0);
    ByteBlock rest = in.restAsBytes();
    EXPECT_EQ(rest.size(), 5);
    // 0xCBF43926 is the standard CRC-32 check value for the digits 1 to 9: four bytes came through
    // readInto and five through restAsBytes.
    EXPECT_EQ(in.crc(), 0xCBF43926u);
    EXPECT_EQ(in.count(), 9);
    EXPECT_EQ(inner.position(), 4); // the rest is taken, not consumed

    // Nothing read leaves crc and count alone; skipped bytes are not folded.
    inner.setPosition(9);
    EXPECT_EQ(in.readInto(target, 0, 4), 0);
    EXPECT_EQ(in.count(), 9);
    inner.setPosition(0);
    ChecksumInput skipping(inner);
    skipping.skipBytes(1);
    ByteList one(1);
    skipping.readInto(one, 0, 1);
    EXPECT_EQ(skipping.crc(), updateCrc32(ByteSpan(digits).subspan(1, 1)));

    // A checksum input over another folds the bytes into both.
    inner.setPosition(0);
    ChecksumInput outer0(inner);
    // Without the cast this would copy outer0 instead of wrapping it, and only one checksum would
    // see the bytes.
    ChecksumInput outer(static_cast<ByteInputBase &>(outer0));
    outer.restAsBytes();
    EXPECT_EQ(outer.crc(), 0xCBF43926u);
    EXPECT_EQ(outer0.crc(), 0xCBF43926u);
}

TEST(DecodedWindow, ProducesOnDemandAndRunsTheFinishStepOnce)
{
    CountingSource src{iota(100000)};
    WindowInput in = newWindowInput(src.make(16384, true));
    EXPECT_EQ(src.chunks, 0);
    // Whether the data has ended is unknown until something is produced, so this call has to pull
    // the first chunk.
    EXPECT_FALSE(in.isAtEnd());
    EXPECT_EQ(src.chunks, 1);
    EXPECT_EQ(in.readByte(), static_cast<Byte>(~src.data[0]));

    ByteList all(100000);
    all[0] = static_cast<Byte>(~src.data[0]);
    std::int64_t got = 1;
    while (got < 100000) {
        const std::int64_t n = in.readInto(all.data() + got, 4000);
        ASSERT_GT(n, 0);
        got += n;
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], static_cast<Byte>(~src.data[i])) << i;
    EXPECT_TRUE(in.isAtEnd());
    // At its end a window input returns 0 and stays where it is, while ByteInput throws.
    EXPECT_EQ(in.readByte(), 0);
    EXPECT_EQ(in.position(), 100000);
    EXPECT_EQ(src.finishes, 1);
    // 100000 bytes in chunks of 16384 make six full chunks and a last one of 1696 bytes.
    EXPECT_EQ(src.chunks, 7);
    EXPECT_TRUE(src.make(1)->isFinished() == false);
}

TEST(DecodedWindow, ForwardReadingDropsWhatLiesBehind)
{
    CountingSource src{iota(200000)};
    WindowInput in = newWindowInput(src.make(16384));
    ByteList sink(1000);
    in.setPosition(70000);
    ASSERT_EQ(in.readInto(sink, 0, 1000), 1000);
    EXPECT_EQ(sink[0], src.data[70000]);
    // A later pull needs room: everything before the last read position goes.
    in.setPosition(150000);
    ASSERT_EQ(in.readInto(sink, 0, 1000), 1000);
    // Although 151000 bytes were read through, the buffer stays bounded, because bytes behind the
    // reader make room for new ones.
    EXPECT_LE(in.window()->bufferSize(), 2 * DecodedWindow::initialSize);
    in.setPosition(10);
    try {
        // Setting the position back is allowed; the read fails, since byte 10 is no longer held.
        in.readInto(sink, 0, 1);
        FAIL() << "read before the window";
    } catch (const CodecException &e) {
        EXPECT_NE(std::string(e.what()).find("Position 10 of the decoded data has already been read past"),
                  std::string::npos)
            << e.what();
    }
}

TEST(DecodedWindow, LimitsAndSlices)
{
    CountingSource src{iota(50)};
    WindowInput whole = newWindowInput(src.make(16));
    WindowInput ten = windowInputSlice(whole, 5, 10);
    ByteList buf(8);
    ten.setPosition(7);
    // The slice covers source bytes 5 to 14. From its position 7, source byte 12, only three are
    // left of the eight asked for.
    EXPECT_EQ(ten.readInto(buf, 0, 8), 3);
    EXPECT_EQ(buf[0], src.data[12]);
    EXPECT_EQ(ten.readInto(buf, 0, 8), 0);
    EXPECT_TRUE(ten.isAtEnd());
    EXPECT_EQ(ten.readByte(), 0);
    EXPECT_EQ(ten.length(), 0);

    // Beyond the parent's limit the slice has limit 0; a shorter length wins.
    EXPECT_EQ(windowInputSlice(ten, 20).limit(), 0);
    EXPECT_EQ(windowInputSlice(ten, 2, 3).limit(), 3);
    EXPECT_EQ(windowInputSlice(ten, 2).limit(), 8);
    // Starts are counted in the window, not in the parent: 5 + 2 = 7. The limit shrinks by the
    // same offset, from 10 to 8.
    EXPECT_EQ(windowInputSlice(ten, 2).start(), 7);

    // Without a limit, length produces the whole rest; restAsBytes copies.
    EXPECT_EQ(whole.length(), 50);
    whole.setPosition(45);
    ByteBlock rest = whole.restAsBytes();
    EXPECT_EQ(rest.toList(), ByteList(src.data.begin() + 45, src.data.end()));
    EXPECT_EQ(whole.position(), 45);

    // A checksum input over a window folds the window's rest.
    whole.setPosition(0);
    ChecksumInput crc(whole);
    crc.restAsBytes();
    EXPECT_EQ(crc.crc(), updateCrc32(src.data));
    closeWindowInput(whole);
    // Closing the input releases what the window held.
    EXPECT_EQ(whole.window()->held(), 0);
}

TEST(DecodedWindow, AsAnOutput)
{
    DecodedWindow window;
    const ByteList part = iota(70000);
    window.writeBytes(part);
    window.writeByte(9);
    EXPECT_EQ(window.length(), 70001);
    // The empty deleter keeps the shared pointer from deleting a window that lives on the stack.
    // The input is declared after the window, so it is destroyed first.
    WindowInput in(std::shared_ptr<DecodedWindow>(&window, [](DecodedWindow *) {}));
    EXPECT_EQ(in.length(), 70001);
    // The view takes positions in the whole output, so its index 1 is byte 70000, the one written
    // last.
    EXPECT_EQ(window.writtenView(69999, 70001)[1], 9);
}
