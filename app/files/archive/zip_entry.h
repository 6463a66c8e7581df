#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quorvel::archive {

enum class CompressionType { none, deflate, bzip2, lzma, zstd, xz };
enum class ZipEncryptionMode { none, zipCrypto, aes };

// The zip method number of a compression type (0, 8, 12, 14, 93, 95).
int zipMethodNumber(CompressionType type);
// The compression type of a method number; none when the number is not known.
std::optional<CompressionType> compressionOfMethod(int method);

// The WinZip AES extra field of an entry.
struct AesEntryInfo
{
    int vendorVersion = 0; // 1 for AE-1, 2 for AE-2
    int keyStrength = 0; // 1, 2 or 3: 128, 192 or 256 bits
    int actualMethod = 0; // the method under the encryption
};

struct ZipReadEntry;

// One central directory file header, as read.
struct ZipDirectoryRecord
{
    std::uint32_t versionMadeBy = 0;
    std::uint32_t flags = 0;
    std::uint32_t dosTime = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::uint32_t diskNumberStart = 0;
    std::uint32_t externalAttributes = 0;
    std::int64_t localHeaderOffset = 0;
    std::string name;
    ByteBlock nameBytes;
    std::optional<ByteBlock> extra;
    std::optional<std::string> unicodePath;
    std::shared_ptr<ZipReadEntry> readEntry;
};

// The passwords a reader tries for encrypted entries, in order. The app itself
// never supplies one; the list exists for callers that are given a password.
using ZipPasswords = std::shared_ptr<const std::vector<ByteList>>;

// An entry's local header as read, with its stored (compressed, possibly
// encrypted) content as a view on the archive's buffer.
struct ZipReadEntry
{
    std::uint32_t flags = 0;
    CompressionType compression = CompressionType::none;
    std::uint32_t dosTime = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::string name;
    ByteBlock extra;
    // The directory record's values that the entry needs later.
    std::uint32_t directoryCrc32 = 0;
    std::uint32_t versionMadeBy = 0;
    std::optional<int> unsupportedMethod;
    std::optional<ByteInput> content;
    ZipEncryptionMode encryption = ZipEncryptionMode::none;
    std::optional<AesEntryInfo> aes;
    std::array<std::uint32_t, 3> keys{0, 0, 0};
    bool macFailure = false;
    // While one decoding into a sink reads through a decrypting window, that
    // window stands in for the content input.
    std::shared_ptr<ByteInputBase> streamingContent;
    ZipPasswords passwords;

    // Bytes left in the content input (0 without content).
    std::int64_t length() const;
};

// Bytes given in memory (or none).
struct HeldBytes
{
    std::optional<ByteBlock> bytes;
};

// One entry of an archive: read from one (source a ZipReadEntry) or made in memory
// (source HeldBytes) to be written.
class ZipEntry
{
public:
    using Source = std::variant<std::monostate, std::shared_ptr<ZipReadEntry>, HeldBytes>;

    static constexpr int fileMode = 420; // 0644
    static constexpr int directoryMode = 493; // 0755

    ZipEntry() = default;
    // A file entry over bytes in memory (mode 0644, the bytes as source and content).
    static ZipEntry fromBytes(std::string name, ByteBlock bytes,
                              CompressionType compression = CompressionType::deflate);
    static ZipEntry directory(std::string name);

    std::string name;
    int mode = fileMode;
    // Seconds since 1970; none means "now" when written.
    std::optional<std::int64_t> modificationTime;
    std::optional<std::string> linkTarget;
    std::optional<std::uint32_t> crc32;
    std::optional<CompressionType> compression;
    Source source;
    std::optional<HeldBytes> content;
    std::int64_t size = 0;
    bool isFile = true;
    // Why the content did not decode or check out, once a checked request failed.
    std::optional<std::string> contentFailure;

    bool isLink() const { return linkTarget && !linkTarget->empty(); }
    const std::shared_ptr<ZipReadEntry> *readSource() const
    {
        return std::get_if<std::shared_ptr<ZipReadEntry>>(&source);
    }
};

// Raised for a request on an archive that cannot hold (first or last of none).
class StateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// An ordered list of entries with an index by name. Putting an entry whose name
// is present replaces that entry in its place.
class ZipArchive
{
public:
    std::size_t count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    ZipEntry &at(std::size_t index) { return m_entries.at(index); }
    const ZipEntry &at(std::size_t index) const { return m_entries.at(index); }
    // StateError "No element" on an empty archive.
    ZipEntry &first();
    ZipEntry &last();
    const ZipEntry &first() const;
    const ZipEntry &last() const;
    // The entry of that name, or nullptr.
    ZipEntry *find(const std::string &name);

    void put(ZipEntry entry);
    void setAt(std::ptrdiff_t index, ZipEntry entry);
    void removeAt(std::ptrdiff_t index);
    // Drops every entry's held bytes and empties the archive.
    void close();

    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    void rebuildNameIndex();

    std::vector<ZipEntry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

inline ZipEntry &firstArchiveEntry(ZipArchive &archive)
{
    return archive.first();
}
inline ZipEntry &lastArchiveEntry(ZipArchive &archive)
{
    return archive.last();
}
inline void putArchiveEntry(ZipArchive &archive, ZipEntry entry)
{
    archive.put(std::move(entry));
}

// Drops an entry's held content and releases its source.
void closeZipEntry(ZipEntry &entry);

} // namespace quorvel::archive
