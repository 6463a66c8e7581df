#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/lzma/lzma_decoder.h"
#include "app/files/codecs/lzma/lzma_file.h"
#include "app/files/codecs/lzma/lzma_zip_entry.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// A stream in the "alone" format of the lzma tool: properties byte, dictionary
// size, 8-byte size (unknown: all ones), then range-coded data with an end marker.
struct AloneStream
{
    uint8_t properties = 0;
    uint32_t dictionary = 0;
    Bytes data;
};

AloneStream compressAlone(const Bytes &plain, const QStringList &options)
{
    bool ok = false;
    QStringList args{"--format=lzma", "-c"};
    args += options;
    const Bytes out = runTool("xz", args, plain, &ok);
    EXPECT_TRUE(ok);
    AloneStream s;
    if (out.size() < 13)
        return s;
    s.properties = out[0];
    s.dictionary = uint32_t(out[1]) | uint32_t(out[2]) << 8 | uint32_t(out[3]) << 16 | uint32_t(out[4]) << 24;
    s.data.assign(out.begin() + 13, out.end());
    return s;
}

// The content of a zip entry of the LZMA method.
Bytes zipLzmaContent(uint8_t properties, uint32_t dictionary, const Bytes &data, int propertiesSize = 5)
{
    Bytes out{9, 20, uint8_t(propertiesSize), uint8_t(propertiesSize >> 8)};
    Bytes props{properties, uint8_t(dictionary), uint8_t(dictionary >> 8), uint8_t(dictionary >> 16),
                uint8_t(dictionary >> 24)};
    props.resize(size_t(std::max(propertiesSize, 0)), 0x77);
    out.insert(out.end(), props.begin(), props.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes decodeEntry(const Bytes &content, int64_t size)
{
    archive::ByteInput input{archive::ByteSpan(content)};
    archive::ByteOutput output;
    decodeZipLzmaEntry(input, "entry.bin", size, output);
    return toBytes(output);
}

std::string entryError(const Bytes &content, int64_t size)
{
    try {
        decodeEntry(content, size);
    } catch (const archive::CodecException &e) {
        return e.what();
    }
    return "no error";
}

std::string decoderError(LzmaDecoder &decoder, const Bytes &data, int64_t size, Bytes *out = nullptr)
{
    archive::ByteOutput output;
    std::string error = "no error";
    try {
        decoder.decode(data.data(), data.size(), size, output);
    } catch (const archive::CodecException &e) {
        error = e.what();
    }
    if (out)
        *out = toBytes(output);
    return error;
}

} // namespace

TEST(LzmaDecoder, decodesStreamsOfTheLzmaTool)
{
    const std::vector<std::pair<const char *, QStringList>> presets = {
        {"default", {}},
        {"fastest", {"-0"}},
        {"extreme", {"-9e"}},
        {"literalContext0", {"--lzma1=preset=6,lc=0,lp=0,pb=0"}},
        {"literalPositions", {"--lzma1=preset=6,lc=1,lp=3,pb=4"}},
        // A small dictionary makes the streamed form trim its window often.
        {"smallDictionary", {"--lzma1=preset=6,dict=64KiB"}},
    };
    for (const Sample &sample : standardSamples()) {
        for (const auto &[presetName, options] : presets) {
            SCOPED_TRACE(sample.name + " / " + presetName);
            const AloneStream s = compressAlone(sample.bytes, options);
            const Bytes content = zipLzmaContent(s.properties, s.dictionary, s.data);
            EXPECT_EQ(decodeEntry(content, int64_t(sample.bytes.size())), sample.bytes);
        }
    }
}

TEST(LzmaDecoder, declaredSizeAndEndMarker)
{
    const Bytes plain = randomBytes(5000, 11);
    const AloneStream s = compressAlone(plain, {});
    // The stream ends with a marker: a larger declared size stops there.
    EXPECT_EQ(decodeEntry(zipLzmaContent(s.properties, s.dictionary, s.data), 9000), plain);
    // "Up to the end marker": the largest size there is.
    LzmaDecoder open;
    open.setDictionarySize(s.dictionary);
    open.reset(s.properties % 9, (s.properties / 9) % 5, s.properties / 45, true);
    Bytes toMarker;
    EXPECT_EQ(decoderError(open, s.data, INT64_MAX, &toMarker), "no error");
    EXPECT_EQ(toMarker, plain);
    // A smaller declared size stops there, the marker unread.
    const Bytes prefix(plain.begin(), plain.begin() + 4000);
    EXPECT_EQ(decodeEntry(zipLzmaContent(s.properties, s.dictionary, s.data), 4000), prefix);
    // Nothing declared, nothing decoded, as long as the coder's five bytes are there.
    EXPECT_TRUE(decodeEntry(zipLzmaContent(s.properties, s.dictionary, s.data), 0).empty());
    LzmaDecoder decoder;
    EXPECT_EQ(decoderError(decoder, {0, 0, 0}, 0), "LZMA data is truncated or corrupt");
}

TEST(LzmaDecoder, matchRunningOverTheDeclaredEnd)
{
    // Repetitive data is one long match; a declared end inside it leaves the
    // match no room in a window sized for the declared bytes.
    const Bytes plain = repetitiveBytes(2000);
    const AloneStream s = compressAlone(plain, {});
    EXPECT_EQ(entryError(zipLzmaContent(s.properties, s.dictionary, s.data), 100),
              "LZMA match refers outside the dictionary");
    // With room in the window (a second call on the same decoder), the same
    // overrun is reported as exceeding the declared size.
    LzmaDecoder decoder;
    decoder.reset(s.properties % 9, (s.properties / 9) % 5, s.properties / 45, true);
    decoder.ensureWindowRoom(100000);
    EXPECT_EQ(decoderError(decoder, s.data, 100), "LZMA output exceeds the declared size");
}

TEST(LzmaDecoder, truncatedInputKeepsTheBytesBeforeTheCut)
{
    const Bytes plain = textBytes(100000);
    const AloneStream s = compressAlone(plain, {});
    const Bytes cut(s.data.begin(), s.data.begin() + s.data.size() / 2);
    LzmaDecoder decoder;
    decoder.reset(3, 0, 2, true);
    Bytes out;
    EXPECT_EQ(decoderError(decoder, cut, int64_t(plain.size()), &out), "LZMA data is truncated or corrupt");
    ASSERT_GT(out.size(), 1000u);
    ASSERT_LT(out.size(), plain.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
}

TEST(LzmaDecoder, repeatAsTheFirstSymbol)
{
    // A code of all ones makes every first bit 1: match, repeat, rep3 at position 0.
    LzmaDecoder decoder;
    EXPECT_EQ(decoderError(decoder, Bytes(32, 0xFF), 10), "LZMA match refers outside the dictionary");
}

TEST(LzmaDecoder, distanceAgainstTheDictionarySize)
{
    // A block repeated 4096 bytes later: distance 4095, the farthest a 4 KiB
    // dictionary allows.
    Bytes plain = randomBytes(4096, 5);
    plain.insert(plain.end(), plain.begin(), plain.begin() + 4096);
    const AloneStream s = compressAlone(plain, {"--lzma1=preset=6,dict=4KiB"});
    const Bytes content = zipLzmaContent(s.properties, 4096, s.data);
    EXPECT_EQ(decodeEntry(content, int64_t(plain.size())), plain);
    LzmaDecoder decoder;
    decoder.setDictionarySize(4095);
    decoder.reset(s.properties % 9, (s.properties / 9) % 5, s.properties / 45, true);
    EXPECT_EQ(decoderError(decoder, s.data, int64_t(plain.size())), "LZMA match refers outside the dictionary");

    // 4097 bytes back is beyond a dictionary of 0, which counts as 4096.
    Bytes far = randomBytes(4097, 6);
    far.insert(far.end(), far.begin(), far.begin() + 4097);
    const AloneStream f = compressAlone(far, {"--lzma1=preset=6,dict=64KiB"});
    EXPECT_EQ(entryError(zipLzmaContent(f.properties, 0, f.data), int64_t(far.size())),
              "LZMA match refers outside the dictionary");
    EXPECT_EQ(decodeEntry(zipLzmaContent(f.properties, 65536, f.data), int64_t(far.size())), far);
}

TEST(LzmaDecoder, largestLiteralTable)
{
    // lc 8 and lp 4; a code of zeros decodes literal zero bytes.
    LzmaDecoder decoder;
    decoder.reset(8, 4, 0, true);
    EXPECT_EQ(decoder.literalTableSize(), 3145728u);
    Bytes out;
    EXPECT_EQ(decoderError(decoder, Bytes(600, 0), 1000, &out), "no error");
    EXPECT_EQ(out, Bytes(1000, 0));
}

TEST(LzmaZipEntry, propertiesHeader)
{
    const Bytes plain = textBytes(20000);
    const AloneStream s = compressAlone(plain, {});
    const int64_t n = int64_t(plain.size());
    EXPECT_EQ(decodeEntry(zipLzmaContent(s.properties, s.dictionary, s.data, 6), n), plain);
    EXPECT_EQ(decodeEntry(zipLzmaContent(s.properties, s.dictionary, s.data, 9), n), plain);
    EXPECT_EQ(entryError(zipLzmaContent(s.properties, s.dictionary, s.data, 4), n),
              "Invalid LZMA properties for entry.bin");
    EXPECT_EQ(entryError(zipLzmaContent(225, s.dictionary, s.data), n), "Invalid LZMA properties for entry.bin");
    // lc 8, lp 4 is a valid properties byte for zip entries.
    EXPECT_NE(entryError(zipLzmaContent(44, 65536, Bytes(64, 0)), 10), "Invalid LZMA properties for entry.bin");
    // Cut inside the four header bytes: a read past the end.
    const std::string cut = entryError(Bytes{9, 20, 5}, 10);
    EXPECT_EQ(cut.rfind("Invalid LZMA data for entry.bin: ", 0), 0u) << cut;
}

TEST(LzmaZipEntry, inputPositionIsPutBack)
{
    const Bytes plain = textBytes(5000);
    const AloneStream s = compressAlone(plain, {});
    Bytes content{0xAA, 0xBB};
    const Bytes entry = zipLzmaContent(s.properties, s.dictionary, s.data);
    content.insert(content.end(), entry.begin(), entry.end());
    for (int64_t size : {int64_t(plain.size()), int64_t(plain.size()) * 4}) {
        archive::ByteInput input{archive::ByteSpan(content)};
        input.setPosition(2);
        archive::ByteOutput output;
        try {
            decodeZipLzmaEntry(input, "e", size, output);
        } catch (const archive::CodecException &) {
        }
        EXPECT_EQ(input.position(), 2);
    }
    Bytes broken = zipLzmaContent(225, 0, {});
    archive::ByteInput input{archive::ByteSpan(broken)};
    archive::ByteOutput output;
    EXPECT_THROW(decodeZipLzmaEntry(input, "e", 5, output), archive::CodecException);
    EXPECT_EQ(input.position(), 0);
}

TEST(LzmaDecoder, damagedStreamsFailCleanly)
{
    const Bytes plain = textBytes(6000);
    const AloneStream s = compressAlone(plain, {});
    const int64_t n = int64_t(plain.size());
    for (size_t cut = 0; cut < s.data.size(); cut += 7) {
        Bytes part(s.data.begin(), s.data.begin() + cut);
        LzmaDecoder decoder;
        Bytes out;
        const std::string error = decoderError(decoder, part, n, &out);
        // Only the end marker and the coder's last bytes may go missing unnoticed.
        if (error == "no error") {
            EXPECT_EQ(out, plain) << "cut at " << cut;
            EXPECT_GT(cut + 12, s.data.size());
        } else {
            EXPECT_EQ(error, "LZMA data is truncated or corrupt") << "cut at " << cut;
            EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
        }
    }
    for (size_t bit = 0; bit < s.data.size() * 8; bit += 13) {
        Bytes flipped = s.data;
        flipped[bit / 8] ^= uint8_t(1 << (bit % 8));
        LzmaDecoder decoder;
        decoder.setDictionarySize(s.dictionary);
        Bytes out;
        decoderError(decoder, flipped, n, &out);
        EXPECT_LE(out.size(), plain.size());
    }
}

TEST(LzmaZipEntry, readsThroughADecodedWindow)
{
    // Above 2 MiB the decoder reads its input in pieces.
    for (size_t size : {size_t(100000), size_t(3) << 20}) {
        const Bytes plain = textBytes(size, 8);
        const AloneStream s = compressAlone(plain, {});
        const Bytes content = zipLzmaContent(s.properties, s.dictionary, s.data);
        archive::WindowInput window = windowInputOver(content);
        archive::ByteOutput output;
        decodeZipLzmaEntry(window, "w", int64_t(plain.size()), output);
        EXPECT_EQ(toBytes(output), plain);
        EXPECT_EQ(window.position(), 0);
    }
}

// The size in a .lzma header must be the stream's own, as the xz tool holds:
// shorter than the data, longer than it (its end marker comes first), data cut
// before it, or 2^63 and more, is damaged data, never a cut or an empty result
// with success. The all-ones size means "up to the end marker".
TEST(LzmaFile, headerSizeMustBeTheStreams)
{
    // One sample for the one-go form, one above 2 MiB for the streamed form.
    for (const size_t plainSize : {size_t(60000), size_t(3) << 20}) {
        Bytes plain = randomBytes(plainSize / 4, 5);
        plain.resize(plainSize, 'q');
        const AloneStream s = compressAlone(plain, {});
        const uint64_t n = plainSize;
        const std::string exceeds = "LZMA output exceeds the declared size";
        // A match running over a declared end that the window has no room past.
        const std::string outside = "LZMA match refers outside the dictionary";
        const std::string corrupt = "LZMA data is truncated or corrupt";
        struct Case
        {
            uint64_t size;
            std::vector<std::string> errors; // none: decodes to the plain bytes
            size_t cut = 0; // bytes cut off the end of the data
        };
        const std::vector<Case> cases = {
            {n, {}}, // the end marker follows the declared size
            {~uint64_t(0), {}},
            {n - 1000, {exceeds, outside}},
            {n / 2, {exceeds, outside}},
            {0, {exceeds}},
            {uint64_t(1) << 63, {corrupt}},
            {~uint64_t(0) - 1, {corrupt}},
            // The stream ends before its declared size: at its end marker, or cut.
            {n + 1, {corrupt}},
            {2 * n, {corrupt}},
            {n, {corrupt}, s.data.size() / 2},
            {n, {corrupt}, 20},
            {n + 1000, {corrupt}, 20},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(plainSize) + " declared " + std::to_string(c.size) + " cut " +
                         std::to_string(c.cut));
            Bytes file{s.properties};
            for (int i = 0; i < 4; ++i)
                file.push_back(uint8_t(s.dictionary >> (8 * i)));
            for (int i = 0; i < 8; ++i)
                file.push_back(uint8_t(c.size >> (8 * i)));
            file.insert(file.end(), s.data.begin(), s.data.end() - ptrdiff_t(c.cut));

            bool toolAccepts = false;
            runTool("xz", {"-dc", "--format=lzma"}, file, &toolAccepts);
            EXPECT_EQ(toolAccepts, c.errors.empty());

            archive::ByteInput input{archive::ByteSpan(file)};
            archive::ByteOutput output;
            try {
                decodeLzmaFile(input, output);
                EXPECT_TRUE(c.errors.empty()) << "decoded " << output.length() << " bytes";
                EXPECT_TRUE(toBytes(output) == plain);
            } catch (const archive::CodecException &e) {
                EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), std::string(e.what())), c.errors.end())
                    << e.what();
            }
        }
    }
}
