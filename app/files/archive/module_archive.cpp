#include "app/files/archive/module_archive.h"

#include "app/files/io/codec_exception.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/files/archive/zip_text.h"

#include <algorithm>
#include <map>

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
    ZipArchive archive;
    try {
        archive = readZipArchive(bytes);
    } catch (const std::exception &error) {
        throw CatalogError(texts.archive(error.what()));
    }
    if (archive.isEmpty())
        throw CatalogError(texts.emptyArchive());

    std::vector<std::pair<ByteBlock, std::string>> collected;
    for (ZipEntry &entry : archive) {
        if (entry.isLink())
            throw CatalogError(texts.link(entry.name));
        if (!entry.isFile)
            continue;
        std::string path = entry.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        const std::string inner = innerPathOf(path);
        if (leadsOutOfFolder(inner))
            throw CatalogError(texts.outside(inner));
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
