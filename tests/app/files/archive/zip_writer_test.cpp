/*
 * Builds zip archives in memory and checks the written bytes from several sides: unzip and
 * Python's zipfile read them, the project's own reader reads them back, and single header fields
 * are compared at their byte offsets. A typical test fills a ZipArchive, turns it into bytes with
 * written() and inspects those; others drive a ZipWriter directly to see what addEntry leaves to
 * the caller or refuses. External tools run inside a ToolFolder, so a file has to be written there
 * before a command can name it. Entry times are fixed, which keeps the timestamp checks
 * repeatable.
 */
#include "archive_test_util.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/files/archive/zip_writer.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <ctime>

using namespace quorvel::archive;
using namespace quorvel::archive::test;

namespace {

// Zip fields are little-endian, so the byte at the lower offset is the low one. There is no bounds
// check: at + 1 must lie inside the list.
std::uint32_t u16(const ByteList &b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

// Joins two 16-bit halves, low half first: the bytes 50 4B 03 04 give 0x4B50 and 0x0403, hence
// 0x04034B50, the local header signature.
std::uint32_t u32(const ByteList &b, std::size_t at)
{
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// Runs the code in UTC so that DOS times are predictable.
struct UtcZone
{
    UtcZone()
    {
        const char *tz = std::getenv("TZ");
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may no longer hold the old value afterwards.
        if (tz != nullptr)
            m_saved = tz, m_had = true;
        setenv("TZ", "UTC", 1);
        // localtime and its relatives may keep using the previous zone until tzset has read the
        // changed variable.
        tzset();
    }
    ~UtcZone()
    {
        // A TZ that was unset is removed again rather than set to an empty string, so later tests
        // in the same process see the environment they started with.
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string m_saved;
    bool m_had = false;
};

ByteList written(ZipArchive &archive)
{
    return writeZipArchive(archive).toList();
}

ZipEntry memoryEntry(const std::string &name, const ByteList &bytes, CompressionType type = CompressionType::deflate)
{
    ZipEntry entry = ZipEntry::fromBytes(name, ByteBlock::owned(bytes), type);
    // 1700000000 is 22:13:20 UTC, an even second, so even the two-second steps of DOS times can
    // hold it exactly.
    entry.modificationTime = 1700000000;
    return entry;
}

// Checks an archive with unzip -t and Python's zipfile (names, sizes, CRCs and
// contents against `expected`).
void checkWithPeers(const ToolFolder &dir, const ByteList &zip, const std::map<std::string, ByteList> &expected)
{
    // The file stays in the folder after the check; PeersReadWhatWeWrite unpacks check.zip once
    // more with unzip -p.
    dir.write("check.zip", zip);
    QByteArray out;
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller still
    // runs its remaining checks.
    ASSERT_EQ(dir.run("unzip", {"-tq", "check.zip"}, nullptr, &out), 0) << out.toStdString();
    // Only the names in `expected` have their contents compared. Other entries, such as the folder
    // docs, are covered by unzip -t and testzip alone.
    for (const auto &[name, bytes] : expected) {
        dir.write("expected.bin", bytes);
        QByteArray reply;
        const int rc = dir.run("python3",
                               {"-c",
                                "import sys, zipfile\n"
                                "z = zipfile.ZipFile('check.zip')\n"
                                "data = z.read(sys.argv[1])\n"
                                "assert z.testzip() is None\n"
                                "assert data == open('expected.bin', 'rb').read(), 'content differs'\n",
                                QString::fromStdString(name)},
                               nullptr, nullptr, &reply);
        EXPECT_EQ(rc, 0) << name << ": " << reply.toStdString();
    }
}

} // namespace

TEST(ZipWriter, PeersReadWhatWeWrite)
{
    ToolFolder dir;
    // The inputs cover no data, a single byte, one long run, bytes that hardly compress, text of
    // more than 3 MiB and a name outside ASCII.
    const std::map<std::string, ByteList> files = {
        {"empty.txt", {}},
        {"one.bin", {0x7F}},
        {"repeat.txt", ByteList(500000, 'z')},
        {"random.bin", randomBytes(300000, 4)},
        {"text/real.txt", textBytes(3 * 1048576 + 17)},
        {"text/\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87.csv", textBytes(2000, 8)},
    };
    ZipArchive archive;
    for (const auto &[name, bytes] : files)
        archive.put(memoryEntry(name, bytes));
    archive.put(memoryEntry("stored.bin", randomBytes(1000, 2), CompressionType::none));
    ZipEntry folder = ZipEntry::directory("docs");
    folder.modificationTime = 1700000000;
    archive.put(folder);
    const ByteList zip = written(archive);
    auto expected = files;
    // Relies on randomBytes giving the same bytes for the same size and seed as in the entry put
    // above.
    expected["stored.bin"] = randomBytes(1000, 2);
    checkWithPeers(dir, zip, expected);

    // unzip -p gives the bytes back; our own reader too.
    QByteArray piped;
    ASSERT_EQ(dir.run("unzip", {"-p", "check.zip", "text/real.txt"}, nullptr, &piped), 0);
    EXPECT_EQ(ByteList(piped.begin(), piped.end()), files.at("text/real.txt"));
    ZipArchive back = readZipArchive(zip);
    for (const auto &[name, bytes] : expected) {
        ZipEntry *entry = back.find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entryContentBytes(*entry)->toList(), bytes) << name;
        EXPECT_EQ(*entry->modificationTime, 1700000000) << name;
    }
    // The folder was made as "docs" but is found as "docs/": a directory name carries a trailing
    // slash in the archive.
    EXPECT_FALSE(back.find("docs/")->isFile);
}

TEST(ZipWriter, HeadersOfTheEdgeCases)
{
    // Has to exist before anything is written, since DOS fields hold local time and the expected
    // values below are in UTC.
    UtcZone utc;
    ZipArchive none;
    // An archive without entries is just the end record: 22 fixed bytes and no comment.
    EXPECT_EQ(written(none).size(), 22u);

    ZipArchive archive;
    ZipEntry folder = ZipEntry::directory("a\\b");
    folder.modificationTime = 0; // 1970: clamped to 1980-01-01
    archive.put(folder);
    ZipEntry late = memoryEntry("late.txt", {1, 2, 3});
    late.modificationTime = 7258118400 + 5; // 2200-01-01 00:00:05
    archive.put(late);
    ZipEntry odd = memoryEntry("odd.txt", {4}, CompressionType::lzma);
    odd.modificationTime = 1700000001; // an odd second count is halved downwards
    archive.put(odd);
    const ByteList zip = written(archive);

    // Local header of the directory entry.
    ASSERT_EQ(u32(zip, 0), 0x04034B50u);
    // Offsets in a local header: 4 version needed, 6 flags, 8 method, 10 time, 12 date, 14 CRC, 18
    // packed size, 22 full size, 26 name length, 28 extra length, 30 name.
    EXPECT_EQ(u16(zip, 4), 20u);
    // Bit 11 marks the name as UTF-8.
    EXPECT_EQ(u16(zip, 6), 0x0800u);
    EXPECT_EQ(u16(zip, 8), 0u);
    EXPECT_EQ(u16(zip, 10), 0u);
    // A DOS date is (year - 1980) << 9 | month << 5 | day, so 1980-01-01 is 0 | 32 | 1 = 0x21.
    EXPECT_EQ(u16(zip, 12), 0x0021u);
    EXPECT_EQ(u32(zip, 14), 0u);
    // The backslash has become a slash and a closing slash was added: a\b is stored as a/b/.
    EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 34), "a/b/");

    ZipReader reader;
    // The reader is a named object because the central directory records are taken from it after
    // the read; `records` refers into it.
    ZipArchive back = reader.read(ByteInput(ByteSpan(zip)));
    const auto &records = reader.endRecord().records;
    ASSERT_EQ(records.size(), 3u);
    // The Unix mode sits in the upper 16 bits, and 493 is octal 0755; 0x10 is the DOS directory
    // attribute.
    EXPECT_EQ(records[0].externalAttributes, (493u << 16) | 0x10u);
    // The year 2200 does not fit in seven bits, so the time is clamped to the last one possible,
    // 2107-12-31 23:59:58: 127 is 2107 - 1980, and 29 stands for second 58.
    EXPECT_EQ(records[1].dosDate, (127u << 9) | (12u << 5) | 31u);
    EXPECT_EQ(records[1].dosTime, (23u << 11) | (59u << 5) | 29u);
    // An lzma request is written as deflate, version needed 20.
    EXPECT_EQ((*back.find("odd.txt")->readSource())->compression, CompressionType::deflate);
    // The entry's local header is found through its central record, as its place depends on the
    // size of everything written before it.
    const std::size_t oddLocal = static_cast<std::size_t>(records[2].localHeaderOffset);
    EXPECT_EQ(u16(zip, oddLocal + 4), 20u);
    EXPECT_EQ(u16(zip, oddLocal + 8), 8u);
    struct tm tm
    {};
    const time_t t = 1700000001;
    gmtime_r(&t, &tm);
    // The time ends in second 21, and 21 / 2 = 10 is stored, which a DOS reader turns back into
    // second 20.
    EXPECT_EQ(records[2].dosTime & 0x1F, static_cast<std::uint32_t>(tm.tm_sec / 2));
    // The extended timestamp keeps the exact time.
    EXPECT_EQ(*back.find("odd.txt")->modificationTime, 1700000001);
}

TEST(ZipWriter, LargeDataIsCopiedLaterWithTheSameBytes)
{
    const ByteList exact = randomBytes(1048576, 1);
    ByteList more = exact;
    more.push_back(9);
    // The two sizes lie on either side of the border: exactly 1 MiB is written at once, one byte
    // more is handed back as a copy to run later.
    for (const ByteList *data : std::vector<const ByteList *>{&exact, &more}) {
        ZipArchive archive;
        archive.put(memoryEntry("big.bin", *data, CompressionType::none));
        ByteOutput out;
        ZipWriter writer(out);
        auto later = writer.addEntry(archive.first());
        EXPECT_EQ(later.has_value(), data->size() > 1048576);
        // The postponed copy is run before finish(), so the entry's bytes are in place when the
        // archive is closed and read back.
        if (later)
            later->run();
        writer.finish();
        ZipArchive back = readZipArchive(out.outputBytes().span());
        EXPECT_EQ(entryContentBytes(back.first())->toList(), *data);
    }
}

// Read entries copied into new archives: stored bytes kept, stored entries
// compressed while written (data descriptor), unknown methods copied as they are.
TEST(ZipWriter, CopiesReadEntries)
{
    ToolFolder dir;
    const ByteList text = textBytes(200000, 12);
    dir.write("s.txt", text);
    dir.write("d.txt", text);
    ASSERT_EQ(dir.run("zip", {"-q", "-0", "stored.zip", "s.txt"}), 0);
    ASSERT_EQ(dir.run("zip", {"-q", "-9", "deflated.zip", "d.txt"}), 0);
    const ByteList stored = dir.read("stored.zip");
    ByteList deflated = dir.read("deflated.zip");

    ZipArchive source = readZipArchive(stored);
    ZipArchive from = readZipArchive(deflated);
    ZipArchive archive;
    ZipEntry streamed = source.first();
    // The source entry is stored, so asking for deflate makes the writer compress it on the way;
    // its packed size is not known when the header goes out.
    streamed.compression = CompressionType::deflate;
    archive.put(streamed);
    ZipEntry kept = from.first();
    kept.compression = CompressionType::zstd; // stays deflate, no recompression
    archive.put(kept);
    // A second copy of the same deflated entry, renamed so that both fit in one archive; asking
    // for no compression means it has to be unpacked.
    ZipEntry unpacked = from.first();
    unpacked.name = "unpacked.txt";
    unpacked.compression = CompressionType::none;
    archive.put(unpacked);
    const ByteList zip = written(archive);
    checkWithPeers(dir, zip, {{"s.txt", text}, {"d.txt", text}, {"unpacked.txt", text}});

    ZipReader reader;
    ZipArchive back = reader.read(ByteInput(ByteSpan(zip)));
    const auto &records = reader.endRecord().records;
    // 0x0808 is bit 3, sizes and CRC follow the data in a descriptor, together with bit 11, a
    // UTF-8 name. The CRC and packed size in the local header are therefore 0.
    EXPECT_EQ(records[0].flags, 0x0808u);
    const std::size_t local = static_cast<std::size_t>(records[0].localHeaderOffset);
    EXPECT_EQ(u32(zip, local + 14), 0u);
    EXPECT_EQ(u32(zip, local + 18), 0u);
    EXPECT_EQ((*back.at(0).readSource())->compression, CompressionType::deflate);
    EXPECT_EQ((*back.at(1).readSource())->compression, CompressionType::deflate);
    const ZipReadEntry &copied = **back.at(1).readSource();
    const ZipReadEntry &original = **from.first().readSource();
    // With both ends given, std::equal also fails when the lengths differ, so this proves that the
    // packed bytes were kept as they were.
    EXPECT_TRUE(std::equal(copied.content->bytes().begin(), copied.content->bytes().end(),
                           original.content->bytes().begin(), original.content->bytes().end()));
    EXPECT_EQ((*back.at(2).readSource())->compression, CompressionType::none);

    // An unknown method (deflate64 here) is copied byte for byte with its number.
    ZipArchive probe = readZipArchive(deflated);
    const ZipReadEntry &d = **probe.first().readSource();
    // The content points into `deflated` itself, so a pointer difference gives its offset.
    // Stepping back over the extra field, the 5 bytes of "d.txt" and the 30 fixed bytes leads to
    // the start of the local header.
    const std::size_t at = static_cast<std::size_t>(d.content->data() - deflated.data()) - 30 - 5 -
        static_cast<std::size_t>(d.extra.size());
    // Offset 8 of the local header is the method. The byte is changed in place, so the views that
    // `probe` holds into the buffer stay valid.
    deflated[at + 8] = 9;
    ZipArchive odd = readZipArchive(deflated);
    ZipArchive copy;
    copy.put(odd.first());
    const ByteList copiedZip = written(copy);
    ZipReader again;
    ZipArchive oddBack = again.read(ByteInput(ByteSpan(copiedZip)));
    EXPECT_EQ((*oddBack.first().readSource())->unsupportedMethod, 9);
    // The data cannot be unpacked under this method, so the CRC of the plain text must have been
    // carried over from the source entry.
    EXPECT_EQ(oddBack.first().crc32, updateCrc32(text));
    const ZipReadEntry &oddCopy = **oddBack.first().readSource();
    EXPECT_EQ(oddCopy.content->end(), d.content->end());
}

TEST(ZipWriter, StreamedEntryWithAZip64Estimate)
{
    ToolFolder dir;
    const ByteList text = textBytes(10000, 13);
    dir.write("s.txt", text);
    ASSERT_EQ(dir.run("zip", {"-q", "-0", "stored.zip", "s.txt"}), 0);
    const ByteList stored = dir.read("stored.zip");
    ZipArchive source = readZipArchive(stored);
    ZipEntry entry = source.first();
    entry.compression = CompressionType::deflate;
    // The real data is only 10000 bytes. The header is written before the data is compressed, so
    // the declared size decides its form.
    entry.size = 5000000000; // declared beyond 4 GiB: sizes go in a zip64 field
    ZipArchive archive;
    archive.put(entry);
    const ByteList zip = written(archive);
    // Zip64 needs version 45. Both 32-bit sizes are filled with ones, and the extra field takes 20
    // bytes: 4 for id and length, 8 for each size.
    EXPECT_EQ(u16(zip, 4), 45u);
    EXPECT_EQ(u32(zip, 18), 0xFFFFFFFFu);
    EXPECT_EQ(u32(zip, 22), 0xFFFFFFFFu);
    EXPECT_EQ(u16(zip, 28), 20u);
    checkWithPeers(dir, zip, {{"s.txt", text}});
    ZipArchive back = readZipArchive(zip);
    EXPECT_EQ(entryContentBytes(back.first())->toList(), text);
}

TEST(ZipWriter, ManyEntriesGetZip64EndRecords)
{
    ToolFolder dir;
    ZipArchive archive;
    // 66000 entries exceed the 65535 that the 16-bit count of the end record can express.
    for (int i = 0; i < 66000; ++i) {
        const std::string text = std::to_string(i);
        archive.put(memoryEntry("n/" + std::to_string(i), ByteList(text.begin(), text.end()), CompressionType::none));
    }
    const ByteList zip = written(archive);
    // zip64 end record, locator, then the end record with 0xFFFF counts.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(u32(zip, end), 0x06054B50u);
    EXPECT_EQ(u16(zip, end + 10), 0xFFFFu);
    // Reading backwards from the end record: the locator takes 20 bytes and the zip64 end record
    // before it 56, hence 20 and 76.
    EXPECT_EQ(u32(zip, end - 20), 0x07064B50u);
    EXPECT_EQ(u32(zip, end - 76), 0x06064B50u);
    dir.write("many.zip", zip);
    QByteArray out;
    EXPECT_EQ(dir.run("python3",
                      {"-c",
                       "import zipfile\n"
                       "z = zipfile.ZipFile('many.zip')\n"
                       "names = z.namelist()\n"
                       "assert len(names) == 66000, len(names)\n"
                       "assert z.read('n/65999') == b'65999'\n"},
                      nullptr, nullptr, &out),
              0)
        << out.toStdString();
    ZipArchive back = readZipArchive(zip);
    ASSERT_EQ(back.count(), 66000u);
    EXPECT_EQ(textOf(entryContentBytes(back.last())->span()), "65999");
}

TEST(ZipWriter, LinksNamesAndRelease)
{
    ToolFolder dir;
    ZipArchive archive;
    ZipEntry link;
    link.name = "link";
    link.linkTarget = "target.txt";
    link.mode = 0777;
    link.modificationTime = 1700000000;
    archive.put(link);
    archive.put(memoryEntry("target.txt", bytesOfText("pointed")));
    const ByteList zip = written(archive);
    dir.write("l.zip", zip);
    // Unpacking in a subfolder keeps the result apart from the archive, and readlink succeeds only
    // if unzip made a real symbolic link.
    ASSERT_EQ(dir.shell("mkdir out && cd out && unzip -q ../l.zip && readlink link"), 0);
    ZipArchive back = readZipArchive(zip);
    EXPECT_EQ(back.find("link")->linkTarget, std::optional<std::string>("target.txt"));
    // 0xA1FF is the link type 0xA000 with the permissions 0777 (0x1FF); the entry was given the
    // permissions alone.
    EXPECT_EQ(back.find("link")->mode, 0xA1FF);

    // The header has 16 bits for the name length, so 70000 bytes cannot be stored.
    ZipEntry longName = memoryEntry(std::string(70000, 'n'), {1});
    ByteOutput out;
    ZipWriter writer(out);
    try {
        writer.addEntry(longName);
        FAIL();
    } catch (const CodecException &e) {
        EXPECT_STREQ(e.what(), "zip: name is longer than 65535 bytes");
    }
    // The name is refused before anything is recorded or written, and the same writer takes
    // another entry below.
    EXPECT_TRUE(writer.records().empty());
    EXPECT_EQ(out.length(), 0);

    ZipEntry released = memoryEntry("r.txt", {1, 2});
    writer.addEntryWithOptions(released, true, 9);
    // The call changes the entry it is given: afterwards neither its source nor its content holds
    // the bytes.
    EXPECT_FALSE(std::get<HeldBytes>(released.source).bytes);
    EXPECT_FALSE(released.content);
}
