/*
 * Builds LZMA2 chunk streams by hand, some around payloads compressed by the xz tool, and checks
 * the exact message and output the decoder gives for each. The helpers write the chunk headers,
 * and a fresh decoder per run turns the result into one comparable outcome, whether an error was
 * recorded or thrown. The remaining tests cover the x86 branch conversion: first on single blocks
 * with known answers, then through the sink, whose output in pieces must equal one conversion of
 * the whole buffer. Cases that need a compressed payload require xz to be installed.
 */
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/lzma/lzma2_decoder.h"
#include "app/files/codecs/lzma/lzma_decoder.h"
#include "app/files/codecs/lzma/x86_bcj.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

struct Lzma2Outcome
{
    bool ok = false;
    std::string message; // recorded or thrown
    Bytes output;
};

// Decoder and state are new on each call, so no case inherits a dictionary or an earlier error
// from another.
Lzma2Outcome runLzma2(const Bytes &data)
{
    LzmaDecoder decoder;
    Lzma2State state;
    archive::ByteInput input{archive::ByteSpan(data)};
    archive::ByteOutput output;
    Lzma2Outcome outcome;
    try {
        outcome.ok = decodeLzma2(decoder, input, output, 1 << 20, state);
        outcome.message = state.error.value_or("");
    } catch (const archive::CodecException &e) {
        // The prefix keeps the two error paths apart: the tables expect bare messages, so an error
        // that is thrown instead of recorded fails the comparison.
        outcome.message = std::string("thrown: ") + e.what();
    }
    // Collected after the catch, so bytes written before a failure are still visible to the tests.
    outcome.output = toBytes(output);
    return outcome;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A stored chunk of `data` with the given control byte.
Bytes storedChunk(uint8_t control, const Bytes &data)
{
    // The header holds the size minus one in two big-endian bytes, so `data` needs 1 to 65536
    // bytes; three bytes are written as 0x00 0x02.
    const size_t n = data.size() - 1;
    return concat({{control, uint8_t(n >> 8), uint8_t(n)}, data});
}

// The compressed bytes of the first chunk of raw LZMA2 data from the xz tool
// (lc 3 lp 0 pb 2, no end marker).
Bytes firstLzma2ChunkData(const Bytes &plain)
{
    bool ok = false;
    const Bytes out = runTool("xz", {"--format=raw", "--lzma2=preset=6", "-c"}, plain, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.at(0), 0xE0);
    // The packed size is also stored minus one, high byte first, at offsets 3 and 4. The payload
    // starts at offset 6, after the control byte, two sizes of two bytes and the properties byte.
    const size_t packed = (size_t(out.at(3)) << 8 | out.at(4)) + 1;
    return Bytes(out.begin() + 6, out.begin() + 6 + long(packed));
}

// Raw LZMA data (with an end marker) from the lzma tool, lc 3 lp 0 pb 2.
Bytes rawLzma(const Bytes &plain)
{
    bool ok = false;
    const Bytes out = runTool("xz", {"--format=lzma", "-c"}, plain, &ok);
    EXPECT_TRUE(ok);
    // Drops the 13-byte header: properties byte, four bytes of dictionary size and eight of
    // unpacked size.
    return Bytes(out.begin() + 13, out.end());
}

// `kind` fills bits 5 and 6 of the control byte, and the low five bits take bits 16 to 20 of the
// unpacked size minus one. For kind 3 and 50 bytes the header begins 0xE0 0x00 0x31. The
// properties byte is written only when given; the caller must match it to the kind.
Bytes lzmaChunk(uint8_t kind, int64_t unpacked, const Bytes &packed, std::optional<uint8_t> props)
{
    const int64_t u = unpacked - 1;
    const int64_t p = int64_t(packed.size()) - 1;
    Bytes header{uint8_t(0x80 | (kind << 5) | ((u >> 16) & 0x1F)), uint8_t(u >> 8), uint8_t(u), uint8_t(p >> 8),
                 uint8_t(p)};
    if (props)
        header.push_back(*props);
    return concat({header, packed});
}

} // namespace

TEST(Lzma2Decoder, chunkRules)
{
    const Bytes packed = firstLzma2ChunkData(Bytes(50, 'x'));
    const Bytes withMarker = rawLzma(Bytes(50, 'x'));
    // Satisfies the rule about the first chunk, so the cases built on it reach the later checks.
    const Bytes reset = storedChunk(0x01, {1});
    struct Case
    {
        const char *name;
        Bytes data;
        std::string message;
    };
    // The three control 5 cases fix the order of the checks: missing dictionary reset, then a
    // short header, then the unknown code. A properties byte is (pb * 5 + lp) * 9 + lc: 0x5D is
    // 93, or lc 3, lp 0, pb 2; 13 is lc 4, lp 1; and 225 is the first value past the largest
    // combination.
    const std::vector<Case> cases = {
        {"end byte alone", {0x00}, ""},
        {"nothing at all", {}, "LZMA2 data ended without an end marker"},
        {"stored without reset", storedChunk(0x02, {1, 2, 3}), "The first LZMA2 chunk does not reset the dictionary"},
        {"lzma without reset", lzmaChunk(0, 50, packed, std::nullopt),
         "The first LZMA2 chunk does not reset the dictionary"},
        {"state reset after dictionary reset", concat({storedChunk(0x01, {1}), lzmaChunk(1, 50, packed, std::nullopt)}),
         "LZMA2 chunk does not set new properties after a dictionary reset"},
        {"control 5 first", {0x05, 0x00, 0x00}, "The first LZMA2 chunk does not reset the dictionary"},
        {"control 5 cut short", concat({reset, {0x05, 0x00}}), "Truncated LZMA2 chunk"},
        {"control 5", concat({reset, {0x05, 0x00, 0x00}}), "Unknown LZMA2 control code 5"},
        {"properties byte 225", lzmaChunk(3, 50, packed, 225), "Invalid LZMA properties byte"},
        {"lc 4 with lp 1", lzmaChunk(3, 50, packed, 13), "Invalid LZMA literal context and position bits"},
        {"coder not starting with 0", lzmaChunk(3, 50, concat({{0x01}, Bytes(packed.begin() + 1, packed.end())}), 0x5D),
         "LZMA2 range coder does not start with 0"},
        // The data end with a marker after 50 bytes; 51 are declared.
        {"end marker inside a chunk", concat({lzmaChunk(3, 51, withMarker, 0x5D), {0x00}}), "LZMA data is corrupt"},
        {"header cut short", {0xE0, 0x00, 0x31, 0x00}, "Truncated LZMA2 chunk"},
        {"no end byte", storedChunk(0x01, {1, 2, 3}), "LZMA2 data ended without an end marker"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lzma2Outcome r = runLzma2(c.data);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.ok, c.message.empty());
    }
    // 0x01 followed by a chunk that sets properties passes the rules.
    const Lzma2Outcome passes = runLzma2(concat({storedChunk(0x01, {'a'}), lzmaChunk(2, 50, packed, 0x5D), {0x00}}));
    EXPECT_TRUE(passes.ok) << passes.message;
    EXPECT_EQ(passes.output, concat({{'a'}, Bytes(50, 'x')}));
    // lc 3 lp 0 pb 2 in a dictionary-resetting first chunk.
    const Lzma2Outcome plain = runLzma2(concat({lzmaChunk(3, 50, packed, 0x5D), {0x00}}));
    EXPECT_TRUE(plain.ok) << plain.message;
    EXPECT_EQ(plain.output, Bytes(50, 'x'));
}

TEST(Lzma2Decoder, cutStoredChunkKeepsItsBytes)
{
    // The size field 99 declares 100 bytes, but only 60 follow. Those 60 must still reach the
    // output although the chunk fails.
    Bytes data{0x01, 0x00, 99};
    const Bytes present = randomBytes(60);
    data.insert(data.end(), present.begin(), present.end());
    const Lzma2Outcome r = runLzma2(data);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Truncated LZMA2 chunk");
    EXPECT_EQ(r.output, present);
}

TEST(X86Bcj, convertsCallTargets)
{
    struct Case
    {
        const char *name;
        Bytes in;
        int64_t offset;
        Bytes out;
        int64_t converted;
    };
    // The decoder turns an absolute target into one relative to the end of the five-byte
    // instruction. In the jump case the opcode is at index 1, so 0x10 - (0 + 1 + 5) = 0x0A; target
    // 0 at offset 0 gives -5, stored as FB FF FF FF. The return value counts the settled bytes: 2
    // of 6 in the third case, as an instruction could still begin in the last four.
    const std::vector<Case> cases = {
        {"target 0 at offset 0", {0xE8, 0, 0, 0, 0}, 0, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, 5},
        {"target 0x1000 at offset 0x1000", {0xE8, 0x00, 0x10, 0x00, 0x00}, 0x1000, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, 5},
        {"fifth byte not 00 or FF", {0xE8, 1, 2, 3, 0x12, 0x90}, 0, {0xE8, 1, 2, 3, 0x12, 0x90}, 2},
        {"shorter than five", {0xE8, 0, 0, 0}, 0, {0xE8, 0, 0, 0}, 0},
        {"jump", {0x90, 0xE9, 0x10, 0, 0, 0}, 0, {0x90, 0xE9, 0x0A, 0, 0, 0}, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer = c.in;
        EXPECT_EQ(x86BcjDecodeBlock(buffer.data(), int64_t(buffer.size()), c.offset), c.converted);
        EXPECT_EQ(buffer, c.out);
    }
}

TEST(X86Bcj, sinkMatchesTheWholeBlockConversion)
{
    // Converting as pieces arrive gives the bytes of one conversion in place.
    const Bytes code = x86LikeBytes(20000);
    Bytes whole = code;
    const int64_t converted = x86BcjDecodeBlock(whole.data(), int64_t(whole.size()), 0x400);
    EXPECT_GE(converted, int64_t(whole.size()) - 4);
    // Guards against a conversion that does nothing, which would let the comparisons below pass
    // trivially.
    EXPECT_NE(whole, code);
    // Pieces of 1 and 3 bytes split every five-byte instruction, so the sink has to carry bytes
    // over between writes.
    for (size_t piece : {1u, 3u, 7u, 4096u}) {
        archive::ByteOutput output;
        X86BcjSink sink(output, 0x400);
        for (size_t i = 0; i < code.size(); i += piece)
            sink.writeBytes(code.data() + i, int64_t(std::min(piece, code.size() - i)));
        // Checked before finish(), so the length has to include bytes the sink still holds back.
        EXPECT_EQ(sink.length(), int64_t(code.size()));
        sink.finish();
        EXPECT_EQ(toBytes(output), whole) << "pieces of " << piece;
    }
}

TEST(X86BcjSink, AFilteredOutputRefusesToBeReadBackAndChangesNothing)
{
    archive::ByteOutput inner;
    X86BcjSink filtered(inner, 0);
    // No byte here is a call or jump opcode, so the filter must hand on the same six bytes, and
    // the inner output can be compared with the input directly.
    const archive::ByteList plain{0x90, 0x90, 0x90, 0x90, 0x90, 0x90};
    filtered.writeBytes(plain);
    const auto pendingBefore = filtered.pending();
    try {
        filtered.readBackRange(0);
        FAIL() << "a filtered output was read back";
    } catch (const archive::UnsupportedOperationError &e) {
        EXPECT_STREQ(e.what(), "filtered output cannot be read back");
    }
    // The refused call must leave the held-back bytes and the length as they were, so that
    // finish() still delivers everything.
    EXPECT_EQ(filtered.pending(), pendingBefore);
    EXPECT_EQ(filtered.length(), 6);
    filtered.finish();
    EXPECT_EQ(inner.readBackRange(0), plain);
}
