#pragma once

#include "app/files/io/byte_types.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::archive {

// A file of a module version's archive: its path below the top folder, its size,
// and its text when it is valid UTF-8 without zero bytes.
struct ArchiveFileInfo
{
    std::string path;
    std::int64_t size = 0;
    std::optional<std::string> text;

    bool operator==(const ArchiveFileInfo &) const = default;
};

// The module catalog's error: its message is shown to the user.
class CatalogError : public std::runtime_error
{
public:
    explicit CatalogError(const std::string &message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The user-facing messages of the unpacking ("catalog.errors.*"); English unless
// the caller hands in the active language's texts.
struct ModuleArchiveTexts
{
    std::function<std::string(const std::string &error)> archive;
    std::function<std::string()> emptyArchive;
    std::function<std::string(const std::string &name)> link;
    std::function<std::string(const std::string &path)> outside;
    std::function<std::string(const std::string &name)> zeroInName;
    std::function<std::string(const std::string &path)> duplicate;
    std::function<std::string(const std::string &first, const std::string &second)> overlap;
    std::function<std::string(std::int64_t limit)> tooLarge;

    static ModuleArchiveTexts english();
};

using ModuleArchiveFile = std::pair<ByteBlock, ArchiveFileInfo>;

// The most that the files of one module may unpack to together. Module sources
// are scripts and small data; the cap keeps a small hostile zip from filling
// memory and disk.
inline constexpr std::int64_t kModuleUnpackedSizeLimit = std::int64_t(64) << 20;

// Unpacks the zip of one module version (all files below one top folder) into
// its files, sorted by path. Refuses, with a CatalogError, an archive that does
// not read, one without entries, one holding a link, one with a path that leads
// out of the module's folder or a zero byte in a name, one in which two entries
// name the same file, one whose entries share stored bytes, and one whose files
// add up to more than kModuleUnpackedSizeLimit (judged on the declared sizes,
// before anything is decoded); nothing is returned then. An encrypted
// entry (ZipPasswordException) or a content larger than declared
// (OutputLimitException) pass out unchanged. The bytes must outlive the result.
std::vector<ModuleArchiveFile> unpackModuleArchive(ByteSpan bytes,
                                                   const ModuleArchiveTexts &texts = ModuleArchiveTexts::english());

// Whether a path below the module's folder would leave it: a root (leading
// separator, drive or network prefix) or a ".." part, by Windows rules.
bool leadsOutOfFolder(const std::string &path);
// The file a path below the module's folder names once the Windows rules are
// applied: "\\" as "/", empty and "." parts dropped, trailing dots and spaces of
// a part dropped, letters folded to lower case. Two paths with one key are one file.
std::string moduleFileKey(const std::string &path);
// None for bytes with a zero byte or that are not valid UTF-8.
std::optional<std::string> textOfFile(ByteSpan bytes);
// The file records of (bytes, path) pairs: the path below the first "/", empty
// paths and folders left out, sorted by path.
std::vector<ArchiveFileInfo> moduleArchiveFiles(const std::vector<std::pair<ByteBlock, std::string>> &pairs);

} // namespace quorvel::archive
