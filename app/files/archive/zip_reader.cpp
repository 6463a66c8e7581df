/*
 * Parses a zip archive held in memory into a ZipArchive. read works on a copy of the input and
 * runs buildArchiveEntries, which finds the end record by searching backwards, reads the central
 * directory it points to, and then visits the local header of each directory record. Entry content
 * remains an undecoded view, except that short link targets are decoded on the spot. m_end carries
 * the end record's values and the directory records between these steps, so they must run in
 * order: end record, zip64 values, directory position, records, local headers.
 */
#include "app/files/archive/zip_reader.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_text.h"

#include <algorithm>
#include <ctime>

namespace quorvel::archive {
namespace {

constexpr std::uint32_t kLocalSig = 0x04034B50;
constexpr std::uint32_t kCentralSig = 0x02014B50;
constexpr std::uint32_t kEndSig = 0x06054B50;
constexpr std::uint32_t kZip64EndSig = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064B50;
constexpr std::uint32_t kDescriptorSig = 0x08074B50;

// Little-endian reads at an absolute offset, without touching a position; 0 when
// the bytes are not all there.
bool has(const ByteInput &in, std::int64_t at, std::int64_t n)
{
    // Compares with end - n instead of adding at + n, which could overflow for an offset taken
    // from a 64-bit field.
    return at >= 0 && n >= 0 && at <= in.end() - n;
}

std::uint32_t u16At(const ByteInput &in, std::int64_t at)
{
    if (!has(in, at, 2))
        return 0;
    const Byte *p = in.data() + at;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

std::uint32_t u32At(const ByteInput &in, std::int64_t at)
{
    if (!has(in, at, 4))
        return 0;
    const Byte *p = in.data() + at;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

bool signatureAt(const ByteInput &in, std::int64_t at, std::uint32_t sig)
{
    return has(in, at, 4) && u32At(in, at) == sig;
}

// Restores the input's position when the scope ends, also on an exception, so jumps to absolute
// offsets stay invisible to the caller.
struct PositionGuard
{
    ByteInput &input;
    std::int64_t saved;
    explicit PositionGuard(ByteInput &in) : input(in), saved(in.position()) {}
    ~PositionGuard() { input.setPosition(saved); }
};

// Walks the blocks of an extra field: 16-bit id, 16-bit size, data.
template <typename Visit>
void walkExtra(ByteSpan extra, Visit &&visit)
{
    std::size_t at = 0;
    // A block needs four header bytes, so one to three trailing bytes are ignored.
    while (extra.size() > at + 3) {
        const std::uint32_t id = extra[at] | (extra[at + 1] << 8);
        const std::size_t size = extra[at + 2] | (extra[at + 3] << 8);
        at += 4;
        // A block that claims more than is left is cut to the rest: with 6 bytes left and a size
        // of 20, the visitor gets 6 bytes and the claimed 20 as its third argument. Visitors must
        // therefore check the block's own length. Returning false ends the walk.
        const std::size_t available = std::min(size, extra.size() - at);
        if (!visit(id, extra.subspan(at, available), size))
            return;
        at += available;
    }
}

// Assembles a little-endian number of at most 8 bytes: 50 4B 03 04 gives 0x04034B50. It checks no
// bounds, so callers make sure that at + width lies within the span.
std::uint64_t le(ByteSpan bytes, std::size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint64_t(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

std::optional<std::string> readUnicodePathField(ByteSpan nameBytes, ByteSpan block)
{
    // Layout: one version byte, which must be 1, four bytes of CRC-32, then the path in UTF-8. A
    // block of exactly 5 bytes has an empty path and is turned down below.
    if (block.size() <= 4 || block[0] != 1)
        return std::nullopt;
    // The CRC is taken over the raw name in the header. If a tool renamed the entry without
    // updating this field, they differ and the plain name stands.
    if (static_cast<std::uint32_t>(le(block, 1, 4)) != updateCrc32(nameBytes))
        return std::nullopt;
    auto text = decodeUtf8Strict(block.subspan(5));
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

// Scores how well an offset fits a directory record: 0 for no local header, 1 for a header whose
// name differs or is cut off, 2 for a header with the same raw name. The name length sits at byte
// 26 and the name at byte 30. readDirectoryRecord compares two such scores.
int probeLocalHeader(const ByteInput &in, std::int64_t offset, ByteSpan nameBytes)
{
    if (offset < 0 || !has(in, offset, 30) || u32At(in, offset) != kLocalSig)
        return 0;
    if (u16At(in, offset + 26) != nameBytes.size())
        return 1;
    if (!has(in, offset + 30, static_cast<std::int64_t>(nameBytes.size())))
        return 1;
    return std::equal(nameBytes.begin(), nameBytes.end(), in.data() + offset + 30) ? 2 : 1;
}

bool hasZip64ExtraField(ByteSpan extra)
{
    bool found = false;
    walkExtra(extra, [&](std::uint32_t id, ByteSpan, std::size_t) {
        if (id == 1)
            found = true;
        return !found;
    });
    return found;
}

// The entry's local header and content.
void readLocalEntry(ZipReadEntry &r, const ZipDirectoryRecord &record, ByteInput &input)
{
    // Without a full 30-byte header and its signature, the directory's values describe the entry
    // and r.content stays unset. The entry is still listed, but decodeEntry yields empty bytes for
    // it.
    if (input.position() < 0 || input.length() < 30 || u32At(input, input.position()) != kLocalSig) {
        r.name = record.name;
        r.crc32 = record.crc32;
        r.compressedSize = record.compressedSize;
        r.uncompressedSize = record.uncompressedSize;
        r.dosTime = record.dosTime;
        r.dosDate = record.dosDate;
        return;
    }
    input.readUint32Le();
    input.readUint16Le(); // version needed
    r.flags = input.readUint16Le();
    const int method = static_cast<int>(input.readUint16Le());
    r.dosTime = input.readUint16Le();
    r.dosDate = input.readUint16Le();
    r.crc32 = input.readUint32Le();
    // The two local sizes are skipped: the directory's values are used, since a streamed entry may
    // hold zeros here.
    input.readUint32Le();
    input.readUint32Le();
    const std::int64_t n = input.readUint16Le();
    const std::int64_t x = input.readUint16Le();
    r.compression = compressionOfMethod(method).value_or(CompressionType::none);
    input.skipBytes(n);
    // The extra field must be read before the content, which begins right behind it.
    r.extra = input.readBytes(x).block();
    r.compressedSize = record.compressedSize;
    r.uncompressedSize = record.uncompressedSize;
    // Bit 0 marks encryption. The traditional cipher is assumed until an AES block in the extra
    // field says otherwise.
    r.encryption = (r.flags & 1) ? ZipEncryptionMode::zipCrypto : ZipEncryptionMode::none;
    // Reading the content also moves the input to the data descriptor, if there is one. A negative
    // size is taken as 0.
    r.content = input.readBytes(std::max<std::int64_t>(r.compressedSize, 0));

    if (r.encryption != ZipEncryptionMode::none && x > 2) {
        const ByteSpan extra = r.extra.span();
        std::size_t at = 0;
        while (extra.size() > at + 3) {
            const std::uint32_t id = extra[at] | (extra[at + 1] << 8);
            const std::size_t s = extra[at + 2] | (extra[at + 3] << 8);
            at += 4;
            // Unlike walkExtra, this loop drops a block that is cut short, so the fixed reads
            // below stay inside complete blocks.
            if (extra.size() - at < s)
                break;
            const ByteSpan block = extra.subspan(at, s);
            at += s;
            // The AES block needs 7 bytes: version at 0, two vendor bytes at 2, key strength at 4
            // and the real method at 5.
            if (id != 0x9901 || s <= 6)
                continue;
            AesEntryInfo info;
            info.vendorVersion = static_cast<int>(le(block, 0, 2));
            info.keyStrength = block[4];
            info.actualMethod = static_cast<int>(le(block, 5, 2));
            r.encryption = ZipEncryptionMode::aes;
            r.aes = info;
            // The header's own method field only marks the entry as AES, so the compression is
            // taken from the block.
            r.compression = compressionOfMethod(info.actualMethod).value_or(CompressionType::none);
        }
    }
    const int m = r.aes ? r.aes->actualMethod : method;
    // The number is noted instead of raising an error, so the archive can still be listed;
    // checkCompressionSupported raises it once the content is decoded.
    if (!compressionOfMethod(m))
        r.unsupportedMethod = m;

    // Bit 3 announces a data descriptor behind the content. Its shortest form is 12 bytes: CRC and
    // two 32-bit sizes, without a signature.
    if ((r.flags & 8) && input.length() > 11) {
        const std::uint32_t w = input.readUint32Le();
        const bool zip64 = hasZip64ExtraField(r.extra.span());
        bool isSigned = w == kDescriptorSig;
        // The descriptor's signature is optional, so a CRC that happens to equal the signature
        // value is ambiguous. If the two sizes right after the first word match the directory's,
        // that word was the CRC and no signature is present. The sizes are peeked at by absolute
        // offset, so the position stays put for the reads below.
        if (isSigned && w == record.crc32) {
            const std::int64_t width = zip64 ? 16 : 8;
            if (input.length() >= width) {
                const std::int64_t p = input.position();
                const std::int64_t c = zip64 ? static_cast<std::int64_t>(le(input.bytes(), p, 8)) : u32At(input, p);
                const std::int64_t u =
                    zip64 ? static_cast<std::int64_t>(le(input.bytes(), p + 8, 8)) : u32At(input, p + 4);
                if (c == r.compressedSize && u == r.uncompressedSize)
                    isSigned = false;
            }
        }
        r.crc32 = isSigned ? input.readUint32Le() : w;
        // A zip64 block in the local extra field makes both sizes 8 bytes wide instead of 4.
        const std::int64_t c = zip64 ? input.readUint64Le() : input.readUint32Le();
        const std::int64_t u = zip64 ? input.readUint64Le() : input.readUint32Le();
        // The directory's sizes win; the descriptor only fills in a size that is 0 there.
        if (record.compressedSize == 0)
            r.compressedSize = c;
        if (record.uncompressedSize == 0)
            r.uncompressedSize = u;
    }
}

} // namespace

ZipReader::ZipReader(ZipReadOptions options)
    : m_passwords(std::make_shared<const std::vector<ByteList>>(std::move(options.passwords)))
{}

// Returns the offset of the end record, or -1. It searches backwards and prefers a record whose
// comment ends exactly at the end of the data. Otherwise it falls back on the matching signature
// closest to the end, which covers data appended to the archive or a wrong comment length.
std::int64_t ZipReader::findEndOfCentralDirectory(const ByteInput &input)
{
    const std::int64_t n = input.end();
    if (n < 22)
        return -1;
    // The first offset tried is end - 4 = n - 22, the last place where the 22-byte record fits.
    std::int64_t end = n - 18;
    std::int64_t size = 1024;
    std::int64_t remembered = -1;
    for (;;) {
        const std::int64_t start = std::max<std::int64_t>(end - size, 0);
        for (std::int64_t p = end - 4; p >= start; --p) {
            if (!signatureAt(input, p, kEndSig))
                continue;
            const std::int64_t comment = u16At(input, p + 20);
            if (p + 22 + comment == n)
                return p;
            if (remembered < 0)
                remembered = p;
        }
        // 65557 is 22 plus the longest comment, 65535. Once the search has passed that distance,
        // no further record can end at the end of the data, so a remembered candidate is taken.
        // Without one the search goes on in larger steps.
        if (start <= n - 65557) {
            if (remembered >= 0)
                return remembered;
            size = std::min<std::int64_t>(size * 2, 65536);
        }
        if (start == 0)
            return remembered;
        // The next round starts at end - 4 = start - 1, directly below the last offset tried. For
        // n = 5000 the first round covers 4978 down to 3958 and the second begins at 3957.
        end = start + 3;
    }
}

void ZipReader::readZip64EndRecord(ByteInput &input, std::int64_t e)
{
    // The zip64 locator is 20 bytes long and stands directly before the end record. Without it the
    // 32-bit values stay as they are.
    if (e - 20 < 0 || !signatureAt(input, e - 20, kZip64LocatorSig))
        return;
    std::int64_t f = static_cast<std::int64_t>(le(input.bytes(), static_cast<std::size_t>(e - 20 + 8), 8));
    if (f >= 0) {
        // A 56-byte zip64 end record followed by the 20-byte locator puts it at e - 76. That place
        // is tried when the recorded offset is lower and leads to no record, as happens when data
        // was put in front of the archive.
        const std::int64_t expected = e - 76;
        if (f < expected && !signatureAt(input, f, kZip64EndSig) && signatureAt(input, expected, kZip64EndSig))
            f = expected;
    }
    if (!signatureAt(input, f, kZip64EndSig))
        throw CodecException("Invalid zip64 end of central directory offset");
    if (has(input, f + 4, 52)) {
        // Skips to byte 32 of the record: signature, record size, two versions, two disk numbers
        // and the entry count of this disk. The total count, directory size and directory offset
        // follow, 8 bytes each.
        const std::int64_t at = f + 4 + 8 + 2 + 2 + 4 + 4 + 8;
        m_end.entryCount = static_cast<std::int64_t>(le(input.bytes(), static_cast<std::size_t>(at), 8));
        m_end.directorySize = static_cast<std::int64_t>(le(input.bytes(), static_cast<std::size_t>(at + 8), 8));
        m_end.directoryOffset = static_cast<std::int64_t>(le(input.bytes(), static_cast<std::size_t>(at + 16), 8));
    }
}

// Computes where the directory should start if it ends right before the end record, or before the
// zip64 end record when a locator is present. With e = 1000 and a size of 200 that is 800. Returns
// -1 when this equals the recorded offset, so nothing needs correcting, or when no directory
// signature is there.
std::int64_t ZipReader::locateCentralDirectory(ByteInput &input, std::int64_t e)
{
    std::int64_t d = e;
    if (e - 20 >= 0 && signatureAt(input, e - 20, kZip64LocatorSig))
        d = e - 76;
    d -= m_end.directorySize;
    if (d < 0 || d == m_end.directoryOffset)
        return -1;
    return signatureAt(input, d, kCentralSig) ? d : -1;
}

void ZipReader::readCentralDirectory(ByteInput &input)
{
    const std::int64_t e = findEndOfCentralDirectory(input);
    if (e < 0 || !signatureAt(input, e, kEndSig))
        return;
    m_end.endRecordOffset = e;
    m_end.entryCount = u16At(input, e + 10);
    m_end.directorySize = u32At(input, e + 12);
    m_end.directoryOffset = u32At(input, e + 16);
    // This has to come before locateCentralDirectory, which calculates with the directory size
    // that may be replaced here.
    readZip64EndRecord(input, e);

    const std::int64_t c = locateCentralDirectory(input, e);
    const std::int64_t d = m_end.directoryOffset;
    std::int64_t shift = 0;
    // The directory lies further back than recorded, so bytes were put in front of the archive.
    // With a recorded offset of 750 and a directory found at 800, the shift is 50, and
    // readDirectoryRecord tries it on the local header offsets too. When c is -1, a non-negative d
    // keeps its recorded value.
    if (!(d >= c || signatureAt(input, d, kCentralSig))) {
        m_end.directoryOffset = c;
        shift = c - d;
    } else if (c >= 0 && !signatureAt(input, d, kCentralSig)) {
        // The recorded offset leads nowhere (streamed zip64 archives record
        // 0xFFFFFFFF with no zip64 end record): the directory found right before
        // the end record is the one, and the local header offsets stand.
        m_end.directoryOffset = c;
    }
    // The directory has to start inside the data and not behind the end record; otherwise no
    // entries are read.
    if (m_end.directoryOffset < 0 || m_end.directorySize < 0 || e < m_end.directoryOffset)
        return;

    ByteInput slice = input.slice(m_end.directoryOffset, m_end.directorySize);
    while (slice.position() < slice.end()) {
        // The directory's size and the record signatures end the loop; the entry count in m_end is
        // not consulted.
        if (slice.length() < 46 || u32At(slice, slice.position()) != kCentralSig)
            break;
        ZipDirectoryRecord record;
        readDirectoryRecord(record, slice, input, shift);
        m_end.records.push_back(std::move(record));
    }
}

void ZipReader::readDirectoryRecord(ZipDirectoryRecord &record, ByteInput &slice, ByteInput &input, std::int64_t shift)
{
    slice.readUint32Le();
    record.versionMadeBy = slice.readUint16Le();
    slice.readUint16Le();
    record.flags = slice.readUint16Le();
    slice.readUint16Le();
    record.dosTime = slice.readUint16Le();
    record.dosDate = slice.readUint16Le();
    record.crc32 = slice.readUint32Le();
    record.compressedSize = slice.readUint32Le();
    record.uncompressedSize = slice.readUint32Le();
    const std::int64_t n = slice.readUint16Le();
    const std::int64_t x = slice.readUint16Le();
    const std::int64_t c = slice.readUint16Le();
    record.diskNumberStart = slice.readUint16Le();
    slice.readUint16Le();
    record.externalAttributes = slice.readUint32Le();
    record.localHeaderOffset = slice.readUint32Le();
    record.nameBytes = slice.readBytes(n).block();
    record.name = decodeEntryName(record.nameBytes.span());
    const ByteInput extra = slice.readBytes(x);
    slice.readBytes(c);
    // An absent extra field stays unset, which later sends the timestamp search straight to the
    // local header.
    if (x > 0)
        record.extra = extra.block();

    if (extra.end() > 3) {
        walkExtra(extra.bytes(), [&](std::uint32_t id, ByteSpan block, std::size_t) {
            // A zip64 block holds only the values whose 32-bit fields are all ones, in the fixed
            // order uncompressed size, compressed size, header offset, disk number. If only the
            // offset is 0xFFFFFFFF, it stands at byte 0 of the block. The order of these tests
            // must therefore stay as it is, with at and s moving on only for values actually
            // present.
            if (id == 1) {
                std::size_t s = block.size();
                std::size_t at = 0;
                if (s > 7 && record.uncompressedSize == 0xFFFFFFFF) {
                    record.uncompressedSize = static_cast<std::int64_t>(le(block, at, 8));
                    at += 8;
                    s -= 8;
                }
                if (s > 7 && record.compressedSize == 0xFFFFFFFF) {
                    record.compressedSize = static_cast<std::int64_t>(le(block, at, 8));
                    at += 8;
                    s -= 8;
                }
                if (s > 7 && record.localHeaderOffset == 0xFFFFFFFF) {
                    record.localHeaderOffset = static_cast<std::int64_t>(le(block, at, 8));
                    at += 8;
                    s -= 8;
                }
                if (s > 3 && record.diskNumberStart == 0xFFFF)
                    record.diskNumberStart = static_cast<std::uint32_t>(le(block, at, 4));
            } else if (id == 0x7075) {
                if (auto path = readUnicodePathField(record.nameBytes.span(), block))
                    record.unicodePath = path;
            }
            return true;
        });
    }
    if (shift != 0) {
        // Some archives have offsets that already account for the bytes in front, so the shift is
        // tested per entry. With a shift of 50 and a recorded offset of 0, a matching header at 50
        // scores 2 against 0 for none at offset 0, and 50 is taken. A tie also goes to the shifted
        // offset.
        const std::int64_t shifted = shift + record.localHeaderOffset;
        if (probeLocalHeader(input, shifted, record.nameBytes.span()) >=
            probeLocalHeader(input, record.localHeaderOffset, record.nameBytes.span()))
            record.localHeaderOffset = shifted;
    }
    // Replaced last, because the CRC test and the header probe work with the raw name bytes.
    if (record.unicodePath)
        record.name = *record.unicodePath;
}

void ZipReader::loadLocalEntry(ZipDirectoryRecord &record, ByteInput &input)
{
    PositionGuard keep(input);
    input.setPosition(record.localHeaderOffset);
    auto r = std::make_shared<ZipReadEntry>();
    r->name = record.name;
    r->directoryCrc32 = record.crc32;
    r->versionMadeBy = record.versionMadeBy;
    r->passwords = m_passwords;
    record.readEntry = r;
    readLocalEntry(*r, record, input);
    // Set again so that the entry has the directory's name whichever way readLocalEntry returned.
    r->name = record.name;
}

void ZipReader::buildArchiveEntries(ByteInput &input, ZipArchive &archive)
{
    // Starts from a fresh record so that a reader used twice does not carry over entries from the
    // first archive.
    m_end = ZipEndRecord();
    {
        PositionGuard keep(input);
        readCentralDirectory(input);
    }
    for (ZipDirectoryRecord &record : m_end.records) {
        loadLocalEntry(record, input);
        const std::shared_ptr<ZipReadEntry> r = record.readEntry;
        const std::uint32_t x = record.externalAttributes;
        const std::uint32_t host = record.versionMadeBy >> 8;
        // Three signs of a directory: a trailing slash or backslash in the name, the DOS directory
        // attribute 0x10 when the host byte is 0, or a Unix mode (host 3) whose type bits are 4.
        // For example, external attributes 0x41ED0000 have 4 in the top four bits.
        const bool isDirectory = (!record.name.empty() && (record.name.back() == '/' || record.name.back() == '\\')) ||
            (record.versionMadeBy < 256 && (x & 0x10)) || (host == 3 && (x >> 28) == 4);
        ZipEntry entry;
        entry.name = record.name;
        if (isDirectory) {
            entry.mode = ZipEntry::directoryMode;
            entry.isFile = false;
            entry.size = 0;
        } else {
            entry.mode = ZipEntry::fileMode;
            entry.size = r->uncompressedSize;
            // Directories get no source, so a content request on them yields none.
            entry.source = r;
        }
        entry.compression = r->compression;
        // The upper half holds the Unix mode including the file type: 0x81A40000 gives 0x81A4, a
        // regular file with mode 0644. isUnixLink below needs those type bits, so this has to come
        // first.
        if (x > 0xFFFF)
            entry.mode = static_cast<int>(x >> 16);
        // A link's target is a path; a declared size beyond any path is not
        // decoded while the archive is read.
        if (isUnixLink(record.versionMadeBy, entry.mode) && r->uncompressedSize >= 0 &&
            r->uncompressedSize <= kLongestLinkTarget) {
            // A separate entry takes the decoded bytes, so the archive's own entry does not hold
            // them as content.
            ZipEntry probe;
            probe.name = entry.name;
            probe.source = r;
            probe.size = r->uncompressedSize;
            if (auto content = entryContentInput(probe, ContentCheck::lenient)) {
                const ByteBlock target = content->restAsBytes();
                auto text = decodeUtf8Strict(target.span());
                entry.linkTarget = text ? *text : decodeLatin1(target.span());
            }
        }
        // For AE-2 the CRC field says nothing about the content, so no value is offered.
        if (!(r->aes && r->aes->vendorVersion == 2))
            entry.crc32 = r->crc32;
        std::optional<std::int64_t> stamp;
        if (record.extra)
            stamp = readExtendedTimestamp(record.extra->span());
        if (!stamp)
            stamp = readExtendedTimestamp(r->extra.span());
        // The extended timestamp, from the directory first and then from the local header, is in
        // UTC seconds and is preferred over the DOS time, which has no zone and a step of two
        // seconds.
        entry.modificationTime = stamp ? *stamp : dosDateTimeToEpoch(r->dosDate, r->dosTime);
        // put replaces an entry of the same name, so the last of several duplicates remains, at
        // the first one's position.
        archive.put(std::move(entry));
    }
}

ZipArchive ZipReader::read(const ByteInput &source)
{
    ByteInput input = source;
    // Declared outside the guarded function, so entries added before a failure that the guard
    // absorbs are still returned.
    ZipArchive archive;
    guardedDecode("zip", false, [&] {
        buildArchiveEntries(input, archive);
        return true;
    });
    // Bytes without an end record are no archive at all (or one cut short):
    // that is an error, not an empty archive.
    if (m_end.endRecordOffset < 0)
        throw CodecException("not a zip archive");
    return archive;
}

ZipArchive readZipArchive(const ByteInput &input, ZipReadOptions options)
{
    ZipReader reader(std::move(options));
    return reader.read(input);
}

ZipArchive readZipArchive(ByteSpan bytes, ZipReadOptions options)
{
    return readZipArchive(ByteInput(bytes), std::move(options));
}

std::optional<std::int64_t> readExtendedTimestamp(ByteSpan extra)
{
    std::size_t at = 0;
    while (extra.size() >= at + 4) {
        const std::uint32_t id = extra[at] | (extra[at + 1] << 8);
        const std::size_t size = extra[at + 2] | (extra[at + 3] << 8);
        // The block needs a flag byte and a 4-byte time, so at least 5 bytes of data behind its
        // 4-byte header.
        if (id == 0x5455 && size > 4 && extra.size() >= at + 9) {
            // Bit 0 says that a modification time is present; without it the search ends here. The
            // value is widened as unsigned, so 0x80000000 gives 2147483648 and not a negative
            // time.
            if (extra[at + 4] & 1)
                return static_cast<std::int64_t>(static_cast<std::uint32_t>(le(extra, at + 5, 4)));
            return std::nullopt;
        }
        at += 4 + size;
    }
    return std::nullopt;
}

bool isUnixLink(std::uint32_t versionMadeBy, int mode)
{
    // Host 3 is Unix, and 0xA000 is the symbolic link type in the mode's upper bits. Modes from
    // other hosts are not interpreted.
    return (versionMadeBy >> 8) == 3 && (mode & 0xF000) == 0xA000;
}

// Unpacks the DOS bit fields: date 0x5821 is year 44 after 1980, month 1, day 1, so 1 January
// 2024, and time 0x6000 is 12:00:00. The fields are read as local time, so the result depends on
// the machine's time zone.
std::int64_t dosDateTimeToEpoch(std::uint32_t date, std::uint32_t time)
{
    std::tm tm{};
    // Seconds are stored halved, so odd seconds cannot occur.
    tm.tm_sec = static_cast<int>(2 * (time & 0x1F));
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_year = static_cast<int>(((date >> 9) & 0x7F) + 1980) - 1900;
    // A negative value lets mktime work out whether daylight saving time applied on that date.
    // mktime also normalises fields out of range, so a date of 0 becomes 30 November 1979 instead
    // of an error.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

} // namespace quorvel::archive
