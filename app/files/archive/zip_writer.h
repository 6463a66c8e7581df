#pragma once

#include "app/files/io/byte_output.h"
#include "app/files/archive/zip_entry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::archive {

// What the writer keeps of each entry it wrote, for the central directory.
struct WrittenZipEntry
{
    std::string name;
    std::uint32_t dosTime = 0;
    std::uint32_t dosDate = 0;
    std::int64_t modificationTime = 0;
    std::uint32_t crc32 = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::optional<ByteInput> data;
    std::optional<ByteInput> streamingSource;
    int level = 6;
    bool streamed = false;
    bool zip64Estimate = false;
    CompressionType compression = CompressionType::deflate;
    std::optional<int> keptMethod;
    bool endMarker = false;
    std::uint32_t keptFlagBits = 0;
    std::int64_t localHeaderOffset = 0;
    std::uint32_t flags = 0;
    int mode = ZipEntry::fileMode;
    bool isFile = true;
    bool unixHost = false;

    int methodNumber() const;
};

class ZipWriter;

// Writes an entry's data after its local header: streamed entries (compressed
// while written, then a data descriptor) and data over 1 MiB.
class EntryDataWriter
{
public:
    void run();
    bool isDone() const { return m_done; }

private:
    friend class ZipWriter;
    EntryDataWriter(ZipWriter &writer, std::size_t record, ZipEntry *entry, bool release);

    ZipWriter *m_writer;
    std::size_t m_record;
    ZipEntry *m_entry;
    bool m_release;
    bool m_done = false;
};

// Writes a zip archive in one pass into a ByteOutput: local headers and data as
// entries are added, then the central directory and end records (zip64 where
// sizes, offsets or the entry count need them). Nothing is encrypted.
class ZipWriter
{
public:
    explicit ZipWriter(ByteOutput &output);

    // Writes one entry's local header and, unless a data writer is returned, its
    // data. With `release` the entry's source and content are dropped afterwards.
    // Raises CodecException "zip: name is longer than 65535 bytes" and the
    // compressors' failures.
    std::optional<EntryDataWriter> addEntry(ZipEntry &entry, bool release = false);
    // addEntry and its data at once; the level and callback of callers are
    // accepted and not used (entries are compressed at level 1).
    void addEntryWithOptions(ZipEntry &entry, bool release = true, std::optional<int> level = std::nullopt);
    void finish();

    const std::vector<WrittenZipEntry> &records() const { return m_records; }
    ByteOutput &output() { return *m_output; }

private:
    friend class EntryDataWriter;

    void chooseData(WrittenZipEntry &record, ZipEntry &entry, CompressionType requested);
    std::optional<EntryDataWriter> writeLocalFileHeader(std::size_t index, ZipEntry *entry, bool release);
    void writeCentralDirectory();

    ByteOutput *m_output;
    std::vector<WrittenZipEntry> m_records;
    bool m_finished = false;
};

// Writes every entry of the archive in order, then the central directory; the
// archive is the output's used bytes. The caller's archive keeps its entries.
void writeZipArchive(ZipArchive &archive, ByteOutput &output);
ByteBlock writeZipArchive(ZipArchive &archive);

// The CRC-32 of the uncompressed bytes of an entry's source (0 without one).
std::uint32_t crc32OfEntryContent(ZipEntry &entry);
// Empties an entry's source and decoded content after it was written.
void releaseEntryContent(ZipEntry &entry);
// The local DOS time and date of seconds since 1970, clamped to 1980..2107.
std::pair<std::uint32_t, std::uint32_t> dosTimeAndDate(std::int64_t seconds);

} // namespace quorvel::archive
