/*
 * Parses the short header in front of a zip entry's LZMA data, sets up a new decoder from it and
 * decodes into the output. An outer function notes the input position first, restores it on
 * success and failure alike, and rewraps several lower-level errors as CodecException with the
 * entry's name. Only the input is rewound: output written before a failure is not taken back here.
 */
#include "app/files/codecs/lzma/lzma_zip_entry.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/lzma/lzma_decoder.h"

#include <typeinfo>

namespace quorvel::codecs {

namespace {

void decodeEntry(archive::ByteInputBase &input, const std::string &name, int64_t uncompressedSize,
                 archive::ByteOutputBase &output)
{
    input.skipBytes(2); // LZMA version, not looked at
    const int64_t propertiesSize = input.readUint16Le();
    uint8_t properties[5] = {0, 0, 0, 0, 0};
    // The declared size may exceed the five bytes used; the surplus is skipped so that the
    // range-coded data comes next. With 7 declared, 5 are read and 2 skipped.
    const int64_t got = input.readInto(properties, std::min<int64_t>(propertiesSize, 5));
    if (propertiesSize > got)
        input.skipBytes(propertiesSize - got);
    // 225 is 9 * 5 * 5, so a smaller byte keeps pb at 4 or less: 93 gives lc 3, lp 0, pb 2.
    if (got < 5 || properties[0] >= 225)
        throw archive::CodecException("Invalid LZMA properties for " + name);
    const int p = properties[0];
    int64_t dictionary = int64_t(properties[1]) | int64_t(properties[2]) << 8 | int64_t(properties[3]) << 16 |
        int64_t(properties[4]) << 24;
    if (dictionary < 4096)
        dictionary = 4096;

    LzmaDecoder decoder;
    decoder.setDictionarySize(dictionary);
    decoder.reset(p % 9, (p / 9) % 5, p / 45, true);
    decoder.decode(input, uncompressedSize, output);
}

} // namespace

void decodeZipLzmaEntry(archive::ByteInputBase &input, const std::string &name, int64_t uncompressedSize,
                        archive::ByteOutputBase &output)
{
    const int64_t saved = input.position();
    try {
        // A CodecException matches the first handler and so keeps its own message instead of being
        // wrapped again.
        decodeEntry(input, name, uncompressedSize, output);
    } catch (const archive::CodecException &) {
        input.setPosition(saved);
        throw;
    } catch (const archive::FormatError &error) {
        input.setPosition(saved);
        throw archive::CodecException("Invalid LZMA data for " + name + ": " + error.what());
    } catch (const std::out_of_range &error) {
        input.setPosition(saved);
        throw archive::CodecException("Invalid LZMA data for " + name + ": " + error.what());
    } catch (const std::length_error &error) {
        input.setPosition(saved);
        throw archive::CodecException("Invalid LZMA data for " + name + ": " + error.what());
    } catch (const std::range_error &error) {
        input.setPosition(saved);
        throw archive::CodecException("Invalid LZMA data for " + name + ": " + error.what());
    } catch (const std::bad_cast &error) {
        input.setPosition(saved);
        throw archive::CodecException("Invalid LZMA data for " + name + ": " + error.what());
    } catch (...) {
        input.setPosition(saved);
        throw;
    }
    input.setPosition(saved);
}

} // namespace quorvel::codecs
