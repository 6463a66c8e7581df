// libFuzzer target: any bytes read as a zip archive, every entry's content
// requested, and the module unpacker run over them. Only the codec exceptions
// and the catalog's error may come out.
#include "app/files/io/codec_exception.h"
#include "app/files/archive/module_archive.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel::archive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ByteSpan bytes(data, size);
    ZipReadOptions options;
    options.passwords = {ByteList{'p', 'w'}};
    try {
        ZipArchive archive = readZipArchive(bytes, options);
        for (ZipEntry &entry : archive) {
            try {
                entryContentBytes(entry);
            } catch (const CodecException &) {
            }
            try {
                if (auto *read = entry.readSource()) {
                    ByteOutput out;
                    guardedDecode("zip", false, [&] {
                        decodeEntryChecked(**read, out);
                        return true;
                    });
                }
            } catch (const CodecException &) {
            }
        }
    } catch (const CodecException &) {
    }
    try {
        unpackModuleArchive(bytes);
    } catch (const CodecException &) {
    } catch (const CatalogError &) {
    }
    return 0;
}
