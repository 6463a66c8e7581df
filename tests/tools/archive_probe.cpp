// archive_probe: drives the archive code from the command line, so that any
// archive or stream from outside can be checked the way the tests check theirs.
//
//   archive_probe list ZIP                  each entry: name, sizes, method, CRC-32
//   archive_probe extract ZIP DIR           unpack as a module archive into DIR
//   archive_probe decode [--max-output N] FORMAT FILE
//                                           decoded bytes to standard output, as
//                                           they come; FORMAT: zstd, xz, lzma,
//                                           bzip2, deflate, or zip:ENTRY for one
//                                           entry of a zip. With --max-output, more
//                                           than N decoded bytes fail the decode
//                                           (what came before the limit is written).
//                                           A zstd file is read in pieces, never whole.
//   archive_probe encode FORMAT LEVEL FILE  our encoder's output (zstd, bzip2, xz,
//                                           deflate)
//   archive_probe zip DIR OUT               a zip of DIR's files written by our writer
//
// Exit 0 on success, else 1 with the error on standard error.

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/deflate_codec.h"
#include "app/files/archive/module_archive.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/files/archive/zip_writer.h"

#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/zstd/zstd_frame_writer.h"
#include "app/files/codecs/xz/xz_decoder.h"
#include "app/files/codecs/xz/xz_writer.h"
#include "app/files/codecs/lzma/lzma_file.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#include "app/files/codecs/bzip2/bzip2_encoder.h"

#include "tests/tools/streamed_file_input.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace quorvel::archive;
namespace fs = std::filesystem;

namespace {

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The whole file, read in large blocks.
ByteList readFile(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path);
    ByteList bytes;
    constexpr std::size_t kBlock = 1 << 20;
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // room for the file and the last, empty read: the list is never grown and copied
    if (!error)
        bytes.reserve(static_cast<std::size_t>(size) + kBlock);
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + kBlock);
        const std::size_t got = std::fread(bytes.data() + used, 1, kBlock, file);
        bytes.resize(used + got);
        if (got < kBlock)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeFile(const fs::path &path, ByteSpan bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void writeStdout(const Byte *data, std::size_t n)
{
    if (n == 0)
        return; // an empty output has no buffer to hand over
    if (std::fwrite(data, 1, n, stdout) != n)
        throw std::runtime_error("cannot write to standard output");
}

void toStdout(ByteSpan bytes)
{
    writeStdout(bytes.data(), bytes.size());
    if (std::fflush(stdout) != 0)
        throw std::runtime_error("cannot write to standard output");
}

// Decoded bytes go to standard output as the decoder hands them over, so the probe
// holds no more than the decoder's own window.
class StdoutOutput final : public ByteOutputBase
{
public:
    void writeByte(Byte value) override { writeBytes(&value, 1); }
    void writeBytes(const Byte *data, std::int64_t n) override
    {
        if (n <= 0)
            return;
        writeStdout(data, static_cast<std::size_t>(n));
        m_length += n;
    }
    using ByteOutputBase::writeBytes;
    std::int64_t length() const override { return m_length; }
    void flush() override
    {
        if (std::fflush(stdout) != 0)
            throw std::runtime_error("cannot write to standard output");
    }

private:
    std::int64_t m_length = 0;
};

const char *methodName(const ZipReadEntry *r)
{
    if (r && r->unsupportedMethod)
        return "unsupported";
    switch (r ? r->compression : CompressionType::none) {
    case CompressionType::none:
        return "stored";
    case CompressionType::deflate:
        return "deflate";
    case CompressionType::bzip2:
        return "bzip2";
    case CompressionType::lzma:
        return "lzma";
    case CompressionType::zstd:
        return "zstd";
    case CompressionType::xz:
        return "xz";
    }
    return "?";
}

int list(const std::string &zipPath)
{
    const ByteList zip = readFile(zipPath);
    ZipArchive archive = readZipArchive(zip);
    for (const ZipEntry &entry : archive) {
        const auto *read = entry.readSource();
        const ZipReadEntry *r = read ? read->get() : nullptr;
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", entry.crc32 ? *entry.crc32 : 0u);
        std::cout << entry.name << '\t' << entry.size << '\t' << (r ? r->compressedSize : 0) << '\t'
                  << (entry.isFile ? methodName(r) : "directory") << '\t' << (entry.crc32 ? crc : "-") << '\n';
    }
    return 0;
}

int extract(const std::string &zipPath, const std::string &dir)
{
    const ByteList zip = readFile(zipPath);
    const auto files = unpackModuleArchive(zip);
    // Only once the whole archive was accepted is anything written, and every
    // path is checked again against the target folder.
    const fs::path root = fs::weakly_canonical(fs::path(dir));
    for (const auto &[bytes, info] : files) {
        const fs::path target = fs::weakly_canonical(root / fs::path(info.path));
        const auto rel = target.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            throw std::runtime_error("refused path " + info.path);
    }
    for (const auto &[bytes, info] : files) {
        const fs::path target = root / fs::path(info.path);
        fs::create_directories(target.parent_path());
        writeFile(target, bytes.span());
    }
    return 0;
}

// The formats whose decoders read their input as a stream: the file is never held
// whole, only the decoder's window.
bool decodesAsStream(const std::string &format)
{
    return format == "zstd" || format == "xz" || format == "bzip2" || format == "lzma";
}

void decodeStreamed(const std::string &format, ByteInputBase &input, ByteOutputBase &output)
{
    if (format == "zstd") {
        quorvel::codecs::runZstdDecoding(quorvel::codecs::ZstdDecoderSettings(), input, output);
    } else if (format == "xz") {
        quorvel::codecs::decodeXz(quorvel::codecs::XzDecoderOptions(), input, output);
    } else if (format == "bzip2") {
        quorvel::codecs::Bzip2Decoder decoder;
        if (!quorvel::codecs::decodeBzip2(decoder, input, output))
            throw CodecException("Invalid bzip2 data");
    } else {
        quorvel::codecs::decodeLzmaFile(input, output);
    }
}

void decodeInto(const std::string &format, const ByteList &data, ByteOutputBase &output)
{
    ByteInput input{ByteSpan(data)};
    if (format == "deflate") {
        inflateInput(input, output);
    } else if (format.rfind("zip:", 0) == 0) {
        ZipArchive archive = readZipArchive(data);
        ZipEntry *entry = archive.find(format.substr(4));
        if (entry == nullptr)
            throw std::runtime_error("no entry " + format.substr(4));
        if (auto bytes = entryContentBytes(*entry))
            output.writeBytes(bytes->span());
    } else {
        throw UsageError("unknown format " + format);
    }
}

void decode(const std::string &format, const std::string &path, std::optional<std::int64_t> maxOutput)
{
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    StdoutOutput output;
    if (decodesAsStream(format)) {
        StreamedFileInput input(path);
        limitOutputSize(output, maxOutput, [&](ByteOutputBase &limited) { decodeStreamed(format, input, limited); });
    } else {
        const ByteList data = readFile(path);
        limitOutputSize(output, maxOutput, [&](ByteOutputBase &limited) { decodeInto(format, data, limited); });
    }
    output.flush();
}

std::int64_t outputLimit(const std::string &text)
{
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != text.size() || value < 0)
        throw UsageError("--max-output takes a count of bytes, not " + text);
    return value;
}

ByteList encode(const std::string &format, int level, const ByteList &data)
{
    ByteInput input{ByteSpan(data)};
    ByteOutput output;
    if (format == "deflate") {
        deflateInto(input, output, level);
    } else if (format == "zstd") {
        quorvel::codecs::zstdCompress(input, output, level);
    } else if (format == "bzip2") {
        quorvel::codecs::bzip2CompressInput(input, output);
    } else if (format == "xz") {
        quorvel::codecs::xzCompress(input, output);
    } else {
        throw UsageError("unknown format " + format);
    }
    return output.toList();
}

int zipFolder(const std::string &dir, const std::string &out)
{
    std::vector<fs::path> files;
    for (const auto &item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file())
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    std::vector<ByteList> contents;
    contents.reserve(files.size());
    ZipArchive archive;
    for (const fs::path &file : files) {
        contents.push_back(readFile(file.string()));
        ZipEntry entry =
            ZipEntry::fromBytes(fs::relative(file, dir).generic_string(), ByteBlock::view(contents.back()));
        entry.modificationTime =
            std::chrono::duration_cast<std::chrono::seconds>(fs::last_write_time(file).time_since_epoch() -
                                                             (fs::file_time_type::clock::now().time_since_epoch() -
                                                              std::chrono::system_clock::now().time_since_epoch()))
                .count();
        archive.put(entry);
    }
    writeFile(out, writeZipArchive(archive).span());
    return 0;
}

int run(const std::vector<std::string> &args)
{
    if (args.size() == 2 && args[0] == "list")
        return list(args[1]);
    if (args.size() == 3 && args[0] == "extract")
        return extract(args[1], args[2]);
    if (args.size() == 3 && args[0] == "decode") {
        decode(args[1], args[2], std::nullopt);
        return 0;
    }
    if (args.size() == 5 && args[0] == "decode" && args[1] == "--max-output") {
        decode(args[3], args[4], outputLimit(args[2]));
        return 0;
    }
    if (args.size() == 4 && args[0] == "encode") {
        toStdout(encode(args[1], std::stoi(args[2]), readFile(args[3])));
        return 0;
    }
    if (args.size() == 3 && args[0] == "zip")
        return zipFolder(args[1], args[2]);
    throw UsageError("usage: archive_probe list ZIP | extract ZIP DIR | decode [--max-output N] FORMAT FILE | "
                     "encode FORMAT LEVEL FILE | zip DIR OUT");
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
