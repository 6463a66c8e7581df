/*
 * Runs zip entries packed with XZ, Zstandard, LZMA and bzip2 through the reader and compares the
 * decoded bytes with the originals. The archives come from outside tools, from Python's zipfile
 * and from the project's own writer, which 7z and Python then read in turn. A shared set of inputs
 * feeds most tests, and one helper decodes each entry twice, as a block and into a sink. The
 * remaining test damages the packed data or the declared size and expects a refusal or the right
 * bytes.
 */
#include "archive_test_util.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/files/archive/zip_writer.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>

using namespace quorvel::archive;
using namespace quorvel::archive::test;

namespace {

const QString rawZipScript = QStringLiteral(QUORVEL_ARCHIVE_TEST_DIR "/raw_zip.py");

// The keys serve as file names on disk and as entry names. The Python and 7z commands further down
// spell them out, and one Python check repeats the 3 * 1048576 length, so a change here has to be
// made there too.
std::map<std::string, ByteList> inputs()
{
    return {
        {"empty", {}},
        {"one", {0x41}},
        {"repeat", ByteList(300000, 'r')},
        {"random", randomBytes(200000, 21)},
        {"text", textBytes(3 * 1048576, 22)},
    };
}

// A failed ASSERT returns from this helper alone, and the calling test goes on with its next
// command; `what` tells which command the failure belongs to.
void expectEntries(const ByteList &zip, const std::map<std::string, ByteList> &files, const std::string &what)
{
    ZipArchive archive = readZipArchive(zip);
    ASSERT_EQ(archive.count(), files.size()) << what;
    for (const auto &[name, bytes] : files) {
        ZipEntry *entry = archive.find(name);
        ASSERT_NE(entry, nullptr) << what << " " << name;
        auto content = entryContentBytes(*entry);
        ASSERT_TRUE(content) << what << " " << name;
        EXPECT_EQ(content->toList(), bytes) << what << " " << name;
        // Into a sink the same bytes come, under the declared size.
        ByteOutput out;
        // The archive is parsed a second time so that the sink starts from an entry whose content
        // has not been requested yet.
        ZipArchive again = readZipArchive(zip);
        decodeEntryChecked(**again.find(name)->readSource(), out);
        EXPECT_EQ(out.toList(), bytes) << what << " " << name << " (sink)";
    }
}

// A zip of entries whose data an outside tool compressed (method 93 or 95).
ByteList rawZip(const ToolFolder &dir, const QString &method, const QString &toolCommand,
                const std::map<std::string, ByteList> &files)
{
    // The script takes the output name first, then four arguments per entry: name, method number,
    // plain file and packed file.
    QStringList args{rawZipScript, "raw.zip"};
    for (const auto &[name, bytes] : files) {
        const QString plain = QString::fromStdString(name) + ".plain";
        dir.write(plain, bytes);
        // The command line is pasted together as shell text, so entry names must be free of spaces
        // and shell characters, while the command may itself be a group in braces.
        if (dir.shell(toolCommand + " < " + plain + " > " + plain + ".packed") != 0)
            throw std::runtime_error("tool failed: " + toolCommand.toStdString());
        args << QString::fromStdString(name) << method << plain << plain + ".packed";
    }
    // Without this an archive left by the previous command could be read as the new result.
    // Failures here throw, because gtest's fatal assertions cannot be used in a function that
    // returns a value.
    QFile::remove(dir.path("raw.zip"));
    if (dir.run("python3", args) != 0)
        throw std::runtime_error("raw_zip.py failed");
    return dir.read("raw.zip");
}

} // namespace

TEST(ZipCodecEntries, XzEntriesFromTheXzTool)
{
    ToolFolder dir;
    const auto files = inputs();
    // The variants change the shape of the stream: an x86 filter ahead of LZMA2, several blocks (3
    // MiB of text in 64 KiB blocks makes 48), and no check or SHA-256 as the integrity check.
    for (const QString &command :
         {QString("xz -c"), QString("xz -c -9e"), QString("xz -c --x86 --lzma2=preset=6"),
          QString("xz -c --block-size=65536"), QString("xz -c --check=none"), QString("xz -c --check=sha256")}) {
        expectEntries(rawZip(dir, "95", command, files), files, command.toStdString());
    }
}

TEST(ZipCodecEntries, ZstdEntriesFromTheZstdTool)
{
    ToolFolder dir;
    const auto files = inputs();
    // Levels above 19 need --ultra, and --no-check leaves the checksum out of the frame.
    for (const QString &command : {QString("zstd -q -c -1"), QString("zstd -q -c -3"), QString("zstd -q -c -19"),
                                   QString("zstd -q -c --ultra -22"), QString("zstd -q -c --no-check -3")}) {
        expectEntries(rawZip(dir, "93", command, files), files, command.toStdString());
    }
    // A skippable frame ahead of the data is passed over.
    const std::map<std::string, ByteList> one = {{"text", textBytes(5000)}};
    // The octal bytes are the magic number 0x184D2A50 in little-endian order, then the length 3,
    // then the three bytes abc. The braces send both outputs to the one packed file, and zstd gets
    // the input because printf reads none.
    const ByteList zip = rawZip(dir, "93", "{ printf '\\120\\52\\115\\030\\003\\000\\000\\000abc'; zstd -q -c; }", one);
    expectEntries(zip, one, "skippable");
}

TEST(ZipCodecEntries, LzmaAndBzip2FromOtherWriters)
{
    ToolFolder dir;
    const auto files = inputs();
    for (const auto &[name, bytes] : files)
        dir.write(QString::fromStdString(name), bytes);
    // Python writes LZMA entries with the end marker, bzip2 entries as streams.
    for (const char *method : {"ZIP_LZMA", "ZIP_BZIP2"}) {
        QFile::remove(dir.path("p.zip"));
        // The list has to name each file from inputs(), since expectEntries compares the entry
        // count first.
        ASSERT_EQ(dir.run("python3",
                          {"-c",
                           QString("import zipfile\n"
                                   "with zipfile.ZipFile('p.zip', 'w', zipfile.%1) as z:\n"
                                   "    for n in ('empty', 'one', 'repeat', 'random', 'text'):\n"
                                   "        z.write(n)\n")
                               .arg(method)}),
                  0);
        expectEntries(dir.read("p.zip"), files, method);
    }
    if (!haveTool("7z"))
        GTEST_SKIP() << "7z is not installed";
    for (const char *method : {"-mm=LZMA", "-mm=BZip2", "-mm=LZMA:d=16m"}) {
        // `7z a` adds to an archive that exists, so entries of the previous method would otherwise
        // still be there.
        QFile::remove(dir.path("s.zip"));
        ASSERT_EQ(dir.run("7z", {"a", "-tzip", method, "s.zip", "empty", "one", "repeat", "random", "text"}), 0);
        expectEntries(dir.read("s.zip"), files, method);
    }
    // zip64 from 7z: forced by a stream of unknown size.
    QFile::remove(dir.path("z64.zip"));
    ASSERT_EQ(dir.shell("cat text | 7z a -tzip -mm=LZMA -sistream.txt z64.zip > /dev/null"), 0);
    expectEntries(dir.read("z64.zip"), {{"stream.txt", files.at("text")}}, "7z stream");
}

TEST(ZipCodecEntries, DamagedAndLyingCodecEntries)
{
    ToolFolder dir;
    const std::map<std::string, ByteList> one = {{"text", textBytes(200000, 30)}};
    for (const auto &[method, command] : std::vector<std::pair<QString, QString>>{
             {"95", "xz -c"}, {"93", "zstd -q -c"}, {"93", "zstd -q -c --no-check"}}) {
        ByteList zip = rawZip(dir, method, command, one);
        // A flipped byte somewhere in the compressed data.
        for (std::size_t at : {std::size_t(60), zip.size() / 2, zip.size() - 140}) {
            ByteList damaged = zip;
            damaged[at] ^= 0x10;
            ZipArchive archive = readZipArchive(damaged);
            // first() throws on an empty archive, so there is nothing to request here.
            if (archive.isEmpty())
                continue;
            try {
                auto content = entryContentBytes(archive.first());
                if (content) {
                    // Either the flip is noticed or it did no harm. With --no-check the frame has
                    // no checksum of its own, so wrong output has to be caught outside the zstd
                    // stream.
                    EXPECT_EQ(content->toList(), one.at("text")) << command.toStdString() << " @" << at;
                }
            } catch (const CodecException &) {
            }
        }
    }
    // A bomb: the declared size is the limit.
    const std::map<std::string, ByteList> zeros = {{"zeros", ByteList(4000000, 0)}};
    ByteList bomb = rawZip(dir, "93", "zstd -q -c -19", zeros);
    // Looks for central directory headers, whose fixed part is 46 bytes; the bound keeps the
    // patched offsets 24 to 27 inside the data.
    for (std::size_t i = 0; i + 46 <= bomb.size(); ++i) {
        if (bomb[i] == 'P' && bomb[i + 1] == 'K' && bomb[i + 2] == 1 && bomb[i + 3] == 2) {
            // Offset 24 holds the uncompressed size, low byte first: 0x10, 0x27 gives 0x2710,
            // which is 10000, for an entry of 4000000 zeros.
            bomb[i + 24] = 0x10, bomb[i + 25] = 0x27, bomb[i + 26] = 0, bomb[i + 27] = 0; // 10000
        }
    }
    ZipArchive archive = readZipArchive(bomb);
    try {
        entryContentInput(archive.first());
        FAIL();
    } catch (const OutputLimitException &e) {
        EXPECT_STREQ(e.what(), "The decoded data is larger than the 10000 bytes allowed");
    }
}

// What our writer compresses with the other methods, 7z (and Python for bzip2)
// test and extract.
TEST(ZipCodecEntries, PeersReadOurBzip2XzAndZstdEntries)
{
    ToolFolder dir;
    const auto files = inputs();
    std::vector<std::pair<CompressionType, const char *>> methods = {{CompressionType::bzip2, "bzip2"},
                                                                     {CompressionType::zstd, "zstd"}};
#if __has_include("app/files/codecs/xz/xz_writer.h")
    // XZ joins the round trip only when its writer's header is in the tree, so the test builds
    // without it.
    methods.push_back({CompressionType::xz, "xz"});
#endif
    for (const auto &[type, label] : methods) {
        ZipArchive archive;
        for (const auto &[name, bytes] : files) {
            ZipEntry entry = ZipEntry::fromBytes(name, ByteBlock::owned(bytes), type);
            entry.modificationTime = 1700000000;
            archive.put(entry);
        }
        const ByteList zip = writeZipArchive(archive).toList();
        expectEntries(zip, files, label);
        ZipArchive back = readZipArchive(zip);
        for (const ZipEntry &entry : back) {
            // What method an empty entry ends up with is left open here.
            if (entry.size > 0) {
                EXPECT_EQ((*entry.readSource())->compression, type) << label << " " << entry.name;
            }
        }
        dir.write("ours.zip", zip);
        if (haveTool("7z")) {
            QByteArray out;
            EXPECT_EQ(dir.run("7z", {"t", "ours.zip"}, nullptr, &out), 0) << label << out.toStdString();
            QByteArray text;
            ASSERT_EQ(dir.run("7z", {"x", "-so", "ours.zip", "text"}, nullptr, &text), 0);
            EXPECT_EQ(ByteList(text.begin(), text.end()), files.at("text")) << label;
        }
        if (type == CompressionType::bzip2) {
            QByteArray err;
            // testzip() reads each entry and returns the name of the first bad one, so None means
            // that the CRCs match. The captured error output carries Python's traceback into the
            // failure message.
            EXPECT_EQ(dir.run("python3",
                              {"-c",
                               "import zipfile\n"
                               "z = zipfile.ZipFile('ours.zip')\n"
                               "assert z.testzip() is None\n"
                               "assert len(z.read('text')) == 3 * 1048576\n"},
                              nullptr, nullptr, &err),
                      0)
                << err.toStdString();
        }
    }
}
