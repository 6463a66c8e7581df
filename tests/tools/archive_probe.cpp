// archive_probe: drives the archive code from the command line, so that any
// archive or stream from outside can be checked the way the tests check theirs.
//
//   archive_probe list ZIP                  each entry: name, sizes, method, CRC-32
//   archive_probe extract ZIP DIR           unpack as a module archive into DIR
//   archive_probe decode FORMAT FILE        decoded bytes to standard output;
//                                           FORMAT: zstd, xz, lzma, bzip2, deflate,
//                                           or zip:ENTRY for one entry of a zip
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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvel::archive;
namespace fs = std::filesystem;

namespace {

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

ByteList readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return ByteList((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path &path, ByteSpan bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void toStdout(ByteSpan bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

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

ByteList decode(const std::string &format, const ByteList &data)
{
    ByteInput input{ByteSpan(data)};
    ByteOutput output;
    if (format == "deflate") {
        inflateInput(input, output);
    } else if (format == "zstd") {
        quorvel::zstd::runZstdDecoding(quorvel::zstd::ZstdDecoderSettings(), input, output);
    } else if (format == "xz") {
        quorvel::codecs::decodeXz(quorvel::codecs::XzDecoderOptions(), input, output);
    } else if (format == "bzip2") {
        quorvel::codecs::Bzip2Decoder decoder;
        if (!quorvel::codecs::decodeBzip2(decoder, input, output))
            throw CodecException("Invalid bzip2 data");
    } else if (format == "lzma") {
        quorvel::codecs::decodeLzmaFile(input, output);
    } else if (format.rfind("zip:", 0) == 0) {
        ZipArchive archive = readZipArchive(data);
        ZipEntry *entry = archive.find(format.substr(4));
        if (entry == nullptr)
            throw std::runtime_error("no entry " + format.substr(4));
        auto bytes = entryContentBytes(*entry);
        return bytes ? bytes->toList() : ByteList();
    } else {
        throw UsageError("unknown format " + format);
    }
    return output.toList();
}

ByteList encode(const std::string &format, int level, const ByteList &data)
{
    ByteInput input{ByteSpan(data)};
    ByteOutput output;
    if (format == "deflate") {
        deflateInto(input, output, level);
    } else if (format == "zstd") {
        quorvel::zstd::zstdCompress(input, output, level);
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
        toStdout(decode(args[1], readFile(args[2])));
        return 0;
    }
    if (args.size() == 4 && args[0] == "encode") {
        toStdout(encode(args[1], std::stoi(args[2]), readFile(args[3])));
        return 0;
    }
    if (args.size() == 3 && args[0] == "zip")
        return zipFolder(args[1], args[2]);
    throw UsageError("usage: archive_probe list ZIP | extract ZIP DIR | decode FORMAT FILE | "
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
