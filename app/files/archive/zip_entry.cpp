/*
 * Translates between zip method numbers and compression types, and keeps an archive's entries in a
 * vector next to a hash index from name to vector position. The index is keyed on the name an
 * entry had when it was stored, so a name changed later through a returned reference no longer
 * matches it. put and setAt update vector and index together, while removeAt rebuilds the index.
 * close releases the bytes behind the entries before it empties both.
 */
#include "app/files/archive/zip_entry.h"

namespace quorvel::archive {

int zipMethodNumber(CompressionType type)
{
    switch (type) {
    case CompressionType::none:
        return 0;
    case CompressionType::deflate:
        return 8;
    case CompressionType::bzip2:
        return 12;
    case CompressionType::lzma:
        return 14;
    case CompressionType::zstd:
        return 93;
    case CompressionType::xz:
        return 95;
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return 0;
}

std::optional<CompressionType> compressionOfMethod(int method)
{
    switch (method) {
    case 0:
        return CompressionType::none;
    case 8:
        return CompressionType::deflate;
    case 12:
        return CompressionType::bzip2;
    case 14:
        return CompressionType::lzma;
    case 93:
        return CompressionType::zstd;
    case 95:
        return CompressionType::xz;
    default:
        return std::nullopt;
    }
}

std::int64_t ZipReadEntry::length() const
{
    if (!content)
        return 0;
    // A position past the end counts as nothing left, not as a negative length.
    return std::max<std::int64_t>(content->end() - content->position(), 0);
}

ZipEntry ZipEntry::fromBytes(std::string name, ByteBlock bytes, CompressionType compression)
{
    ZipEntry entry;
    entry.name = std::move(name);
    entry.size = bytes.size();
    // Source and content start from the same block, so a content request finds held bytes at once
    // and decodes nothing.
    entry.source = HeldBytes{bytes};
    entry.content = HeldBytes{bytes};
    entry.compression = compression;
    return entry;
}

ZipEntry ZipEntry::directory(std::string name)
{
    ZipEntry entry;
    entry.name = std::move(name);
    entry.mode = directoryMode;
    entry.isFile = false;
    return entry;
}

// ---- ZipArchive

ZipEntry &ZipArchive::first()
{
    if (m_entries.empty())
        throw StateError("No element");
    return m_entries.front();
}

ZipEntry &ZipArchive::last()
{
    if (m_entries.empty())
        throw StateError("No element");
    return m_entries.back();
}

const ZipEntry &ZipArchive::first() const
{
    return const_cast<ZipArchive *>(this)->first();
}

const ZipEntry &ZipArchive::last() const
{
    return const_cast<ZipArchive *>(this)->last();
}

ZipEntry *ZipArchive::find(const std::string &name)
{
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

void ZipArchive::put(ZipEntry entry)
{
    const auto it = m_index.find(entry.name);
    if (it != m_index.end()) {
        // Replacing in place keeps the entry's position, so the index needs no change.
        m_entries[it->second] = std::move(entry);
        return;
    }
    // The size before push_back is the position the new entry will get. The name has to be read
    // here, before the entry is moved from. Growing the vector can invalidate pointers that find
    // returned earlier.
    m_index.emplace(entry.name, m_entries.size());
    m_entries.push_back(std::move(entry));
}

void ZipArchive::setAt(std::ptrdiff_t index, ZipEntry entry)
{
    // An index outside the list is ignored; an index equal to the count does not append.
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return;
    // The old name goes first: when old and new names are equal, erasing second would drop the
    // mapping just written.
    m_index.erase(m_entries[static_cast<std::size_t>(index)].name);
    m_index[entry.name] = static_cast<std::size_t>(index);
    m_entries[static_cast<std::size_t>(index)] = std::move(entry);
}

void ZipArchive::removeAt(std::ptrdiff_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + index);
    // Entries behind the removed one move down by one: removing index 1 of a, b, c takes c from 2
    // to 1.
    rebuildNameIndex();
}

void ZipArchive::rebuildNameIndex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index[m_entries[i].name] = i;
}

void ZipArchive::close()
{
    for (ZipEntry &entry : m_entries)
        closeZipEntry(entry);
    m_entries.clear();
    m_index.clear();
}

void closeZipEntry(ZipEntry &entry)
{
    if (entry.content)
        entry.content->bytes.reset();
    if (!std::holds_alternative<std::monostate>(entry.source)) {
        // The ZipReadEntry is shared, so dropping its content here affects each holder of the same
        // pointer; decodeEntry then yields empty bytes for it.
        if (auto *read = std::get_if<std::shared_ptr<ZipReadEntry>>(&entry.source); read && *read)
            (*read)->content.reset();
        if (auto *held = std::get_if<HeldBytes>(&entry.source))
            held->bytes.reset();
        entry.content.reset();
    }
}

} // namespace quorvel::archive
