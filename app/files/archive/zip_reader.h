#pragma once

#include "app/files/archive/zip_entry.h"

#include <vector>

namespace quorvel::archive {

// The end of central directory values of the last reading.
struct ZipEndRecord
{
    std::int64_t endRecordOffset = -1;
    std::int64_t entryCount = 0;
    std::int64_t directorySize = 0;
    std::int64_t directoryOffset = 0;
    std::vector<ZipDirectoryRecord> records;
};

struct ZipReadOptions
{
    // Passwords to try for encrypted entries; the app gives none.
    std::vector<ByteList> passwords;
};

// Reads a zip archive held in memory (zip64, data descriptors, UTF-8 or code
// page 437 names, Unicode path, extended timestamp and WinZip AES fields). The
// entries view the input's buffer, which must outlive the archive. Damaged or
// truncated structures end the reading: the entries read so far stay; bytes
// without an end record raise CodecException "not a zip archive". Contents
// are decoded on first request (see zip_entry_content.h).
class ZipReader
{
public:
    explicit ZipReader(ZipReadOptions options = {});

    ZipArchive read(const ByteInput &input);
    const ZipEndRecord &endRecord() const { return m_end; }

    // Offset of the end of central directory record, -1 when none.
    static std::int64_t findEndOfCentralDirectory(const ByteInput &input);

private:
    void buildArchiveEntries(ByteInput &input, ZipArchive &archive);
    void readCentralDirectory(ByteInput &input);
    void readZip64EndRecord(ByteInput &input, std::int64_t e);
    std::int64_t locateCentralDirectory(ByteInput &input, std::int64_t e);
    void readDirectoryRecord(ZipDirectoryRecord &record, ByteInput &slice, ByteInput &input, std::int64_t shift);
    void loadLocalEntry(ZipDirectoryRecord &record, ByteInput &input);

    ZipEndRecord m_end;
    ZipPasswords m_passwords;
};

ZipArchive readZipArchive(const ByteInput &input, ZipReadOptions options = {});
ZipArchive readZipArchive(ByteSpan bytes, ZipReadOptions options = {});

// Whether an entry made on Unix with this mode is a symbolic link.
bool isUnixLink(std::uint32_t versionMadeBy, int mode);
// The longest link target the reader decodes while it reads an archive.
inline constexpr std::int64_t kLongestLinkTarget = 65536;

// Seconds since 1970 of a DOS date and time taken as local time.
std::int64_t dosDateTimeToEpoch(std::uint32_t dosDate, std::uint32_t dosTime);
// The modification time of an extended timestamp field in an extra field.
std::optional<std::int64_t> readExtendedTimestamp(ByteSpan extra);

} // namespace quorvel::archive
