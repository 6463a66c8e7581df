/*
 * Decodes bzip2 streams from three sources: the bzip2 tool, blocks built by handMadeStream, and
 * good streams that were cut or had a bit flipped. The decode() helper runs a new decoder on
 * either kind of input and returns the success flag, the output and the place where the input
 * stopped. Damaged data is expected to come back as false, while going over the output limit
 * throws. Output is kept on failure too, so tests can check what was decoded before the error.
 */
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#include "tests/app/files/codecs/bzip2/bzip2_bits.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// Feeds the bytes to the tool and collects its standard output, which -c asks for. A failing tool
// is reported here, but the test goes on with whatever came back.
Bytes bzip2Tool(const Bytes &plain, const QStringList &options)
{
    bool ok = false;
    QStringList args{"-c"};
    args += options;
    const Bytes out = runTool("bzip2", args, plain, &ok);
    EXPECT_TRUE(ok);
    return out;
}

struct Decoded
{
    bool ok = false;
    Bytes bytes;
    // Where the input stands after decoding, which shows whether bytes behind the stream were left
    // unread.
    int64_t position = 0;
};

// Bytes in memory are read in place, a decoded window in pieces: both read alike.
enum class Through { memory, window };
constexpr Through kBothInputs[] = {Through::memory, Through::window};

const char *inputName(Through through)
{
    return through == Through::memory ? "in memory" : "through a window";
}

Decoded decode(const Bytes &stream, std::optional<int64_t> limit = std::nullopt, Through through = Through::memory)
{
    Bzip2Decoder decoder;
    archive::ByteInput memory{archive::ByteSpan(stream)};
    archive::WindowInput window = windowInputOver(stream);
    // Both inputs are built over the same stream and only one is used; the casts give the two
    // branches a common type.
    archive::ByteInputBase &input = through == Through::memory ? static_cast<archive::ByteInputBase &>(memory)
                                                               : static_cast<archive::ByteInputBase &>(window);
    archive::ByteOutput output;
    Decoded d;
    // An exception from the limit passes through here, so the caller gets no Decoded in that case.
    d.ok = decodeBzip2(decoder, input, output, limit);
    d.bytes = toBytes(output);
    d.position = input.position();
    return d;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Header, end-of-stream marker and a combined CRC of 0, with no block between them: 4 + 6 + 4 = 14
// bytes.
const Bytes kEmptyStream{'B', 'Z', 'h', '9', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0};

} // namespace

TEST(Bzip2Decoder, decodesStreamsOfTheBzip2Tool)
{
    std::vector<Sample> samples = standardSamples();
    // A million equal bytes span more than one block at level 1, where a block covers at most
    // 100000 bytes after the first run coding, only if runs stay unpacked; here the run coding
    // shrinks them well below that.
    samples.push_back({"runs", Bytes(1000000, 'r')});
    for (const Sample &sample : samples) {
        for (const char *level : {"-1", "-9"}) {
            SCOPED_TRACE(sample.name + " " + level);
            const Decoded d = decode(bzip2Tool(sample.bytes, {level}));
            EXPECT_TRUE(d.ok);
            EXPECT_EQ(d.bytes, sample.bytes);
        }
    }
}

TEST(Bzip2Decoder, streamFraming)
{
    const Bytes a = textBytes(5000, 1);
    const Bytes b = textBytes(7000, 2);
    const Bytes sa = bzip2Tool(a, {});
    const Bytes sb = bzip2Tool(b, {"-1"});
    struct Case
    {
        const char *name;
        Bytes stream;
        bool ok;
        Bytes decoded;
        // -1 means the position is not checked, as in the cases that fail.
        int64_t position;
    };
    const std::vector<Case> cases = {
        {"header and end marker only", kEmptyStream, true, {}, 14},
        {"header alone", {'B', 'Z', 'h', '9'}, false, {}, -1},
        {"level digit 0", {'B', 'Z', 'h', '0', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0}, false, {}, -1},
        {"letter for the level", {'B', 'Z', 'h', 'x', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0}, false, {}, -1},
        {"two streams", concat({sa, sb}), true, concat({a, b}), int64_t(sa.size() + sb.size())},
        {"other bytes behind", concat({sa, {'P', 'K', 3, 4}}), true, a, int64_t(sa.size())},
        {"B Z alone behind", concat({sa, {'B', 'Z'}}), false, a, -1},
        {"cut inside the final CRC", Bytes(sa.begin(), sa.end() - 2), false, a, -1},
        {"wrong combined CRC", concat({Bytes(sa.begin(), sa.end() - 1), {uint8_t(sa.back() ^ 0x80)}}), false, a, -1},
    };
    for (const Case &c : cases) {
        for (Through through : kBothInputs) {
            SCOPED_TRACE(std::string(c.name) + ", " + inputName(through));
            const Decoded d = decode(c.stream, std::nullopt, through);
            EXPECT_EQ(d.ok, c.ok);
            EXPECT_EQ(d.bytes, c.decoded);
            if (c.position >= 0) {
                EXPECT_EQ(d.position, c.position);
            }
        }
    }
}

TEST(Bzip2Decoder, outputLimit)
{
    const Bytes plain = textBytes(50000);
    const Bytes stream = bzip2Tool(plain, {});
    // A limit equal to the size of the data is enough; only going beyond it is an error.
    EXPECT_TRUE(decode(stream, int64_t(plain.size())).ok);
    try {
        decode(stream, 1000);
        FAIL() << "no error";
    } catch (const archive::OutputLimitException &e) {
        EXPECT_STREQ(e.what(), "The decoded data is larger than the 1000 bytes allowed");
    }
}

TEST(Bzip2Decoder, handMadeBlocks)
{
    // Blocks written bit by bit: the alphabet of the byte 'a' is RUNA, RUNB,
    // end of block; a run of n copies of 'a' is spelled in RUNA/RUNB.
    struct Case
    {
        const char *name;
        BlockRecipe recipe;
        bool ok;
        Bytes decoded;
    };
    BlockRecipe one; // one 'a'
    BlockRecipe sixTables = one;
    // The format allows 2 to 6 tables, so six is the upper edge, while one and seven lie just
    // outside.
    sixTables.tables = 6;
    BlockRecipe oneTable = one;
    oneTable.tables = 1;
    BlockRecipe sevenTables = one;
    sevenTables.tables = 7;
    BlockRecipe noSelectors = one;
    noSelectors.selectors = 0;
    BlockRecipe manySelectors = one;
    // The block needs a single selector. The others still have to be read past to reach the code
    // tables.
    manySelectors.selectors = 20000;
    BlockRecipe lengthZero = one;
    lengthZero.startLength = 1;
    // Starting at 1 and stepping down gives length 0; below, 20 and a step up gives 21. Lengths
    // from 1 to 20 are the valid ones.
    lengthZero.firstSymbolSteps = {-1};
    BlockRecipe length21 = one;
    length21.startLength = 20;
    length21.firstSymbolSteps = {+1};
    BlockRecipe originAtEnd = one;
    // A block of one byte has only row 0, so 1 is the first origin out of range.
    originAtEnd.origin = 1;
    BlockRecipe hugeRun = one;
    // Twenty-one RUNA digits add up to 1 + 2 + ... + 2^20 = 2097151 bytes, far more than the
    // 900000 a level 9 block can hold.
    hugeRun.runSymbols = std::vector<int>(21, 0);
    BlockRecipe fourAndZero;
    fourAndZero.bytes = {'a', 'a', 'a', 'a', 0};
    BlockRecipe fourAnd255;
    // The largest count byte: 4 + 255 = 259 copies.
    fourAnd255.bytes = {'a', 'a', 'a', 'a', 255};
    BlockRecipe fourAtEnd;
    fourAtEnd.bytes = {'a', 'a', 'a', 'a'};
    BlockRecipe randomised;
    // Removes the single 'a' a recipe starts with.
    randomised.bytes.clear();
    // 700 bytes reach past the first flip at 617 but not to the second at 1337. Text of a, b and c
    // in turn also has no run of four, so no byte is taken for a count.
    for (int i = 0; i < 700; ++i)
        randomised.bytes.push_back(uint8_t("abc"[i % 3]));
    randomised.randomised = true;
    BlockRecipe badCrc = one;
    badCrc.crcFlip = 1;

    Bytes randomisedPlain = randomised.bytes;
    // The randomisation flips the byte where its counter reaches 1: position
    // 617 (the first table number is 619); the next lies beyond the block.
    randomisedPlain[617] ^= 1;

    const std::vector<Case> cases = {
        {"one byte", one, true, {'a'}},
        {"six tables", sixTables, true, {'a'}},
        {"one table", oneTable, false, {}},
        {"seven tables", sevenTables, false, {}},
        {"no selectors", noSelectors, false, {}},
        {"20000 selectors", manySelectors, true, {'a'}},
        {"code length 0", lengthZero, false, {}},
        {"code length 21", length21, false, {}},
        {"origin at the block length", originAtEnd, false, {}},
        {"run weight 2^21", hugeRun, false, {}},
        {"four and a count of 0", fourAndZero, true, Bytes(4, 'a')},
        {"four and a count of 255", fourAnd255, true, Bytes(259, 'a')},
        {"four with no count", fourAtEnd, false, {}},
        {"randomised", randomised, true, randomisedPlain},
        {"block CRC", badCrc, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(handMadeStream(c.recipe));
        EXPECT_EQ(d.ok, c.ok);
        // For failing cases only the flag is compared, as some output may have been produced
        // before the error.
        if (c.ok) {
            EXPECT_EQ(d.bytes, c.decoded);
        }
    }
}

TEST(Bzip2Decoder, truncatedAndFlippedStreamsFailCleanly)
{
    const Bytes plain = textBytes(4000);
    const Bytes stream = bzip2Tool(plain, {});
    // Covers each shorter length from the empty input up to one byte missing.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        for (Through through : kBothInputs) {
            const Decoded d = decode(Bytes(stream.begin(), stream.begin() + long(cut)), std::nullopt, through);
            EXPECT_FALSE(d.ok) << "cut at " << cut << ", " << inputName(through);
        }
    }
    // Starts behind the four header bytes, because a flipped level digit can still be valid: '9'
    // with its lowest bit changed is '8'.
    for (size_t bit = 32; bit < stream.size() * 8; ++bit) {
        Bytes flipped = stream;
        flipped[bit / 8] ^= uint8_t(1 << (bit % 8));
        const Decoded d = decode(flipped);
        // The block and stream CRCs catch every change of the decoded bytes;
        // the padding bits of the last byte are the only free ones.
        if (d.ok) {
            EXPECT_EQ(d.bytes, plain) << "bit " << bit;
            EXPECT_GE(bit, (stream.size() - 1) * 8) << "bit " << bit;
        }
    }
}

TEST(Bzip2Decoder, readsThroughADecodedWindow)
{
    const Bytes a = textBytes(300000, 5);
    // The two bytes behind the stream show that the decoder gives back what it read ahead: the
    // position must end in front of them.
    const Bytes stream = concat({bzip2Tool(a, {}), {'P', 'K'}});
    archive::WindowInput window = windowInputOver(stream);
    archive::ByteOutput output;
    Bzip2Decoder decoder;
    EXPECT_TRUE(decodeBzip2(decoder, window, output));
    EXPECT_EQ(toBytes(output), a);
    EXPECT_EQ(window.position(), int64_t(stream.size()) - 2);
}

// Streams larger than the pieces a window is read in, the second starting inside a
// piece: the bytes read past the first go back to the input for the second.
TEST(Bzip2Decoder, readsStreamsLargerThanItsPiecesThroughAWindow)
{
    // Random bytes hardly compress, which keeps the first stream longer than four pieces of 65536
    // bytes; the ASSERT below makes sure of it.
    const Bytes a = randomBytes(300000, 11);
    const Bytes b = concat({textBytes(200000, 12), randomBytes(150000, 13)});
    const Bytes first = bzip2Tool(a, {"-1"});
    const Bytes stream = concat({first, bzip2Tool(b, {}), {'P', 'K'}});
    ASSERT_GT(first.size(), size_t(4 * 65536));
    for (Through through : kBothInputs) {
        SCOPED_TRACE(inputName(through));
        const Decoded d = decode(stream, std::nullopt, through);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, concat({a, b}));
        EXPECT_EQ(d.position, int64_t(stream.size()) - 2);
        // Dropping 5000 bytes takes away the two trailing ones and cuts 4998 off the second
        // stream, so the call fails although the first stream is whole.
        EXPECT_FALSE(decode(Bytes(stream.begin(), stream.end() - 5000), std::nullopt, through).ok);
    }
}
