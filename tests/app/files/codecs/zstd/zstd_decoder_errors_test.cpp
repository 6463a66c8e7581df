/*
 * Feeds broken, odd and damaged zstd frames to the decoder and checks how decoding ends. Small
 * builders lay out a frame byte by byte, so a row of the big table carries just the field under
 * test, together with the exception class and message it must give. The later tests take real
 * frames from the reference compressor, cut them or flip bits in them with seeded generators, and
 * accept two endings: a CodecException, or decoded bytes that equal the original where a checksum
 * covers them. An exception of another type escapes the handlers and fails the test.
 */
#include "zstd_test_data.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/zstd/zstd_errors.h"

#include <gtest/gtest.h>

#include <random>
#include <typeinfo>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// The number 0xFD2FB528 stored low byte first. Builders put it in front, while rows that test
// other leading bytes spell out their input without it.
const ByteList magic = {0x28, 0xB5, 0x2F, 0xFD};

ByteList cat(std::initializer_list<ByteList> parts)
{
    ByteList out;
    for (const ByteList &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A windowed frame of 1 KiB with no content size and one last block.
ByteList oneBlockFrame(int type, const ByteList &content, std::optional<uint32_t> declaredSize = std::nullopt)
{
    // Without a declared size this 0 goes unused, because the shorter header has no size field.
    const uint32_t d = declaredSize.value_or(0);
    // The top two bits of the first byte choose the width of the content size field: 0x80
    // announces four bytes, written low byte first. The second byte, 0x00, is the smallest window,
    // 1 KiB, which also caps what one block may produce.
    ByteList header = declaredSize
        ? ByteList{0x80, 0x00, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)}
        : ByteList{0x00, 0x00};
    // For type 1 the size field counts the bytes to produce, not the bytes stored, so it is fixed
    // at 1 here. The other types state how many content bytes follow.
    const uint32_t size = type == 1 ? 1 : uint32_t(content.size());
    // Bit 0 marks the last block, bits 1 and 2 hold the type, and the size starts at bit 3. Three
    // raw bytes give 3 << 3 | 0 | 1 = 25, stored as 0x19, 0x00, 0x00.
    const uint32_t h = (size << 3) | uint32_t(type << 1) | 1;
    return cat({magic, header, {uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16)}, content});
}

ByteList compressedBlockFrame(const ByteList &content)
{
    // Type 2 makes the decoder read the content as a literals section followed by a sequences
    // section, so the caller supplies both.
    return oneBlockFrame(2, content);
}

// Raw literal "a", then a sequences section with all three tables in RLE mode.
ByteList rleSequences(uint8_t ll, uint8_t of, uint8_t ml, const ByteList &bitstream, uint8_t count = 1)
{
    // 0x08 is a one-byte raw literals header with its size, 1, from bit 3 up. 0x54 is 01 01 01 00
    // in binary: mode 1 for literal lengths, offsets and match lengths, then two reserved zero
    // bits. Each table is then a single symbol, given in that same order. The count fits this
    // one-byte form only below 128.
    return cat({{0x08, 'a', count, 0x54, ll, of, ml}, bitstream});
}

// A bitstream of `bits` zero bits and its end mark.
ByteList zeroBits(int bits)
{
    // The decoder reads the stream backwards from the highest set bit of its last byte, so the
    // mark must sit right above the payload. For 160 bits this gives 20 zero bytes and then 0x01;
    // for 3 bits it gives the single byte 0x08.
    ByteList out(size_t(bits / 8), 0);
    out.push_back(uint8_t(1u << (bits % 8)));
    return out;
}

// One row of the table test. The label goes into each failure message, since all rows share the
// same loop and assertions.
struct Case
{
    const char *what;
    ByteList input;
    const char *expectedClass; // typeid name part
    std::string message;
};

// The pointer form of dynamic_cast yields null on a mismatch, where the reference form would
// throw. Classes derived from E match too, which makes the order of the questions in classOf
// matter.
template <typename E>
bool isA(const std::exception &e)
{
    return dynamic_cast<const E *>(&e) != nullptr;
}

// Turns the dynamic type into the text that the table rows compare with, without relying on typeid
// names, which differ between compilers.
std::string classOf(const std::exception &e)
{
    if (isA<ZstdFrameException>(e))
        return "ZstdFrameException";
    if (isA<ZstdBlockException>(e))
        return "ZstdBlockException";
    if (isA<ZstdLiteralsException>(e))
        return "ZstdLiteralsException";
    if (isA<ZstdHuffmanException>(e))
        return "ZstdHuffmanException";
    if (isA<ZstdFseException>(e))
        return "ZstdFseException";
    if (isA<ZstdSequencesException>(e))
        return "ZstdSequencesException";
    if (isA<OutputLimitException>(e))
        return "OutputLimitException";
    // The base class has to be asked about after the specific ones. The table test catches
    // everything as CodecException, so an earlier check would give this name to each row.
    if (isA<CodecException>(e))
        return "CodecException";
    return "other";
}

} // namespace

// Each row must throw, with the right class and the exact message. Rows often come in pairs around
// a boundary, such as RLE symbol 31, which is accepted and fails one step later, against 32, which
// is refused. Such pairs also pin the order of the checks: a reserved block type with its content
// missing is reported as truncated, not as reserved.
TEST(ZstdDecoderErrors, MalformedInputGivesItsExactMessage)
{
    // Some numbers worked out: window byte 0x89 means 2^27 plus one eighth, 134217728 + 16777216 =
    // 150994944, while 0x88 is exactly the limit and gets as far as the missing block header.
    // Weights 2, 2, 1 add up to 2 + 2 + 1 = 5, and the 3 missing to 8 is no power of two, so no
    // last weight completes the tree. Offset code 20 with zero extra bits gives 2^20 - 3 =
    // 1048573. Match length code 52 takes 16 extra bits, hence 20 + 16 = 36 bits for each far
    // sequence.
    const std::vector<Case> cases = {
        {"empty input", {}, "ZstdFrameException", "No frame: the input is empty"},
        {"stray bytes", cat({oneBlockFrame(0, {'x'}), {1, 2, 3}}), "ZstdFrameException",
         "Trailing bytes are not a frame"},
        {"other magic", {1, 2, 3, 4}, "ZstdFrameException", "Not a zstd frame"},
        {"skippable header", {0x5A, 0x2A, 0x4D, 0x18, 1}, "ZstdFrameException", "Skippable frame header is truncated"},
        {"skippable content",
         {0x50, 0x2A, 0x4D, 0x18, 5, 0, 0, 0, 1},
         "ZstdFrameException",
         "Skippable frame is truncated"},
        {"magic only", magic, "ZstdFrameException", "Frame header is missing"},
        {"reserved bit", cat({magic, {0x08, 0x00}}), "ZstdFrameException", "Reserved bit is set in the frame header"},
        {"window byte", cat({magic, {0x00}}), "ZstdFrameException", "Window descriptor is missing"},
        {"dictionary id cut", cat({magic, {0x01, 0x00}}), "ZstdFrameException", "Dictionary id is truncated"},
        {"dictionary", cat({magic, {0x01, 0x00, 0x05}}), "ZstdFrameException", "Frame needs dictionary 5"},
        {"content size cut", cat({magic, {0x40, 0x00, 0x01}}), "ZstdFrameException", "Frame content size is truncated"},
        {"content size huge", cat({magic, {0xC0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
         "ZstdFrameException", "Frame content size is too large to decode"},
        {"window too large", cat({magic, {0x00, 0x89}}), "OutputLimitException",
         "Window of 150994944 bytes is above the 134217728 limit"},
        {"largest window", cat({magic, {0x00, 0x88}}), "ZstdFrameException", "Block header is truncated"},
        {"block header cut", cat({magic, {0x00, 0x00, 0x01, 0x00}}), "ZstdFrameException", "Block header is truncated"},
        {"block above maximum", cat({magic, {0x20, 0x00, 0x09, 0x00, 0x00, 'x'}}), "ZstdFrameException",
         "Block of 1 bytes is above the 0 its frame allows"},
        {"block content cut", cat({magic, {0x00, 0x00, 0x29, 0x00, 0x00, 1, 2}}), "ZstdFrameException",
         "Block is truncated"},
        {"reserved type", oneBlockFrame(3, {}), "ZstdBlockException", "Reserved block type"},
        {"reserved type cut", cat({magic, {0x00, 0x00, 0x17, 0x00, 0x00}}), "ZstdFrameException", "Block is truncated"},
        {"more than declared", oneBlockFrame(0, {1, 2, 3}, 2), "ZstdFrameException",
         "Frame produced 3 bytes against the 2 it declared"},
        {"less than declared", oneBlockFrame(0, {1, 2, 3}, 5), "ZstdFrameException",
         "Frame produced 3 bytes against the 5 it declared"},
        {"checksum cut", cat({magic, {0x24, 0x01, 0x09, 0x00, 0x00, 'x', 1, 2, 3}}), "ZstdFrameException",
         "Content checksum is truncated"},
        {"wrong checksum", cat({magic, {0x24, 0x01, 0x09, 0x00, 0x00, 'x', 1, 2, 3, 4}}), "CodecException",
         "Content checksum does not match the decoded data"},
        // literals
        {"literals empty", compressedBlockFrame({}), "ZstdLiteralsException", "Literals section is empty"},
        {"literals header", compressedBlockFrame({0x04}), "ZstdLiteralsException", "Literals header is truncated"},
        {"literals too many", compressedBlockFrame({0x0C, 0x7D, 0x00}), "ZstdLiteralsException",
         "Literals are larger than a block"},
        {"rle literal", compressedBlockFrame({0x19}), "ZstdLiteralsException", "RLE literal byte is missing"},
        {"raw literals", compressedBlockFrame({0x18, 'a'}), "ZstdLiteralsException", "Raw literals are truncated"},
        {"treeless first", compressedBlockFrame({0x43, 0x80, 0x00, 1, 1}), "ZstdLiteralsException",
         "Treeless literals without an earlier tree"},
        {"coded size zero", compressedBlockFrame({0x42, 0x00, 0x00}), "ZstdLiteralsException",
         "Coded literals are truncated"},
        {"weight 12", compressedBlockFrame({0x42, 0xC0, 0x00, 0x80, 0xC0, 0x01}), "ZstdHuffmanException",
         "Weight 12 exceeds the longest code allowed"},
        {"lone weight", compressedBlockFrame({0x42, 0xC0, 0x00, 0x80, 0x20, 0x01}), "ZstdHuffmanException",
         "A complete tree needs an even count of two or more longest codes, not 0"},
        {"zero weights", compressedBlockFrame({0x42, 0xC0, 0x00, 0x80, 0x00, 0x01}), "ZstdHuffmanException",
         "Every weight is zero"},
        {"incomplete tree", compressedBlockFrame({0x42, 0x00, 0x01, 0x82, 0x22, 0x10, 0x01}), "ZstdHuffmanException",
         "Weights do not complete a Huffman tree"},
        {"direct weights cut", compressedBlockFrame({0x42, 0x80, 0x00, 0x82, 0x22}), "ZstdHuffmanException",
         "Direct weights are truncated"},
        // sequences
        {"sequences empty", compressedBlockFrame({0x08, 'a'}), "ZstdSequencesException", "Sequences section is empty"},
        {"extraneous", compressedBlockFrame({0x08, 'a', 0x00, 0x00}), "ZstdSequencesException",
         "Extraneous data present in the sequences section"},
        {"count cut", compressedBlockFrame({0x08, 'a', 0x80}), "ZstdSequencesException", "Sequence count is truncated"},
        {"modes missing", compressedBlockFrame({0x08, 'a', 0x01}), "ZstdSequencesException",
         "Compression modes byte is missing"},
        {"modes reserved", compressedBlockFrame({0x08, 'a', 0x01, 0x01}), "ZstdSequencesException",
         "Reserved bits in the compression modes"},
        {"rle symbol missing", compressedBlockFrame({0x08, 'a', 0x01, 0x40}), "ZstdSequencesException",
         "RLE table symbol is missing"},
        {"rle symbol large", compressedBlockFrame({0x08, 'a', 0x01, 0x10, 32}), "ZstdSequencesException",
         "RLE table symbol 32 is too large"},
        {"rle symbol 31", compressedBlockFrame({0x08, 'a', 0x01, 0x10, 31}), "ZstdSequencesException",
         "Sequence bitstream is missing"},
        {"repeat first", compressedBlockFrame({0x08, 'a', 0x01, 0xC0}), "ZstdSequencesException",
         "Repeat mode with no table to repeat"},
        {"accuracy log", compressedBlockFrame({0x08, 'a', 0x01, 0x08, 0x05}), "ZstdFseException",
         "Accuracy log 10 exceeds the 9 allowed here"},
        {"zero last byte", compressedBlockFrame({0x08, 'a', 0x01, 0x00, 0x00}), "ZstdSequencesException",
         "Bitstream ends in a zero byte"},
        {"offset before start", compressedBlockFrame(rleSequences(0, 0, 0, {0x01})), "ZstdSequencesException",
         "Match offset 4 reaches before the start of the output"},
        {"repeat underflow", compressedBlockFrame(rleSequences(0, 1, 0, {0x03})), "ZstdSequencesException",
         "Repeat offset underflows"},
        {"bits left over", compressedBlockFrame(rleSequences(1, 0, 0, {0x02})), "ZstdSequencesException",
         "Sequence bitstream was not fully consumed"},
        {"past the block", compressedBlockFrame(rleSequences(1, 0, 52, {0x00, 0x00, 0x01})), "ZstdSequencesException",
         "Sequences ran past the block"},
        // Offsets of 20 extra bits: a block of more than eight such sequences is decoded
        // ahead of its copies, and must fail as the shorter one does.
        {"far offset before start, 8 sequences", compressedBlockFrame(rleSequences(0, 20, 0, zeroBits(8 * 20), 8)),
         "ZstdSequencesException", "Match offset 1048573 reaches before the start of the output"},
        {"far offset before start, 9 sequences", compressedBlockFrame(rleSequences(0, 20, 0, zeroBits(9 * 20), 9)),
         "ZstdSequencesException", "Match offset 1048573 reaches before the start of the output"},
        {"far match past the block, 8 sequences", compressedBlockFrame(rleSequences(0, 20, 52, zeroBits(8 * 36), 8)),
         "ZstdSequencesException", "Sequences ran past the block"},
        {"far match past the block, 9 sequences", compressedBlockFrame(rleSequences(0, 20, 52, zeroBits(9 * 36), 9)),
         "ZstdSequencesException", "Sequences ran past the block"},
    };
    for (const Case &c : cases) {
        // The try block sits inside the loop, so one row's failure leaves the following rows
        // running.
        try {
            ourDecode(c.input);
            // Reached only when nothing was thrown. ADD_FAILURE records the problem and carries
            // on, unlike FAIL, which would leave the test.
            ADD_FAILURE() << c.what << ": decoded without failure";
        } catch (const CodecException &e) {
            EXPECT_EQ(classOf(e), c.expectedClass) << c.what;
            EXPECT_EQ(e.message(), c.message) << c.what;
            // Searching with rfind at position 0 is a starts-with test. Only rows of the Zstd
            // classes have their what() text checked, as class name, colon and message; the
            // OutputLimitException and CodecException rows stop at message().
            if (std::string(c.expectedClass).rfind("Zstd", 0) == 0) {
                EXPECT_EQ(std::string(e.what()), std::string(c.expectedClass) + ": " + c.message) << c.what;
            }
        }
    }
}

// The accepted neighbours of rows in the table above. In the first, offset code 0 after one
// literal picks the most recent repeat offset, initially 1, and match length code 0 means 3 bytes,
// so the literal is repeated three times.
TEST(ZstdDecoderErrors, EdgeFramesThatDecode)
{
    // the single byte 0x01 carries no bits: one sequence of RLE tables, literal then three repeats
    EXPECT_EQ(ourDecode(compressedBlockFrame(rleSequences(1, 0, 0, {0x01}))), (ByteList{'a', 'a', 'a', 'a'}));
    // a block without sequences copies its literals
    EXPECT_EQ(ourDecode(compressedBlockFrame({0x08, 'a', 0x00})), (ByteList{'a'}));
    // an empty last raw block of a frame of size 0
    EXPECT_TRUE(ourDecode(cat({magic, {0x20, 0x00, 0x01, 0x00, 0x00}})).empty());
    // a dictionary id field that holds 0 is accepted
    EXPECT_EQ(ourDecode(cat({magic, {0x01, 0x00, 0x00, 0x09, 0x00, 0x00, 'z'}})), (ByteList{'z'}));
    // a 2-byte content size of 0xFFFF declares 65791 bytes: one RLE block of that size
    const uint32_t h = (65791u << 3) | 3u;
    // The two-byte size field has 256 added to it: 65535 + 256 = 65791. In 0x60 the bit 0x20 drops
    // the window byte, so the size follows at once. The block header is 65791 * 8 + 3 = 0x0807FB,
    // written as FB 07 08, where the 3 combines the last-block bit with type 1.
    const ByteList rle = cat({magic, {0x60, 0xFF, 0xFF, uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), 'q'}});
    EXPECT_EQ(ourDecode(rle), ByteList(65791, 'q'));
}

// Decodes a frame of 1048576 bytes through an output capped at 300000, then checks both the error
// and what had been written before it.
TEST(ZstdDecoderErrors, OutputLimitStopsAnOversizedFrame)
{
    const ByteList data = textData(1 << 20, 9);
    const ByteList frame = referenceCompress(data, 3);
    archive::ByteInput input(archive::ByteSpan(frame.data(), frame.size()));
    archive::ByteOutput output;
    try {
        // The decoder writes to the limited wrapper, while the assertions below look at the real
        // output behind it.
        archive::limitOutputSize(output, 300000, [&](archive::ByteOutputBase &limited) {
            runZstdDecoding(ZstdDecoderSettings{}, input, limited);
        });
        // FAIL returns from the test, so the checks on the partial output run only after the limit
        // was hit.
        FAIL();
    } catch (const OutputLimitException &e) {
        EXPECT_EQ(e.message(), "The decoded data is larger than the 300000 bytes allowed");
    }
    // only whole blocks within the limit reached the output
    EXPECT_LE(output.length(), 300000);
    const ByteList got = output.toList();
    // std::equal with three iterators reads as many bytes of data as got holds. That stays in
    // range while the length check above passes, because 300000 is below the 1048576 bytes of
    // data.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
}

// Cuts four frames to many lengths and flips single bits in them. A shortened frame must always
// fail, whereas a flipped one may still decode.
TEST(ZstdDecoderErrors, TruncatedAndBitFlippedFramesFailCleanly)
{
    const std::vector<ByteList> originals = {textData(3000, 1), textData(200000, 2), mixedData(300000, 3),
                                             runsData(50000, 4)};
    // The third argument asks for a checksum. The last frame goes without one, so its damaged
    // versions may decode to other bytes, and only the kind of exception matters there.
    std::vector<ByteList> frames = {
        referenceCompress(originals[0], 1, true),
        referenceCompress(originals[1], 19, true),
        referenceCompress(originals[2], 3, true),
        referenceCompress(originals[3], 9, false),
    };
    // The fixed seed repeats the same damage on every run, so a reported byte position can be
    // reproduced.
    std::mt19937 rng(77);
    int failures = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const ByteList &frame = frames[f];
        // every truncation of the small frame, sampled ones of the large
        const size_t step = frame.size() < 4000 ? 1 : frame.size() / 400;
        // The first cut is to 0 bytes, which must fail as well. The division is reached only from
        // 4000 bytes up, so the step is never 0: a frame of 40000 bytes is cut every 100 bytes,
        // about 400 times.
        for (size_t n = 0; n + 1 < frame.size(); n += step) {
            ByteList cut(frame.begin(), frame.begin() + long(n));
            try {
                ourDecode(cut);
                ADD_FAILURE() << "a frame cut to " << n << " bytes decoded";
            } catch (const CodecException &) {
                ++failures;
            }
        }
        // random bit flips; with a checksum no damaged output passes as a success
        const bool checked = (frame[4] & 4) != 0;
        // The checksum flag was read from frame[4], the byte after the magic, of the intact frame.
        // A flip that clears this flag in the copy therefore does not switch off the comparison.
        for (int i = 0; i < 1500; ++i) {
            ByteList bad = frame;
            const size_t at = rng() % bad.size();
            // The shift is 0 to 7, so exactly one bit changes and the copy always differs from the
            // frame.
            bad[at] ^= uint8_t(1u << (rng() % 8));
            try {
                const ByteList out = ourDecode(bad);
                if (checked) {
                    // A successful decode is allowed, since a flipped bit may have no influence on
                    // the output, but then the bytes must be the original ones.
                    EXPECT_EQ(out, originals[f]) << "damage at byte " << at << " went unnoticed";
                }
            } catch (const CodecException &) {
                ++failures;
            }
        }
    }
    // One counter serves all frames and both kinds of damage; it shows that the handlers were
    // reached at least once.
    EXPECT_GT(failures, 0);
}

// Exercises damage in data with distant matches. The whole input is rebuilt from fixed seeds, so
// the frame and the flips repeat.
TEST(ZstdDecoderErrors, DamagedFramesOfFarMatchesFailCleanly)
{
    // 2 MiB of noise, then 1 MiB of 64-byte pieces of its first MiB taken at random, each
    // after a byte of its own: matches of new offsets of 1 to 3 MiB, which the decoder
    // decodes ahead of their copies.
    ByteList data = randomData(2 << 20, 5);
    std::mt19937 rng(78);
    // Each round appends 1 + 64 = 65 bytes, so the loop can overshoot: 16132 rounds add 1048580
    // bytes and end 4 bytes past 3 MiB.
    while (data.size() < (3u << 20)) {
        const size_t from = rng() % (1u << 20);
        data.push_back(uint8_t(rng()));
        data.insert(data.end(), data.begin() + long(from), data.begin() + long(from) + 64);
    }
    const ByteList frame = referenceCompress(data, 19, true, 23);
    // The intact frame must decode first; otherwise the failures counted below would say nothing
    // about the damage. ASSERT ends the test if it does not.
    ASSERT_EQ(ourDecode(frame), data);
    int failures = 0;
    for (int i = 0; i < 300; ++i) {
        ByteList bad = frame;
        // the damage lands in the blocks of the repeated part
        const size_t at = bad.size() / 2 + rng() % (bad.size() / 2);
        bad[at] ^= uint8_t(1u << (rng() % 8));
        try {
            // The comparison needs no condition here, because the frame was made with a checksum.
            EXPECT_EQ(ourDecode(bad), data) << "damage at byte " << at << " went unnoticed";
        } catch (const CodecException &) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}
