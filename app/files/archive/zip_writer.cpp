/*
 * Builds a zip archive by appending to one output: a local header and data per entry, then the
 * central directory and its end records. addEntry fills a record through chooseData, which has the
 * data copied, compressed in memory or compressed while it is written, and then writes the header.
 * Large or streamed data comes back as an EntryDataWriter; it appends at the output's current end,
 * so it must run before the next entry or finish. The records are shared state: run stores the
 * streamed CRC and sizes in them, and finish writes the central directory from them.
 */
#include "app/files/archive/zip_writer.h"

#include "app/files/io/buffered_byte_sink.h"
#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/deflate_codec.h"
#include "app/files/archive/entry_encoders.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_text.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace quorvel::archive {
namespace {

// The largest value a 32-bit size or offset field can hold; anything above it moves to zip64
// fields.
constexpr std::int64_t k32 = 0xFFFFFFFFll;
// Serves twice: data longer than this is left to an EntryDataWriter, and checksums advance in
// slices of this length.
constexpr std::int64_t kCopyLater = 1048576;

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ByteOutput compressionOutputFor(std::int64_t length)
{
    if (length >= 0 && length <= 32767)
        return ByteOutput(length + 64);
    return ByteOutput();
}

// The stored bytes of a read entry (after decryption), under the lenient guard.
ByteInput storedBytesOf(ZipReadEntry &r)
{
    ByteInput stored = decompressZipInput(r, false);
    stored.rewind();
    return stored.slice(0);
}

// A released held source and a null read entry both count as empty.
bool sourceIsEmpty(const ZipEntry &entry)
{
    if (std::holds_alternative<std::monostate>(entry.source))
        return true;
    if (auto *held = std::get_if<HeldBytes>(&entry.source))
        return !held->bytes || held->bytes->empty();
    const auto &r = *std::get_if<std::shared_ptr<ZipReadEntry>>(&entry.source);
    return !r || r->length() == 0;
}

// An upper estimate of the compressed size, since incompressible data grows a little. For deflate,
// 4294000000 bytes give 4295310563, which is above k32 although the input itself is below it.
std::int64_t worstCase(CompressionType type, std::int64_t n)
{
    if (type == CompressionType::deflate)
        return n + n / 4096 + n / 16384 + n / 33554432 + 13;
    return n + n / 64 + 4096;
}

// The input is taken by value, so rewinding it does not move the caller's position. The running
// CRC is passed from slice to slice, which gives the same result as one pass; empty input gives 0.
std::uint32_t crcInSlices(ByteInput input)
{
    input.rewind();
    std::uint32_t crc = 0;
    const ByteSpan all = input.bytes();
    for (std::size_t at = 0; at < all.size(); at += static_cast<std::size_t>(kCopyLater))
        crc = updateCrc32(all.subspan(at, std::min<std::size_t>(static_cast<std::size_t>(kCopyLater), all.size() - at)),
                          crc);
    return crc;
}

} // namespace

int WrittenZipEntry::methodNumber() const
{
    // A kept method comes first because such a record carries CompressionType::none, whose number
    // would mislabel the copied bytes.
    return keptMethod ? *keptMethod : zipMethodNumber(compression);
}

// Packs local time into the two 16-bit DOS fields, with seconds in steps of two. 13:45:31 gives 13
// * 2048 + 45 * 32 + 15 = 28079, and 5 March 2024 gives 44 * 512 + 3 * 32 + 5 = 22629.
std::pair<std::uint32_t, std::uint32_t> dosTimeAndDate(std::int64_t seconds)
{
    if (seconds > 8640000000000ll || seconds < -8640000000000ll)
        throw std::out_of_range("modification time out of range: " + std::to_string(seconds));
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    int month = tm.tm_mon + 1, day = tm.tm_mday, hour = tm.tm_hour, minute = tm.tm_min, second = tm.tm_sec;
    // The year has seven bits counted from 1980, so the range ends at 2107. Times outside it are
    // moved to the nearest end instead of wrapping into another year.
    if (year < 1980) {
        year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    } else if (year > 2107) {
        year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
    }
    const auto time = static_cast<std::uint32_t>(hour * 2048 + minute * 32 + second / 2);
    const auto date = static_cast<std::uint32_t>((year - 1980) * 512 + month * 32 + day);
    return {time, date};
}

std::uint32_t crc32OfEntryContent(ZipEntry &entry)
{
    if (std::holds_alternative<std::monostate>(entry.source))
        return 0;
    if (auto *held = std::get_if<HeldBytes>(&entry.source))
        return held->bytes ? crcInSlices(ByteInput(*held->bytes)) : 0;
    ZipReadEntry &r = **std::get_if<std::shared_ptr<ZipReadEntry>>(&entry.source);
    // Without a decoder or compression the stored bytes are already the content, so they are
    // summed directly.
    if (r.compression == CompressionType::none || !r.content)
        return crcInSlices(storedBytesOf(r));
    Crc32Sink crc;
    BufferedByteSink sink(crc);
    guardedDecode("zip", false, [&] {
        decodeEntryChecked(r, sink);
        return true;
    });
    // Bytes still waiting in the buffer would be missing from the checksum, so the flush comes
    // before the value is read.
    sink.flushPendingOutput();
    return crc.value();
}

// Lets go of the entry's bytes to free memory. A held source reads as empty afterwards, so this
// belongs after the data has been written.
void releaseEntryContent(ZipEntry &entry)
{
    if (auto *held = std::get_if<HeldBytes>(&entry.source))
        held->bytes.reset();
    else if (auto *read = std::get_if<std::shared_ptr<ZipReadEntry>>(&entry.source); read && *read)
        (*read)->content.reset();
    if (entry.content)
        entry.content->bytes.reset();
    entry.content.reset();
}

// ---- ZipWriter

ZipWriter::ZipWriter(ByteOutput &output) : m_output(&output) {}

// Decides how the entry is stored and fills in the data, sizes, CRC and compression that the
// header needs. The order of the cases matters: links and folders leave first, then read entries
// whose bytes can be reused, and what remains is stored or compressed anew. Folders get no data at
// all.
void ZipWriter::chooseData(WrittenZipEntry &record, ZipEntry &entry, CompressionType requested)
{
    // A symbolic link: its target is the data.
    if (entry.isLink()) {
        const ByteBlock target = ByteBlock::owned(ByteList(entry.linkTarget->begin(), entry.linkTarget->end()));
        record.data = ByteInput(target);
        record.crc32 = updateCrc32(target.span());
        record.uncompressedSize = target.size();
        record.compression = CompressionType::none;
        // Keeps the twelve permission bits and sets the Unix file type for a link: mode 0x1ED
        // becomes 0xA1ED. The Unix host mark makes readers interpret the mode this way.
        record.mode = (record.mode & 0xFFF) | 0xA000;
        record.unixHost = true;
        return;
    }
    if (!entry.isFile) {
        record.compression = CompressionType::none;
        return;
    }
    const std::shared_ptr<ZipReadEntry> *read = entry.readSource();
    ZipReadEntry *r = read ? read->get() : nullptr;

    // A read entry of a method this code does not know: copied as it is.
    if (r && r->unsupportedMethod) {
        // AES vendor version 2 leaves the CRC out of the archive. The copy is written without
        // encryption and so needs one, but it cannot be computed when the method cannot be
        // decoded.
        if (r->aes && r->aes->vendorVersion == 2)
            throw CodecException("zip: CRC32 of " + entry.name + " is unknown without AES");
        record.data = storedBytesOf(*r);
        record.crc32 = r->crc32;
        record.keptMethod = r->unsupportedMethod;
        // Bits 1 and 2 hold options of the compression method and must travel with its bytes. The
        // encryption bit is left behind because the stored bytes are already decrypted.
        record.keptFlagBits = r->flags & 0x0006;
        record.compression = CompressionType::none;
        record.uncompressedSize = entry.size;
        return;
    }
    // A compressed read entry: its stored bytes as they are, or decoded for none.
    if (r && r->content && r->compression != CompressionType::none) {
        // Any request other than none keeps the original compression: a deflate entry asked for
        // zstd stays deflate, which avoids decoding and compressing it again.
        if (requested == CompressionType::none) {
            record.data = decompressZipInput(*r, true);
            record.compression = CompressionType::none;
        } else {
            record.data = storedBytesOf(*r);
            record.compression = r->compression;
            // Bit 1 tells an LZMA decoder that the stream ends with a marker. It is remembered
            // here, and the headers write it for LZMA alone.
            record.endMarker = (r->flags & 2) != 0;
        }
        // A known CRC saves a full decode; otherwise the content is decoded once just to compute
        // it.
        record.crc32 = entry.crc32 ? *entry.crc32 : crc32OfEntryContent(entry);
        record.uncompressedSize = entry.size;
        return;
    }

    // LZMA is written only by copying an already compressed read entry; new data asked for it gets
    // deflate.
    CompressionType compression = requested == CompressionType::lzma ? CompressionType::deflate : requested;
    if (compression == CompressionType::xz && entry.size == 0 && sourceIsEmpty(entry))
        compression = CompressionType::none;

    if (r && compression != CompressionType::none) {
        // A stored read entry being compressed: compressed while it is written.
        record.streamingSource = storedBytesOf(*r);
        record.level = 1;
        record.streamed = true;
        // The CRC is not known until the data has passed through; EntryDataWriter::run fills it
        // in.
        record.crc32 = 0;
        record.compression = compression;
        // The header goes out before the compressed size is known, so the field width must be
        // settled now from the worst case. The data descriptor later follows the same choice.
        record.zip64Estimate = worstCase(compression, entry.size) > k32;
        record.uncompressedSize = entry.size;
        return;
    }
    if (std::holds_alternative<std::monostate>(entry.source)) {
        record.data = ByteInput(ByteBlock::owned({}));
        record.compression = CompressionType::none;
        record.crc32 = 0;
        record.uncompressedSize = entry.size;
        return;
    }

    ByteInput source =
        r ? storedBytesOf(*r) : ByteInput(std::get<HeldBytes>(entry.source).bytes.value_or(ByteBlock::owned({})));
    record.crc32 = crc32OfEntryContent(entry);
    // The bytes that are there are the size: a wrong declared size would make
    // the archive lie about its entry.
    record.uncompressedSize = r ? entry.size : source.end();
    record.compression = compression;
    if (compression == CompressionType::none) {
        record.data = source;
        return;
    }
    ByteOutput compressed = compressionOutputFor(source.end());
    // Plain storage has returned above and LZMA has become deflate, so neither reaches this
    // switch.
    switch (compression) {
    case CompressionType::deflate:
        deflateInto(source, compressed, 1);
        break;
    case CompressionType::zstd:
        zstdCompress(source, compressed, 1);
        break;
    case CompressionType::xz:
        xzCompress(source, compressed);
        break;
    case CompressionType::bzip2:
        bzip2CompressInput(source, compressed);
        break;
    default:
        break;
    }
    record.data = ByteInput(compressed.outputBytes());
}

// Also changes the entry: a missing modification time is set to the current time and stays set. A
// returned writer still owes the data that belongs directly behind the header just written.
std::optional<EntryDataWriter> ZipWriter::addEntry(ZipEntry &entry, bool release)
{
    WrittenZipEntry record;
    std::string name = entry.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    // A trailing slash marks a folder in a zip, so the name a\b of a folder becomes a/b/.
    if (!entry.isFile && !entry.isLink() && (name.empty() || name.back() != '/'))
        name += '/';
    // The name length field has 16 bits. One UTF-16 unit takes at most three UTF-8 bytes, so 16383
    // units are at most 49149 bytes and cannot exceed it.
    if (utf16Length(name) > 16383 && name.size() > 65535)
        throw CodecException("zip: name is longer than 65535 bytes");
    record.name = name;
    if (!entry.modificationTime)
        entry.modificationTime = nowSeconds();
    record.modificationTime = *entry.modificationTime;
    std::tie(record.dosTime, record.dosDate) = dosTimeAndDate(record.modificationTime);
    record.mode = entry.mode;
    record.isFile = entry.isFile;
    const CompressionType requested =
        entry.isFile ? entry.compression.value_or(CompressionType::deflate) : CompressionType::none;
    chooseData(record, entry, requested);
    record.compressedSize = record.streamed ? 0 : (record.data ? record.data->end() : 0);
    // Taken before any header byte is written, because the central directory must point at the
    // header's first byte.
    record.localHeaderOffset = m_output->length();
    m_records.push_back(std::move(record));
    // The record is passed by index, which stays valid when later entries are appended to the
    // records.
    return writeLocalFileHeader(m_records.size() - 1, &entry, release);
}

void ZipWriter::addEntryWithOptions(ZipEntry &entry, bool release, std::optional<int>)
{
    if (auto writer = addEntry(entry, release))
        writer->run();
}

std::optional<EntryDataWriter> ZipWriter::writeLocalFileHeader(std::size_t index, ZipEntry *entry, bool release)
{
    WrittenZipEntry &r = m_records[index];
    ByteOutput &out = *m_output;
    const bool zip64 = r.compressedSize > k32 || r.uncompressedSize > k32;
    std::uint32_t flags = 0x0800;
    if (r.streamed)
        flags |= 0x0008;
    if (r.compression == CompressionType::lzma && r.endMarker)
        flags |= 0x0002;
    flags |= r.keptFlagBits;
    r.flags = flags;
    // The version a reader needs: 63 for LZMA, 45 for zip64 fields and 20 otherwise.
    const std::uint32_t version = r.compression == CompressionType::lzma ? 63 : (zip64 || r.zip64Estimate) ? 45 : 20;
    // The estimate is tested first, since an entry that is both streamed and estimated needs the
    // zip64 marker rather than a zero. A zero in a streamed entry refers the reader to the data
    // descriptor.
    const auto sizeField = [&](std::int64_t size) -> std::uint32_t {
        if (r.zip64Estimate)
            return 0xFFFFFFFFu;
        if (r.streamed)
            return 0;
        return zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    };
    out.writeUint32Le(0x04034B50);
    out.writeUint16Le(version);
    out.writeUint16Le(flags);
    out.writeUint16Le(static_cast<std::uint32_t>(r.methodNumber()));
    out.writeUint16Le(r.dosTime);
    out.writeUint16Le(r.dosDate);
    out.writeUint32Le(r.streamed ? 0 : r.crc32);
    out.writeUint32Le(sizeField(r.compressedSize));
    out.writeUint32Le(sizeField(r.uncompressedSize));
    out.writeUint16Le(static_cast<std::uint32_t>(r.name.size()));
    // The zip64 extra field takes 20 bytes: a four-byte tag and length, then two 64-bit sizes.
    out.writeUint16Le(r.zip64Estimate || zip64 ? 20 : 0);
    out.writeBytes(bytesOf(r.name));
    // The sizes are still unknown here, so zeros hold their place and the descriptor after the
    // data carries the real ones.
    if (r.zip64Estimate) {
        out.writeUint16Le(1);
        out.writeUint16Le(16);
        out.writeUint64Le(0);
        out.writeUint64Le(0);
    } else if (zip64) {
        out.writeUint16Le(1);
        out.writeUint16Le(16);
        out.writeUint64Le(static_cast<std::uint64_t>(r.uncompressedSize));
        out.writeUint64Le(static_cast<std::uint64_t>(r.compressedSize));
    }

    // The release duty passes to the returned writer too; freeing the entry's content here would
    // come before its data is written.
    if (r.streamed || (r.data && r.data->length() > kCopyLater))
        return EntryDataWriter(*this, index, entry, release);
    if (r.data)
        out.writeInput(*r.data);
    // The record itself stays for the central directory, but its data is no longer needed.
    r.data.reset();
    r.streamingSource.reset();
    if (release && entry)
        releaseEntryContent(*entry);
    return std::nullopt;
}

void ZipWriter::finish()
{
    // A repeated call writes nothing, so the archive cannot get a second directory.
    if (m_finished)
        return;
    writeCentralDirectory();
    m_finished = true;
}

// Needs the final CRC, sizes and offsets, so pending entry writers must have run before.
void ZipWriter::writeCentralDirectory()
{
    ByteOutput &out = *m_output;
    const std::int64_t o = out.length();
    bool anyZip64 = false;
    for (const WrittenZipEntry &r : m_records) {
        const bool zip64 = r.compressedSize > k32 || r.uncompressedSize > k32 || r.localHeaderOffset > k32;
        anyZip64 = anyZip64 || zip64;
        // A high byte of 3 names Unix as the host; chooseData asks for it on links.
        const std::uint32_t madeBy = (hasNonAscii(r.name) ? 40 : 20) | (r.unixHost ? 0x300 : 0);
        const std::uint32_t needed = r.compression == CompressionType::lzma ? 63 : (zip64 || r.zip64Estimate) ? 45 : 20;
        // Rebuilt by the same rules as in writeLocalFileHeader; a change to one must be made in
        // both, or the two headers of an entry disagree.
        std::uint32_t flags = 0x0800 | (r.streamed ? 0x0008 : 0) | r.keptFlagBits;
        if (r.compression == CompressionType::lzma && r.endMarker)
            flags |= 0x0002;
        out.writeUint32Le(0x02014B50);
        out.writeUint16Le(madeBy);
        out.writeUint16Le(needed);
        out.writeUint16Le(flags);
        out.writeUint16Le(static_cast<std::uint32_t>(r.methodNumber()));
        out.writeUint16Le(r.dosTime);
        out.writeUint16Le(r.dosDate);
        out.writeUint32Le(r.crc32);
        // One oversized value switches all three fields to the marker. For an offset of 5000000000
        // with small sizes, the sizes move to the extra field as well, in the fixed order
        // uncompressed, compressed, offset.
        out.writeUint32Le(zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r.compressedSize));
        out.writeUint32Le(zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r.uncompressedSize));
        out.writeUint16Le(static_cast<std::uint32_t>(r.name.size()));
        // The timestamp field takes 4 + 5 = 9 bytes and the zip64 field 4 + 24 = 28, so a zip64
        // entry declares 37.
        out.writeUint16Le((zip64 ? 28 : 0) + 9);
        out.writeUint16Le(0);
        out.writeUint16Le(0);
        out.writeUint16Le(0);
        // The Unix mode sits in the upper 16 bits and 0x10 is the DOS folder attribute.
        out.writeUint32Le((static_cast<std::uint32_t>(r.mode) << 16) | (r.isFile ? 0 : 0x10));
        out.writeUint32Le(zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r.localHeaderOffset));
        out.writeBytes(bytesOf(r.name));
        if (zip64) {
            out.writeUint16Le(1);
            out.writeUint16Le(24);
            out.writeUint64Le(static_cast<std::uint64_t>(r.uncompressedSize));
            out.writeUint64Le(static_cast<std::uint64_t>(r.compressedSize));
            out.writeUint64Le(static_cast<std::uint64_t>(r.localHeaderOffset));
        }
        // The extended timestamp field; flag 1 says that a modification time follows. It holds
        // seconds since 1970, free of the DOS fields' two-second steps and local time.
        out.writeUint16Le(0x5455);
        out.writeUint16Le(5);
        out.writeByte(1);
        out.writeUint32Le(static_cast<std::uint32_t>(r.modificationTime));
    }
    const std::int64_t e = out.length();
    const std::int64_t s = e - o;
    const auto count = static_cast<std::uint64_t>(m_records.size());
    // A single zip64 entry is enough to require the zip64 end records, as are too many entries or
    // a directory that is too large or starts too far in.
    const bool zip64 = anyZip64 || count > 65535 || s > k32 || o > k32;
    if (zip64) {
        out.writeUint32Le(0x06064B50);
        // Counts the record's bytes after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        out.writeUint64Le(44);
        out.writeUint16Le(45);
        out.writeUint16Le(45);
        out.writeUint32Le(0);
        out.writeUint32Le(0);
        out.writeUint64Le(count);
        out.writeUint64Le(count);
        out.writeUint64Le(static_cast<std::uint64_t>(s));
        out.writeUint64Le(static_cast<std::uint64_t>(o));
        out.writeUint32Le(0x07064B50);
        out.writeUint32Le(0);
        // The locator points at the zip64 end record, which began at e, directly behind the
        // directory.
        out.writeUint64Le(static_cast<std::uint64_t>(e));
        out.writeUint32Le(1);
    }
    out.writeUint32Le(0x06054B50);
    out.writeUint16Le(0);
    // All-ones values send the reader to the zip64 record for the real numbers.
    out.writeUint16Le(zip64 ? 0xFFFF : 0);
    out.writeUint16Le(zip64 ? 0xFFFF : static_cast<std::uint32_t>(count));
    out.writeUint16Le(zip64 ? 0xFFFF : static_cast<std::uint32_t>(count));
    out.writeUint32Le(zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s));
    out.writeUint32Le(zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(o));
    out.writeUint16Le(0);
}

// ---- EntryDataWriter

EntryDataWriter::EntryDataWriter(ZipWriter &writer, std::size_t record, ZipEntry *entry, bool release)
    : m_writer(&writer)
    , m_record(record)
    , m_entry(entry)
    , m_release(release)
{}

// Writes the data owed by addEntry, and does nothing when called again after completion. The
// output must still end at this entry's local header, since the compressed size is measured from
// that point.
void EntryDataWriter::run()
{
    if (m_done)
        return;
    WrittenZipEntry &r = m_writer->m_records[m_record];
    ByteOutput &out = *m_writer->m_output;
    const std::int64_t dataStart = out.length();
    if (r.streamed) {
        ByteInput &source = *r.streamingSource;
        const std::int64_t saved = source.position();
        std::int64_t count = 0;
        if (r.compression == CompressionType::deflate) {
            RawDeflateSink deflater(out, r.level);
            std::uint32_t crc = 0;
            // CRC and count are taken from the uncompressed pieces on their way into the deflater,
            // so the source is read just once.
            feedInputInPieces(source, [&](ByteSpan piece) {
                crc = updateCrc32(piece, crc);
                count += static_cast<std::int64_t>(piece.size());
                deflater.add(piece);
            });
            // Closing completes the compressed stream and must come before the output length is
            // measured below.
            deflater.close();
            r.crc32 = crc;
        } else {
            // The other codecs pull their input themselves, so a wrapper gathers the CRC and count
            // as they read.
            ChecksumInput checked(source);
            switch (r.compression) {
            case CompressionType::zstd:
                zstdCompress(checked, out, r.level);
                break;
            case CompressionType::xz:
                xzCompress(checked, out);
                break;
            case CompressionType::bzip2:
                bzip2CompressInput(checked, out);
                break;
            default:
                break;
            }
            r.crc32 = checked.crc();
            count = checked.count();
        }
        m_done = true;
        source.setPosition(saved);
        // Measured before the descriptor is written, or its own bytes would count as entry data.
        r.compressedSize = out.length() - dataStart;
        r.uncompressedSize = count;
        out.writeUint32Le(0x08074B50);
        out.writeUint32Le(r.crc32);
        // The width must match the local header: with the zip64 field present the sizes take eight
        // bytes each, otherwise four.
        if (r.zip64Estimate) {
            out.writeUint64Le(static_cast<std::uint64_t>(r.compressedSize));
            out.writeUint64Le(static_cast<std::uint64_t>(r.uncompressedSize));
        } else {
            out.writeUint32Le(static_cast<std::uint32_t>(r.compressedSize));
            out.writeUint32Le(static_cast<std::uint32_t>(r.uncompressedSize));
        }
    } else if (r.data) {
        out.writeInput(*r.data);
        m_done = true;
    }
    r.data.reset();
    r.streamingSource.reset();
    if (m_release && m_entry)
        releaseEntryContent(*m_entry);
}

// ---- whole archives

void writeZipArchive(ZipArchive &archive, ByteOutput &output)
{
    ZipWriter writer(output);
    for (ZipEntry &entry : archive) {
        // Each entry's data is finished before the next header starts. Passing false keeps the
        // contents in the archive after writing.
        if (auto data = writer.addEntry(entry, false))
            data->run();
    }
    writer.finish();
}

ByteBlock writeZipArchive(ZipArchive &archive)
{
    ByteOutput output;
    writeZipArchive(archive, output);
    return output.outputBytes();
}

} // namespace quorvel::archive
