/*
 * Runs the archive probe as a separate program and checks its exit code, output and error text.
 * Test data is written to a working folder, packed by the usual command-line tools and read by the
 * probe, or packed by the probe and checked by those tools, so a mistake shared by our own reader
 * and writer would still show. Later tests cover the output limit, and files longer than one read
 * piece. The tools have to be installed where the tests run.
 */
#include "archive_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace quorvel::archive;
using namespace quorvel::archive::test;

namespace {

// ARCHIVE_PROBE has to be defined as a string literal when this is compiled, because
// QStringLiteral works on the literal itself. It is the program passed to each probe run below.
const QString probe = QStringLiteral(ARCHIVE_PROBE);

} // namespace

TEST(ArchiveProbe, ListsExtractsDecodesAndZips)
{
    ToolFolder dir;
    const ByteList text = textBytes(100000, 40);
    dir.write("repo-2.0/manifest.json", std::string("{}"));
    dir.write("repo-2.0/src/main.ht", text);
    ASSERT_EQ(dir.run("zip", {"-q", "-r", "m.zip", "repo-2.0"}), 0);

    QByteArray out, err;
    // Where a run has to succeed, its error text is added to the failure message, as the exit code
    // alone would not tell what went wrong.
    ASSERT_EQ(dir.run(probe, {"list", "m.zip"}, nullptr, &out, &err), 0) << err.toStdString();
    // The listing separates its columns with tabs: the name is followed by the unpacked size of
    // 100000 bytes.
    EXPECT_TRUE(out.contains("repo-2.0/src/main.ht\t100000\t")) << out.toStdString();
    EXPECT_TRUE(out.contains("\tdeflate\t")) << out.toStdString();

    // The single top folder is left out on extraction, so "repo-2.0/src/main.ht" lands in
    // "into/src/main.ht".
    ASSERT_EQ(dir.run(probe, {"extract", "m.zip", "into"}, nullptr, nullptr, &err), 0) << err.toStdString();
    EXPECT_EQ(dir.read("into/src/main.ht"), text);
    EXPECT_EQ(textOf(dir.read("into/manifest.json")), "{}");

    // "zip:" with an entry's name decodes that one entry to the output; here the name keeps its
    // top folder, as it is stored in the archive.
    ASSERT_EQ(dir.run(probe, {"decode", "zip:repo-2.0/src/main.ht", "m.zip"}, nullptr, &out), 0);
    EXPECT_EQ(ByteList(out.begin(), out.end()), text);

    ASSERT_EQ(dir.run(probe, {"zip", "into", "ours.zip"}, nullptr, nullptr, &err), 0) << err.toStdString();
    ASSERT_EQ(dir.run("unzip", {"-tq", "ours.zip"}), 0);
    ASSERT_EQ(dir.run("unzip", {"-p", "ours.zip", "src/main.ht"}, nullptr, &out), 0);
    EXPECT_EQ(ByteList(out.begin(), out.end()), text);

    // A refused archive writes nothing and says why.
    ASSERT_EQ(dir.shell("ln -s /etc/passwd repo-2.0/evil && zip -q -r -y bad.zip repo-2.0"), 0);
    // The -y option above stored the link itself and not the file it points to, so the probe meets
    // a real link entry and must refuse the whole archive before making the target folder.
    EXPECT_EQ(dir.run(probe, {"extract", "bad.zip", "nothing"}, nullptr, nullptr, &err), 1);
    EXPECT_TRUE(err.contains("holds a link to another file (repo-2.0/evil)")) << err.toStdString();
    EXPECT_FALSE(QDir(dir.path("nothing")).exists());

    EXPECT_EQ(dir.run(probe, {"decode", "bogus", "m.zip"}, nullptr, nullptr, &err), 1);
    // With no arguments the probe also ends with 1, and prints its usage to the error output.
    EXPECT_EQ(dir.run(probe, {}, nullptr, nullptr, &err), 1);
    EXPECT_TRUE(err.startsWith("usage:"));
}

TEST(ArchiveProbe, StreamsOfTheReferenceToolsDecode)
{
    ToolFolder dir;
    const ByteList text = textBytes(500000, 41);
    dir.write("t.txt", text);
    struct Case
    {
        QString make;
        QString format;
    };
    // Each command leaves its stream in t.out, so the loop can decode them alike. The last one
    // uses Python because it needs bare deflate data: window bits of -15 make zlib leave out its
    // header and checksum.
    const std::vector<Case> cases = {
        {"xz -c t.txt > t.out", "xz"},
        {"xz -c --x86 --lzma2 t.txt > t.out", "xz"},
        {"xz --format=lzma -c t.txt > t.out", "lzma"},
        {"zstd -q -c -19 t.txt > t.out", "zstd"},
        {"bzip2 -1 -c t.txt > t.out", "bzip2"},
        {"bzip2 -9 -c t.txt > t.out", "bzip2"},
        {"python3 -c \"import zlib,sys; c=zlib.compressobj(6, zlib.DEFLATED, -15); "
         "d=open('t.txt','rb').read(); open('t.out','wb').write(c.compress(d)+c.flush())\"",
         "deflate"},
    };
    for (const Case &c : cases) {
        // Stops the test if the tool fails, since t.out could still hold the stream of the case
        // before and decode without complaint.
        ASSERT_EQ(dir.shell(c.make), 0) << c.make.toStdString();
        QByteArray out, err;
        ASSERT_EQ(dir.run(probe, {"decode", c.format, "t.out"}, nullptr, &out, &err), 0)
            << c.make.toStdString() << err.toStdString();
        EXPECT_EQ(ByteList(out.begin(), out.end()), text) << c.make.toStdString();
    }
    // Our encoders' output passes the reference tools' tests.
    for (const auto &[format, check] :
         std::vector<std::pair<QString, QString>>{{"zstd", "zstd -q -t"}, {"bzip2", "bzip2 -t"}, {"xz", "xz -t"}}) {
        QByteArray packed;
        if (dir.run(probe, {"encode", format, "1", "t.txt"}, nullptr, &packed) != 0)
            continue; // not in this build
        // The packed bytes go through a file that the shell feeds to the tool's own check, so the
        // tool never learns a file name that could hint at the format.
        dir.write("ours.bin", ByteList(packed.begin(), packed.end()));
        EXPECT_EQ(dir.shell(check + " < ours.bin"), 0) << format.toStdString();
    }
}

// The probe's decode takes the library's output limit, and an empty result is an
// empty output with success.
TEST(ArchiveProbe, DecodeKeepsToTheOutputLimitAndWritesEmptyResults)
{
    ToolFolder dir;
    const ByteList text = textBytes(500000, 42);
    dir.write("t.txt", text);
    dir.write("empty.txt", ByteList());
    ASSERT_EQ(dir.shell("zstd -q -c t.txt > t.zst && zstd -q -c empty.txt > empty.zst && xz -c t.txt > t.xz"), 0);

    QByteArray out, err;
    // Both formats are tried, as the limit has to hold in each decoder.
    for (const QString &format : {QStringLiteral("zstd"), QStringLiteral("xz")}) {
        const QString file = format == "zstd" ? "t.zst" : "t.xz";
        // The text is 500000 bytes, so a limit of 1000 must end the run with 1, and no more than
        // 1000 bytes may have been written by then.
        EXPECT_EQ(dir.run(probe, {"decode", "--max-output", "1000", format, file}, nullptr, &out, &err), 1);
        EXPECT_TRUE(err.contains("larger than the 1000 bytes allowed")) << err.toStdString();
        EXPECT_LE(out.size(), 1000);
        // The limit is inclusive: a result of exactly 500000 bytes still passes.
        ASSERT_EQ(dir.run(probe, {"decode", "--max-output", "500000", format, file}, nullptr, &out, &err), 0)
            << err.toStdString();
        EXPECT_EQ(ByteList(out.begin(), out.end()), text);
    }
    // A negative number, a number with a unit and an empty text are each refused with the same
    // message.
    for (const QString &bad : {QStringLiteral("-1"), QStringLiteral("12k"), QStringLiteral("")}) {
        EXPECT_EQ(dir.run(probe, {"decode", "--max-output", bad, "zstd", "t.zst"}, nullptr, &out, &err), 1);
        EXPECT_TRUE(err.contains("--max-output takes a count of bytes")) << err.toStdString();
    }

    // An empty file still packs to a valid frame, so decoding it succeeds with no output and no
    // complaint.
    ASSERT_EQ(dir.run(probe, {"decode", "zstd", "empty.zst"}, nullptr, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

// The probe reads a zstd file in pieces of a fixed size: a stream several pieces long,
// with a frame header that straddles the end of the first piece (the decoder looks at
// a header before it reads it), decodes whole, and a cut copy fails as it does in memory.
TEST(ArchiveProbe, AZstdFileLongerThanOneReadPieceDecodes)
{
    ToolFolder dir;
    const ByteList first = textBytes(300000, 43);
    const ByteList second = textBytes(8000000, 44);
    dir.write("a.txt", first);
    dir.write("b.txt", second);
    ASSERT_EQ(dir.shell("zstd -q -1 -c a.txt > a.zst && zstd -q -1 -c b.txt > b.zst"), 0);
    const ByteList a = dir.read("a.zst");
    const ByteList b = dir.read("b.zst");
    constexpr std::size_t piece = 1 << 20;
    // The first frame and the 8 header bytes of the skippable one must fit before the chosen
    // point; otherwise the unsigned subtraction below would wrap round to a huge size.
    ASSERT_LT(a.size() + 8, piece - 5);
    // a skippable frame whose end puts the next header 5 bytes before the piece's end
    const std::uint32_t skipped = std::uint32_t(piece - 5 - a.size() - 8);
    // If a.zst took 100000 bytes, skipped would be 1048576 - 5 - 100000 - 8 = 948563. The next
    // frame would then start at 100000 + 8 + 948563 = 1048571, with 5 bytes of it in the first
    // piece and the rest in the second.
    ByteList stream = a;
    for (std::uint32_t v : {0x184D2A50u, skipped})
        for (int i = 0; i < 4; ++i)
            stream.push_back(std::uint8_t(v >> (8 * i)));
    // Fills the body of the skippable frame, which a decoder passes over, so these bytes must not
    // show up in the output. The second text's frame follows directly.
    stream.resize(stream.size() + skipped, 0x5A);
    stream.insert(stream.end(), b.begin(), b.end());
    // Makes sure the decoder has to fetch a third piece, whatever the compressed size turned out
    // to be.
    ASSERT_GT(stream.size(), 2 * piece);
    dir.write("s.zst", stream);

    QByteArray out, err;
    ASSERT_EQ(dir.run(probe, {"decode", "zstd", "s.zst"}, nullptr, &out, &err), 0) << err.toStdString();
    ByteList expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not millions of byte
    // values.
    EXPECT_TRUE(ByteList(out.begin(), out.end()) == expected) << out.size() << " bytes";

    // Cutting 100 bytes leaves the last frame without its end, while the earlier ones stay whole.
    stream.resize(stream.size() - 100);
    dir.write("cut.zst", stream);
    EXPECT_EQ(dir.run(probe, {"decode", "zstd", "cut.zst"}, nullptr, &out, &err), 1);
    EXPECT_TRUE(err.contains("ZstdFrameException: Block is truncated")) << err.toStdString();
}

// The xz, lzma and bzip2 files are read in pieces too: two streams back to back,
// each longer than a piece, decode whole, and a cut copy fails.
TEST(ArchiveProbe, XzLzmaAndBzip2FilesLongerThanOneReadPieceDecode)
{
    ToolFolder dir;
    // Random bytes hardly compress, which keeps the packed stream longer than a read piece; the
    // text added after them gives the encoders something to shrink as well.
    ByteList first = randomBytes(1500000, 45);
    const ByteList text = textBytes(2000000, 46);
    first.insert(first.end(), text.begin(), text.end());
    const ByteList second = randomBytes(1200000, 47);
    dir.write("a.txt", first);
    dir.write("b.txt", second);
    struct Case
    {
        QString format;
        QString make; // from a.txt and b.txt to s.out
        bool twoStreams;
    };
    // The second command appends with >>, so s.out holds two complete streams made at different
    // levels. The lzma case has one stream, and its expected result is a.txt alone.
    const std::vector<Case> cases = {
        {"xz", "xz -c -6 a.txt > s.out && xz -c -1 b.txt >> s.out", true},
        {"bzip2", "bzip2 -c -9 a.txt > s.out && bzip2 -c -1 b.txt >> s.out", true},
        {"lzma", "xz --format=lzma -c a.txt > s.out", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        ASSERT_EQ(dir.shell(c.make), 0);
        ByteList stream = dir.read("s.out");
        // 3 << 19 is 1572864 bytes, one and a half pieces, so a stream that passes needs at least
        // two reads.
        ASSERT_GT(stream.size(), std::size_t(3) << 19); // the pieces are 1 MiB
        ByteList expected = first;
        if (c.twoStreams)
            expected.insert(expected.end(), second.begin(), second.end());
        QByteArray out, err;
        ASSERT_EQ(dir.run(probe, {"decode", c.format, "s.out"}, nullptr, &out, &err), 0) << err.toStdString();
        EXPECT_TRUE(ByteList(out.begin(), out.end()) == expected) << out.size() << " bytes";

        // The end of the last stream is lost, so the probe must report a failure and not pass off
        // the part it decoded as the whole.
        stream.resize(stream.size() - 100);
        dir.write("cut.out", stream);
        EXPECT_EQ(dir.run(probe, {"decode", c.format, "cut.out"}, nullptr, &out, &err), 1);
        // The wording may differ between the formats, so it is enough that the probe says
        // something.
        EXPECT_FALSE(err.isEmpty());
    }
}
