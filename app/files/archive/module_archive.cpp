#include "app/files/archive/module_archive.h"

#include "app/files/io/codec_exception.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/files/archive/zip_text.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorvel::archive {
namespace {

std::string innerPathOf(const std::string &path)
{
    const auto slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A name as the user reads it: a zero byte shown as "\0".
std::string printableName(const std::string &name)
{
    std::string shown;
    for (char c : name)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

std::string megabytes(std::int64_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

// Where an entry's stored bytes lie in the archive, for the overlap check.
struct StoredRange
{
    std::int64_t begin = 0;
    std::int64_t end = 0;
    const ZipEntry *entry = nullptr;
};

std::vector<StoredRange> storedRanges(const ZipArchive &archive, ByteSpan bytes)
{
    std::vector<StoredRange> ranges;
    for (const ZipEntry &entry : archive) {
        const auto *source = entry.readSource();
        if (source == nullptr || !(*source)->content)
            continue;
        const ByteInput &content = *(*source)->content;
        if (content.end() <= 0)
            continue;
        const std::int64_t begin = content.data() - bytes.data();
        ranges.push_back({begin, begin + content.end(), &entry});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const StoredRange &a, const StoredRange &b) { return a.begin < b.begin; });
    return ranges;
}

} // namespace

ModuleArchiveTexts ModuleArchiveTexts::english()
{
    ModuleArchiveTexts texts;
    texts.archive = [](const std::string &error) { return "The archive of the version does not read: " + error; };
    texts.emptyArchive = [] { return std::string("The archive of the version is empty or broken."); };
    texts.link = [](const std::string &name) {
        return "The version holds a link to another file (" + name + "): such a module is not installed from GitHub.";
    };
    texts.outside = [](const std::string &path) {
        return "A file of the version leads out of the folder of the module: " + path;
    };
    texts.zeroInName = [](const std::string &name) {
        return "A name in the archive of the version holds a zero byte: " + name;
    };
    texts.duplicate = [](const std::string &path) {
        return "Two entries of the archive of the version name the same file: " + path;
    };
    texts.overlap = [](const std::string &first, const std::string &second) {
        return "Two entries of the archive of the version share their stored bytes: " + first + " and " + second;
    };
    texts.tooLarge = [](std::int64_t limit) {
        return "The files of the version unpack to more than " + megabytes(limit) + ", the most a module may hold.";
    };
    return texts;
}

bool leadsOutOfFolder(const std::string &rawPath)
{
    std::string path = rawPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() == '/')
        return true; // a root, also the network form //server/share
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':')
        return true; // a drive, with or without a separator after it
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        // Windows drops trailing dots and spaces of a name, so "..", ".. " and
        // "..." all name the parent.
        if (part.size() >= 2 && part.find_first_not_of(". ") == std::string::npos &&
            part.find("..") != std::string::npos)
            return true;
        // A colon names an alternate stream or a device on Windows.
        if (part.find(':') != std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

std::string moduleFileKey(const std::string &path)
{
    std::string key;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // Windows drops trailing dots and spaces of a name and ignores case.
        while (!part.empty() && (part.back() == '.' || part.back() == ' '))
            part.pop_back();
        std::transform(part.begin(), part.end(), part.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        if (!part.empty()) {
            if (!key.empty())
                key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key;
}

std::optional<std::string> textOfFile(ByteSpan bytes)
{
    if (std::find(bytes.begin(), bytes.end(), Byte(0)) != bytes.end())
        return std::nullopt;
    return decodeUtf8Strict(bytes);
}

std::vector<ArchiveFileInfo> moduleArchiveFiles(const std::vector<std::pair<ByteBlock, std::string>> &pairs)
{
    std::vector<ArchiveFileInfo> files;
    for (const auto &[bytes, path] : pairs) {
        const std::string inner = innerPathOf(path);
        if (inner.empty() || inner.back() == '/')
            continue;
        files.push_back({inner, bytes.size(), textOfFile(bytes.span())});
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const ArchiveFileInfo &a, const ArchiveFileInfo &b) { return a.path < b.path; });
    return files;
}

std::vector<ModuleArchiveFile> unpackModuleArchive(ByteSpan bytes, const ModuleArchiveTexts &texts)
{
    ZipReader reader;
    ZipArchive archive;
    try {
        archive = reader.read(ByteInput(bytes));
    } catch (const std::exception &error) {
        throw CatalogError(texts.archive(error.what()));
    }
    if (archive.isEmpty())
        throw CatalogError(texts.emptyArchive());

    // Every check that needs no decoding runs first, so a refused archive
    // costs no unpacking.
    std::map<std::string, int> recordsByName;
    for (const ZipDirectoryRecord &record : reader.endRecord().records)
        ++recordsByName[record.name];
    std::set<std::string> keys;
    std::int64_t declaredTotal = 0;
    for (const ZipEntry &entry : archive) {
        if (entry.name.find('\0') != std::string::npos)
            throw CatalogError(texts.zeroInName(printableName(entry.name)));
        // A link whose target was not read (too long to be a path) is still a link.
        const auto *source = entry.readSource();
        if (entry.isLink() || (source != nullptr && isUnixLink((*source)->versionMadeBy, entry.mode)))
            throw CatalogError(texts.link(entry.name));
        if (!entry.isFile)
            continue;
        std::string path = entry.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        const std::string inner = innerPathOf(path);
        if (leadsOutOfFolder(inner))
            throw CatalogError(texts.outside(inner));
        // The top folder is dropped when unpacking, but a name that starts at a root or a
        // drive ("/abs/x", "C:/x") is no name below a folder at all.
        if (leadsOutOfFolder(path))
            throw CatalogError(texts.outside(path));
        const std::string key = moduleFileKey(inner);
        if (recordsByName[entry.name] > 1 || (!key.empty() && !keys.insert(key).second))
            throw CatalogError(texts.duplicate(inner));
        // A size of 2^63 or more reads as negative: past any cap.
        if (entry.size < 0 || entry.size > kModuleUnpackedSizeLimit - declaredTotal)
            throw CatalogError(texts.tooLarge(kModuleUnpackedSizeLimit));
        declaredTotal += entry.size;
    }
    // Entries whose stored bytes overlap unpack one piece of data many times.
    const std::vector<StoredRange> ranges = storedRanges(archive, bytes);
    const StoredRange *reaching = nullptr;
    for (const StoredRange &range : ranges) {
        if (reaching != nullptr && range.begin < reaching->end)
            throw CatalogError(texts.overlap(reaching->entry->name, range.entry->name));
        if (reaching == nullptr || range.end > reaching->end)
            reaching = &range;
    }

    std::vector<std::pair<ByteBlock, std::string>> collected;
    for (ZipEntry &entry : archive) {
        if (!entry.isFile)
            continue;
        std::string path = entry.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        std::optional<ByteBlock> content;
        try {
            content = entryContentBytes(entry);
        } catch (const ZipPasswordException &) {
            throw;
        } catch (const OutputLimitException &) {
            throw;
        } catch (const ZipMacException &) {
            throw;
        } catch (const CodecException &error) {
            // A damaged file is not installed as an empty one.
            throw CatalogError(texts.archive(error.what()));
        }
        collected.emplace_back(content ? *content : ByteBlock::owned({}), path);
    }

    std::map<std::string, ByteBlock> byPath;
    for (const auto &[content, path] : collected)
        byPath[innerPathOf(path)] = content;
    std::vector<ModuleArchiveFile> result;
    for (ArchiveFileInfo &info : moduleArchiveFiles(collected)) {
        const auto it = byPath.find(info.path);
        if (it == byPath.end())
            continue;
        result.emplace_back(it->second, std::move(info));
    }
    return result;
}

} // namespace quorvel::archive
