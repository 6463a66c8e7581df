/*
 * Decodes the LZMA2 chunks of one block and, where asked, undoes the x86 branch filter on the
 * result. decodeLzma2Block picks the route for the output, decodeLzma2 loops over the chunks, and
 * decodeLzma2Chunk reads one control byte and sends the payload through LzmaDecoder or copies it
 * across. Stored chunks enter the decoder's window too, since later matches may refer back to
 * them. Lzma2State carries the reset rules from chunk to chunk and keeps the first failure
 * message.
 */
#include "app/files/codecs/lzma/lzma2_decoder.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/lzma/lzma_decoder.h"
#include "app/files/codecs/lzma/x86_bcj.h"

#include <cstring>
#include <vector>

namespace quorvel::codecs {

namespace {

uint8_t peekNextByte(archive::ByteInputBase &input)
{
    if (input.kind() == archive::ByteInputBase::Kind::memory)
        return static_cast<archive::ByteInput &>(input).peekByte();
    const int64_t saved = input.position();
    const uint8_t b = input.readByte();
    input.setPosition(saved);
    return b;
}

// The next n bytes as a span the caller may read; the input moves past them.
// Memory inputs are viewed; other kinds are read into `scratch`.
const uint8_t *takeBytes(archive::ByteInputBase &input, int64_t n, int64_t &taken, std::vector<uint8_t> &scratch)
{
    if (input.kind() == archive::ByteInputBase::Kind::memory) {
        const archive::ByteInput part = static_cast<archive::ByteInput &>(input).readBytes(n);
        taken = part.end();
        return part.data();
    }
    scratch.resize(size_t(std::max<int64_t>(n, 0)));
    taken = n > 0 ? input.readInto(scratch.data(), n) : 0;
    return scratch.data();
}

// `bytes` points at the input or at scratch, not into the window, so ensureWindowRoom may replace
// the window before the copy. Moving the window position on is what puts these bytes within reach
// of later matches.
void copyUncompressedChunk(LzmaDecoder &lzma, archive::ByteInputBase &input, int64_t n, archive::ByteOutputBase &output)
{
    if (n < 0)
        throw archive::CodecException("Invalid LZMA2 uncompressed chunk size");
    std::vector<uint8_t> scratch;
    int64_t taken = 0;
    const uint8_t *bytes = takeBytes(input, n, taken, scratch);
    if (taken < n)
        throw archive::CodecException("Truncated LZMA2 uncompressed chunk");
    const int64_t at = lzma.ensureWindowRoom(n);
    if (n > 0)
        std::memcpy(lzma.window() + at, bytes, size_t(n));
    lzma.setWindowPosition(at + n);
    output.writeBytes(bytes, n);
}

} // namespace

Lzma2ChunkResult decodeLzma2Chunk(LzmaDecoder &lzma, archive::ByteInputBase &input, archive::ByteOutputBase &output,
                                  int64_t dict, Lzma2State &state)
{
    auto fail = [&](std::string message) {
        state.record(std::move(message));
        return Lzma2ChunkResult::failure;
    };
    if (input.isAtEnd())
        return fail("Truncated LZMA2 chunk");
    const uint32_t c = input.readByte();
    // Bits 5 and 6 count for LZMA chunks: 0 keeps the decoder's state, 1 resets it, 2 also sets
    // new properties, 3 resets the dictionary as well. 0xE0 gives kind 3.
    const int kind = int(c >> 5) & 3;
    if (c != 0) {
        const bool resetsDictionary = (c >= 0x80 && kind == 3) || c == 0x01;
        if (state.needDictionaryReset && !resetsDictionary)
            return fail("The first LZMA2 chunk does not reset the dictionary");
        state.needDictionaryReset = false;
        if (resetsDictionary)
            state.needProperties = true;
    }
    // Bytes that must follow the control byte: two size bytes for a stored chunk; for LZMA four
    // size bytes, a properties byte from kind 2 up, and the first range coder byte. Counting that
    // last one means peekNextByte has a byte to look at.
    const int64_t need = c == 0 ? 0 : c < 0x80 ? 2 : kind >= 2 ? 6 : 5;
    if (need > 0 && input.length() < need)
        return fail("Truncated LZMA2 chunk");

    if (c >= 0x80) {
        if (kind < 2 && state.needProperties)
            return fail("LZMA2 chunk does not set new properties after a dictionary reset");
        const uint32_t u1 = input.readByte();
        const uint32_t u2 = input.readByte();
        const uint32_t p1 = input.readByte();
        const uint32_t p2 = input.readByte();
        // The size has 21 bits and is stored less one, so the largest is 0x1FFFFF + 1 = 2097152,
        // which LzmaDecoder still decodes in one go.
        const int64_t unpacked = int64_t(((c & 0x1F) << 16) | (u1 << 8) | u2) + 1;
        const int64_t packed = int64_t((p1 << 8) | p2) + 1;
        std::optional<int> lc, lp, pb;
        if (kind >= 2) {
            // The byte is (pb * 5 + lp) * 9 + lc: 93 gives lc 3, lp 0 and pb 2, and 224 is the
            // largest value that keeps pb at 4.
            const int p = input.readByte();
            if (p > 224)
                return fail("Invalid LZMA properties byte");
            lc = p % 9;
            lp = (p % 45) / 9;
            pb = p / 45;
            if (*lc + *lp > 4)
                return fail("Invalid LZMA literal context and position bits");
            state.needProperties = false;
        }
        if (kind >= 1)
            lzma.reset(lc, lp, pb, kind == 3);
        // The decoder skips this byte unseen, so it is checked here, and only peeked at because
        // decode() expects it at the front of its data.
        if (peekNextByte(input) != 0)
            return fail("LZMA2 range coder does not start with 0");
        std::vector<uint8_t> scratch;
        int64_t taken = 0;
        const uint8_t *bytes = takeBytes(input, std::min(packed, input.length()), taken, scratch);
        lzma.decode(bytes, size_t(taken), unpacked, output);
        // The chunk's bytes are already in the output at this point; a failure here does not take
        // them back.
        if (lzma.endMarkerSeen() || lzma.rangeCode() != 0)
            return fail("LZMA data is corrupt");
        lzma.trimWindow(dict);
        return Lzma2ChunkResult::proceed;
    }
    if (c == 0x00) {
        lzma.reset(std::nullopt, std::nullopt, std::nullopt, true);
        return Lzma2ChunkResult::endOfData;
    }
    if (c == 0x01 || c == 0x02) {
        if (c == 0x01)
            lzma.reset(std::nullopt, std::nullopt, std::nullopt, true);
        const uint32_t s1 = input.readByte();
        const uint32_t s2 = input.readByte();
        const int64_t size = int64_t((s1 << 8) | s2) + 1;
        const int64_t present = std::min(size, input.length());
        copyUncompressedChunk(lzma, input, present, output);
        lzma.trimWindow(dict);
        if (present < size)
            return fail("Truncated LZMA2 chunk");
        return Lzma2ChunkResult::proceed;
    }
    return fail("Unknown LZMA2 control code " + std::to_string(c));
}

bool decodeLzma2(LzmaDecoder &lzma, archive::ByteInputBase &input, archive::ByteOutputBase &output, int64_t dict,
                 Lzma2State &state)
{
    state.needDictionaryReset = true;
    state.needProperties = true;
    for (;;) {
        if (input.isAtEnd()) {
            state.record("LZMA2 data ended without an end marker");
            return false;
        }
        switch (decodeLzma2Chunk(lzma, input, output, dict, state)) {
        case Lzma2ChunkResult::endOfData:
            return true;
        case Lzma2ChunkResult::failure:
            return false;
        case Lzma2ChunkResult::proceed:
            break;
        }
    }
}

bool decodeLzma2Block(LzmaDecoder &lzma, archive::ByteInputBase &input, archive::ByteOutputBase &output, int64_t dict,
                      bool hasX86, int64_t x86Start, Lzma2State &state)
{
    if (!hasX86)
        return decodeLzma2(lzma, input, output, dict, state);

    if (auto *memory = dynamic_cast<archive::ByteOutput *>(&output)) {
        // Decode straight into memory, then convert the block's bytes in place.
        const int64_t before = memory->length();
        auto convert = [&]() {
            return x86BcjDecodeBlock(memory->data() + before, memory->length() - before, x86Start);
        };
        bool ok = false;
        try {
            ok = decodeLzma2(lzma, input, output, dict, state);
        } catch (...) {
            // convert() gives the converted length, so the unconverted tail is cut off before the
            // exception travels on.
            memory->setUsedLength(before + convert());
            throw;
        }
        if (!ok) {
            memory->setUsedLength(before + convert());
            return false;
        }
        // On success the length stays as it is: a tail that the conversion left alone still
        // belongs to the block.
        convert();
        return true;
    }

    X86BcjSink sink(output, x86Start);
    if (!decodeLzma2(lzma, input, sink, dict, state))
        return false;
    sink.finish();
    return true;
}

} // namespace quorvel::codecs
