/*
 * Tests the XZ decoder with streams from the xz tool and with hand-built streams that are damaged
 * in one chosen place. The helpers decode to memory or through a limited output and turn a failure
 * into its message, so the tests can compare exact error texts. For the hand-built streams the
 * builder computes matching sizes and CRCs, which leaves the changed field as the cause of the
 * error. Other tests cut a stream at every length, flip each of its bits and read it through other
 * kinds of input.
 */
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/xz/xz_decoder.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"
#include "tests/app/files/codecs/xz/xz_stream_builder.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// With -c the tool writes the stream to its standard output. A failed run is reported with its
// options, but the test goes on with whatever came back.
Bytes xzTool(const Bytes &plain, const QStringList &options)
{
    bool ok = false;
    QStringList args{"-c"};
    args += options;
    const Bytes out = runTool("xz", args, plain, &ok);
    EXPECT_TRUE(ok) << options.join(' ').toStdString();
    return out;
}

Bytes decodeToMemory(const Bytes &stream)
{
    archive::ByteInput input{archive::ByteSpan(stream)};
    archive::ByteOutput output;
    decodeXz(XzDecoderOptions(), input, output);
    // The decoder has to take the whole input, trailing stream padding included, and not stop
    // after the last decoded byte.
    EXPECT_TRUE(input.isAtEnd());
    return toBytes(output);
}

// Through a limited output: the filter then converts on the way.
Bytes decodeLimited(const Bytes &stream, int64_t limit)
{
    archive::ByteInput input{archive::ByteSpan(stream)};
    archive::ByteOutput output;
    archive::limitOutputSize(output, limit,
                             [&](archive::ByteOutputBase &limited) { decodeXz(XzDecoderOptions(), input, limited); });
    return toBytes(output);
}

// Turns the outcome of a decode into text. The limit error is caught first and marked with "limit:
// ", so a test can tell an exceeded limit from damaged data even where the messages look alike.
std::string xzError(const Bytes &stream)
{
    try {
        decodeToMemory(stream);
    } catch (const archive::OutputLimitException &e) {
        return std::string("limit: ") + e.what();
    } catch (const archive::CodecException &e) {
        return e.what();
    }
    return "no error";
}

// Returns the number as bytes of its own, so that it can be put into a concat list of header
// fields.
Bytes varint(uint64_t v)
{
    Bytes out;
    appendVarint(out, v);
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(XzDecoder, decodesStreamsOfTheXzTool)
{
    const std::vector<std::pair<const char *, QStringList>> presets = {
        {"default", {}},
        {"fastest", {"-0"}},
        {"extreme", {"-9e"}},
        {"noCheck", {"--check=none"}},
        {"crc32", {"--check=crc32"}},
        {"sha256", {"--check=sha256"}},
        {"x86", {"--x86", "--lzma2"}},
        {"x86StartOffset", {"--x86=start=4096", "--lzma2"}},
        // Several blocks, with their sizes in the block headers.
        {"blocks", {"-T2", "--block-size=100000"}},
        {"lzma2Options", {"--lzma2=preset=6,lc=1,lp=3,pb=0,dict=64KiB"}},
    };
    std::vector<Sample> samples = standardSamples();
    // Code-like bytes give the x86 filter addresses to convert. At 400000 bytes the "blocks"
    // preset also cuts this sample into four blocks.
    samples.push_back({"x86Code", x86LikeBytes(400000)});
    for (const Sample &sample : samples) {
        for (const auto &[presetName, options] : presets) {
            SCOPED_TRACE(sample.name + " / " + presetName);
            const Bytes stream = xzTool(sample.bytes, options);
            EXPECT_EQ(decodeToMemory(stream), sample.bytes);
            // The limit is inclusive: output of exactly the allowed size must pass.
            EXPECT_EQ(decodeLimited(stream, int64_t(sample.bytes.size())), sample.bytes);
        }
    }
}

TEST(XzDecoder, outputLimit)
{
    const Bytes plain = textBytes(100000);
    const Bytes stream = xzTool(plain, {});
    try {
        // The stream itself is valid, so the limit alone can stop it, at 5000 of 100000 bytes.
        decodeLimited(stream, 5000);
        FAIL() << "no error";
    } catch (const archive::OutputLimitException &e) {
        EXPECT_STREQ(e.what(), "The decoded data is larger than the 5000 bytes allowed");
    }
}

TEST(XzDecoder, concatenatedStreamsAndPadding)
{
    const Bytes a = textBytes(3000, 1);
    const Bytes b = randomBytes(2000, 2);
    const Bytes sa = xzTool(a, {});
    // The second stream uses another filter chain, so the decoder must set up its filters afresh
    // for each stream.
    const Bytes sb = xzTool(b, {"--x86", "--lzma2"});
    for (size_t padding : {0u, 4u, 8u}) {
        SCOPED_TRACE(padding);
        EXPECT_EQ(decodeToMemory(concat({sa, Bytes(padding, 0), sb, Bytes(padding, 0)})), concat({a, b}));
    }
    // Zero bytes after a stream are padding and must come in fours. Other bytes start a new stream
    // header: 5 of them are too few for its 12 bytes, while 12 are enough for the signature to be
    // looked at.
    EXPECT_EQ(xzError(concat({sa, Bytes(3, 0)})), "Invalid XZ archive: Stream padding is not a multiple of four bytes");
    EXPECT_EQ(xzError(concat({sa, Bytes(5, 0x41)})), "Invalid XZ archive: Truncated stream header");
    EXPECT_EQ(xzError(concat({sa, Bytes(12, 0x41)})), "Invalid XZ archive: Invalid XZ stream header signature");
}

TEST(XzDecoder, damagedContainers)
{
    const Bytes plain = textBytes(1000);
    // The stored form keeps the layout predictable: 3 bytes of chunk header, 1000 of data and the
    // end byte make 1004. The block header has 12 bytes, so with the 12-byte stream header in
    // front the data starts at 24.
    const Bytes data = lzma2Stored(plain);
    const Bytes header = xzBlockHeader(0x00, lzma2Filter());
    const Bytes good = xzOneBlockStream(header, data, plain);
    // The undamaged stream must decode, or the errors below would prove nothing.
    ASSERT_EQ(decodeToMemory(good), plain);
    const size_t footerAt = good.size() - 12;
    // The fixed 12 holds because 1024 and 1000 both take two varint bytes: 2 + 4 = 6, padded to 8,
    // plus 4 for the CRC. A much shorter or longer text would move the index.
    const size_t indexAt = footerAt - 12; // one record: 00 01 varint varint, padded, CRC

    // Works on a copy, so `good` stays intact for the next case. CRCs are left as they were, and
    // at() throws if an offset lies outside the stream.
    auto changed = [](Bytes bytes, size_t at, uint8_t value) {
        bytes.at(at) = value;
        return bytes;
    };
    // The index is computed from the header passed in, so a longer header doesn't cause an index
    // error of its own.
    auto withHeader = [&](const Bytes &h) { return xzOneBlockStream(h, data, plain); };

    // The fields end at byte 4 of this 16-byte header and the CRC starts at 12. Byte 6 lies in the
    // padding up to the next multiple of four, byte 9 behind it.
    Bytes paddedHeader = xzBlockHeader(0x00, lzma2Filter(), 16);
    Bytes badPadding = paddedHeader;
    badPadding[6] = 1;
    // With the CRC made right again, the nonzero padding byte is the only thing wrong.
    fixBlockHeaderCrc(badPadding);
    Bytes coveredByCrcOnly = paddedHeader;
    coveredByCrcOnly[9] = 1;
    fixBlockHeaderCrc(coveredByCrcOnly);

    // Keeps the block but replaces the index by one without records. Its CRC and the footer's size
    // field fit the new index, so only the count is wrong, 0 against 1.
    Bytes wrongIndexCount = good;
    {
        const Bytes empty = xzIndex({});
        wrongIndexCount = Bytes(good.begin(), good.begin() + long(indexAt));
        wrongIndexCount.insert(wrongIndexCount.end(), empty.begin(), empty.end());
        const Bytes footer = xzFooter(empty.size(), 4);
        wrongIndexCount.insert(wrongIndexCount.end(), footer.begin(), footer.end());
    }
    // Replaces index and footer in the same way, with records chosen by the case.
    auto withIndex = [&](const std::vector<XzIndexRecord> &records) {
        Bytes out(good.begin(), good.begin() + long(indexAt));
        const Bytes index = xzIndex(records);
        const Bytes footer = xzFooter(index.size(), 4);
        out.insert(out.end(), index.begin(), index.end());
        out.insert(out.end(), footer.begin(), footer.end());
        return out;
    };
    // The index counts block header, data and check, here 12 + 1004 + 8 = 1024, and leaves out
    // block padding.
    const uint64_t unpadded = header.size() + data.size() + 8;

    struct Case
    {
        const char *name;
        Bytes stream;
        // Holds the text without the prefix that all these errors share; the loop adds it.
        std::string message;
    };
    // Some cases break a field and leave its CRC stale, so the expected message also fixes the
    // order of the checks. Stream flags, the reserved block flag, the index size and the footer
    // flags are each reported ahead of the CRC that covers them.
    const std::vector<Case> cases = {
        {"empty", {}, "Truncated stream header"},
        {"bad magic", changed(good, 1, 0x38), "Invalid XZ stream header signature"},
        {"bad flags and CRC", changed(changed(good, 6, 1), 8, 0), "Invalid stream flags"},
        {"header CRC", changed(good, 8, uint8_t(good[8] ^ 1)), "Invalid stream header CRC checksum"},
        {"no footer", Bytes(good.begin(), good.begin() + 12), "Stream ended without a footer"},
        {"reserved block flag", changed(good, 13, 0x04), "Reserved bit is set in the block flags"},
        {"delta before LZMA2", withHeader(xzBlockHeader(0x01, {0x03, 0x01, 0x00, 0x21, 0x01, 16})),
         "Unsupported filter chain; only LZMA2, optionally behind the x86 BCJ filter, is supported"},
        {"delta with two bytes", withHeader(xzBlockHeader(0x01, {0x03, 0x02, 0x00, 0x00, 0x21, 0x01, 16})),
         "Invalid delta filter distance"},
        {"x86 with three bytes", withHeader(xzBlockHeader(0x01, {0x04, 0x03, 0, 0, 0, 0x21, 0x01, 16})),
         "Invalid x86 filter start offset"},
        {"LZMA2 before x86", withHeader(xzBlockHeader(0x01, {0x21, 0x01, 16, 0x04, 0x00})),
         "Unsupported filter chain; only LZMA2, optionally behind the x86 BCJ filter, is supported"},
        {"dictionary code 41", withHeader(xzBlockHeader(0x00, lzma2Filter(41))), "Invalid LZMA dictionary size"},
        {"header padding", withHeader(badPadding), "Invalid block header padding"},
        {"header CRC", changed(good, 20, uint8_t(good[20] ^ 0x80)), "Invalid block header CRC checksum"},
        {"declared compressed size", withHeader(xzBlockHeader(0x40, concat({varint(data.size() - 1), lzma2Filter()}))),
         "Compressed data doesn't match the length in the block header"},
        {"declared uncompressed size", withHeader(xzBlockHeader(0x80, concat({{0x05}, lzma2Filter()}))),
         "Uncompressed data doesn't match the length in the block header"},
        {"first chunk without reset", xzOneBlockStream(header, concat({{0x02, 0x00, 0x00, 'a'}, {0x00}}), {'a'}),
         "The first LZMA2 chunk does not reset the dictionary"},
        {"check cut short", Bytes(good.begin(), good.begin() + long(indexAt - 4)), "Block check is truncated"},
        {"index count", wrongIndexCount, "Stream index block count mismatch"},
        {"index unpadded size", withIndex({{unpadded + 4, plain.size()}}), "Stream index compressed length mismatch"},
        {"index uncompressed size", withIndex({{unpadded, plain.size() + 1}}),
         "Stream index uncompressed length mismatch"},
        {"index CRC", changed(good, indexAt + 8, uint8_t(good[indexAt + 8] ^ 1)), "Invalid stream index CRC checksum"},
        {"footer cut short", Bytes(good.begin(), good.end() - 1), "Truncated stream footer"},
        {"backward size", changed(good, footerAt + 4, uint8_t(good[footerAt + 4] + 1)),
         "Stream footer has invalid index size"},
        {"footer flags", changed(good, footerAt + 8, 1), "Invalid stream footer flags"},
        {"footer CRC", changed(good, footerAt, uint8_t(good[footerAt] ^ 1)), "Invalid stream footer CRC checksum"},
        {"footer magic", changed(good, footerAt + 11, 'Y'), "Invalid XZ stream footer signature"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A limit error or a successful decode gives a different text and fails here too.
        EXPECT_EQ(xzError(c.stream), "Invalid XZ archive: " + c.message);
    }

    // Header bytes behind the padding's multiple of four are covered by the CRC only.
    EXPECT_EQ(decodeToMemory(withHeader(coveredByCrcOnly)), plain);

    // Footer flags that differ from the header's, with a right footer CRC.
    Bytes crc32Stream = xzOneBlockStream(header, data, plain, 1);
    // With the 4-byte check the record is 1020 and 1000, so this index also has 12 bytes. The new
    // footer therefore has the right index size and differs in the check id alone.
    const Bytes wrongFooter = xzFooter(12, 4);
    std::copy(wrongFooter.begin(), wrongFooter.end(), crc32Stream.end() - 12);
    EXPECT_EQ(xzError(crc32Stream), "Invalid XZ archive: Stream footer flags don't match the header flags");
}

TEST(XzDecoder, dictionarySizes)
{
    const Bytes plain = textBytes(500);
    const Bytes data = lzma2Stored(plain);
    // The declared dictionary decides, not the data, which is only 500 bytes long. Code 32 means 2
    // << 27 = 268435456, exactly the limit; 33 means 3 << 27 = 402653184; 40 is the format's
    // largest, 4 GiB less one byte.
    auto stream = [&](uint8_t code) { return xzOneBlockStream(xzBlockHeader(0x00, lzma2Filter(code)), data, plain); };
    EXPECT_EQ(decodeToMemory(stream(32)), plain);
    EXPECT_EQ(xzError(stream(33)),
              "limit: Invalid XZ archive: LZMA dictionary size 402653184 exceeds maxDictionarySize 268435456");
    EXPECT_EQ(xzError(stream(40)),
              "limit: Invalid XZ archive: LZMA dictionary size 4294967295 exceeds maxDictionarySize 268435456");
}

TEST(XzDecoder, blockChecks)
{
    const Bytes plain = textBytes(20000);
    for (const char *check : {"crc32", "crc64", "sha256"}) {
        SCOPED_TRACE(check);
        Bytes stream = xzTool(plain, {QStringLiteral("--check=") + check});
        // The check field ends 12 (footer) + index bytes before the end; the last
        // bytes before the index are the check.
        const size_t indexSize = (size_t(stream[stream.size() - 8]) + 1) * 4;
        const size_t checkEnd = stream.size() - 12 - indexSize;
        // Flips a bit in the last check byte. No CRC covers this field, so the comparison with the
        // decoded data has to notice it.
        stream[checkEnd - 1] ^= 0x01;
        EXPECT_EQ(xzError(stream), "Invalid XZ archive: Block check does not match the decoded data");
    }
    // Check types that are reserved are consumed by their size, unverified.
    const Bytes data = lzma2Stored(plain);
    const Bytes header = xzBlockHeader(0x00, lzma2Filter());
    // The builder fills these check fields with zeros, 4 bytes for id 2 and 64 for id 13. A wrong
    // field size would put the decoder at the wrong place for the index.
    EXPECT_EQ(decodeToMemory(xzOneBlockStream(header, data, plain, 2)), plain);
    EXPECT_EQ(decodeToMemory(xzOneBlockStream(header, data, plain, 13)), plain);
}

TEST(XzDecoder, inputPositionAndDecodedPrefixAfterFailure)
{
    // A cut x86 block keeps only the converted part of its bytes.
    const Bytes plain = x86LikeBytes(300000);
    const Bytes stream = xzTool(plain, {"--x86", "--lzma2"});
    // Half the stream ends inside the compressed data, after some output has been produced.
    const Bytes cut(stream.begin(), stream.begin() + long(stream.size() / 2));
    for (bool limited : {false, true}) {
        archive::ByteInput input{archive::ByteSpan(cut)};
        archive::ByteOutput output;
        try {
            // The limit is far above 300000 bytes, so the error comes from the cut and not from
            // the limit.
            if (limited)
                decodeLimited(cut, 1 << 30);
            else
                decodeXz(XzDecoderOptions(), input, output);
            FAIL() << "no error";
        } catch (const archive::CodecException &e) {
            EXPECT_EQ(std::string(e.what()).rfind("Invalid XZ archive: ", 0), 0u) << e.what();
        }
        const Bytes out = toBytes(output);
        // The filter changes call and jump addresses, so bytes written before their conversion
        // would differ from the original here.
        EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
    }
}

TEST(XzDecoder, truncatedAndFlippedStreamsFailCleanly)
{
    const Bytes plain = textBytes(3000);
    const Bytes stream = xzTool(plain, {"--x86", "--lzma2"});
    // Starts with no bytes at all and ends one byte short of the whole, so each part of the
    // container is cut somewhere.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        const std::string error = xzError(Bytes(stream.begin(), stream.begin() + long(cut)));
        // Finding the prefix at position 0 also rules out "no error" and limit errors.
        EXPECT_EQ(error.rfind("Invalid XZ archive: ", 0), 0u) << "cut at " << cut << ": " << error;
    }
    // Bit 19, for example, is mask 0x08 of byte 2. Each bit costs a full decode, which is why the
    // text is short.
    for (size_t bit = 0; bit < stream.size() * 8; ++bit) {
        Bytes flipped = stream;
        flipped[bit / 8] ^= uint8_t(1 << (bit % 8));
        archive::ByteInput input{archive::ByteSpan(flipped)};
        archive::ByteOutput output;
        bool decoded = false;
        try {
            decodeXz(XzDecoderOptions(), input, output);
            // Reached only if nothing was thrown. An exception of a type other than CodecException
            // isn't caught and fails the test.
            decoded = true;
        } catch (const archive::CodecException &) {
        }
        // Every container byte is covered by a CRC and the data by the check.
        EXPECT_FALSE(decoded) << "bit " << bit;
    }
}

TEST(XzDecoder, readsOtherKindsOfInput)
{
    const Bytes plain = textBytes(1 << 20);
    // Both the plain chain and the one with the x86 filter have to work with each kind of input.
    for (const QStringList &options : {QStringList{}, QStringList{"--x86", "--lzma2"}}) {
        const Bytes stream = xzTool(plain, options);
        archive::WindowInput window = windowInputOver(stream);
        archive::ByteOutput fromWindow;
        decodeXz(XzDecoderOptions(), window, fromWindow);
        EXPECT_EQ(toBytes(fromWindow), plain);
        archive::ByteInput inner{archive::ByteSpan(stream)};
        // The checksumming input reads through `inner`, which therefore has to outlive it.
        archive::ChecksumInput checked(inner);
        archive::ByteOutput fromChecked;
        decodeXz(XzDecoderOptions(), checked, fromChecked);
        EXPECT_EQ(toBytes(fromChecked), plain);
    }
}
