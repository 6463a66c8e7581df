// libFuzzer target: any bytes unpacked as a module version's archive. Only the
// catalog's error and the codec exceptions that pass through unpacking may come
// out, and an accepted module stays within the unpacked size cap.
#include "app/files/io/codec_exception.h"
#include "app/files/archive/module_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quorvel::archive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        std::int64_t total = 0;
        for (const auto &[bytes, info] : unpackModuleArchive(ByteSpan(data, size))) {
            if (info.size != bytes.size() || info.path.find('\0') != std::string::npos)
                std::abort();
            total += bytes.size();
        }
        if (total > kModuleUnpackedSizeLimit)
            std::abort();
    } catch (const CatalogError &) {
    } catch (const CodecException &) {
    }
    return 0;
}
