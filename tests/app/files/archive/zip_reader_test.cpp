/*
 * Checks the zip reader against archives made by the zip tool, 7z and Python, and against copies
 * of them patched byte by byte. Tests usually build an archive in a temporary folder, load its
 * bytes, parse them and compare names, sizes, modes and decoded content with the source data.
 * Entries can be views on the loaded bytes, so the byte list has to outlive the archive parsed
 * from it. Many cases parse the same bytes again, so that a request starts from an entry that has
 * not been decoded. The archive container's own rules for order, replacement and removal are
 * tested as well.
 */
#include "archive_test_util.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <random>

using namespace quorvel::archive;
using namespace quorvel::archive::test;

namespace {

// The folders in the names make `zip -r` write directory entries too, which the first test looks
// up as "text/".
std::map<std::string, ByteList> sampleFiles()
{
    return {
        {"empty.txt", {}},
        {"one.bin", {0x2A}},
        {"text/notes.txt", textBytes(300000)},
        {"text/repeat.txt", ByteList(100000, 'a')},
        {"bin/random.bin", randomBytes(70000, 7)},
    };
}

// The files go into a subfolder, so that zipping from inside it gives names without the prefix and
// leaves the output archive out of its own input.
void writeAll(const ToolFolder &dir, const std::map<std::string, ByteList> &files, const QString &under = "src")
{
    for (const auto &[name, bytes] : files)
        dir.write(under + "/" + QString::fromStdString(name), bytes);
}

// Missing content and empty content both come back as an empty list, so a test that must tell them
// apart has to ask entryContentBytes itself.
ByteList contentOf(ZipEntry &entry)
{
    auto bytes = entryContentBytes(entry);
    return bytes ? bytes->toList() : ByteList();
}

// Puts `bytes` in place of every occurrence of `from` (same length).
void patchAll(ByteList &data, const std::string &from, const ByteList &to)
{
    // A different length would shift what follows and make the offsets stored in the archive
    // wrong.
    ASSERT_EQ(from.size(), to.size());
    int found = 0;
    // The scan covers the whole archive because a name stands twice, in the local header and in
    // the central directory, and both must change together.
    for (std::size_t i = 0; i + from.size() <= data.size(); ++i) {
        if (std::equal(from.begin(), from.end(), data.begin() + static_cast<long>(i))) {
            std::copy(to.begin(), to.end(), data.begin() + static_cast<long>(i));
            ++found;
        }
    }
    // A patch that matched nothing would leave the archive intact and let the test pass for the
    // wrong reason.
    ASSERT_GT(found, 0) << from;
}

} // namespace

// Archives made by the zip tool with each of its methods read back entry by entry.
TEST(ZipReader, ReadsWhatTheZipToolWrites)
{
    ToolFolder dir;
    const auto files = sampleFiles();
    writeAll(dir, files);
    // One run of the zip tool: its options and the method expected of entries worth compressing.
    struct Case
    {
        QStringList options;
        CompressionType method;
    };
    const std::vector<Case> cases = {
        {{"-0"}, CompressionType::none}, {{"-9"}, CompressionType::deflate}, {{"-Z", "bzip2"}, CompressionType::bzip2}};
    for (const Case &c : cases) {
        // The zip tool updates an archive that exists, so each method starts without one.
        QFile::remove(dir.path("out.zip"));
        ASSERT_EQ(dir.shell("cd src && zip -q -r " + c.options.join(' ') + " ../out.zip ."), 0);
        const ByteList zip = dir.read("out.zip");
        ZipArchive archive = readZipArchive(zip);
        // Counted because the loop checks just the entries that are there; a file missing from the
        // archive would otherwise go unnoticed.
        std::size_t seenFiles = 0;
        for (ZipEntry &entry : archive) {
            // Directory entries end in a slash and have no content; they are not in the sample
            // map, so they must not reach the lookup below.
            if (!entry.isFile) {
                EXPECT_EQ(entry.name.back(), '/');
                EXPECT_EQ(entry.size, 0);
                continue;
            }
            ++seenFiles;
            const auto it = files.find(entry.name);
            ASSERT_NE(it, files.end()) << entry.name;
            EXPECT_EQ(entry.size, static_cast<std::int64_t>(it->second.size())) << entry.name;
            EXPECT_EQ(entry.crc32, updateCrc32(it->second)) << entry.name;
            EXPECT_EQ(contentOf(entry), it->second) << entry.name;
            // The mask drops the file type bits that the mode also holds.
            EXPECT_EQ(entry.mode & 0777, 0644) << entry.name;
            EXPECT_GT(*entry.modificationTime, 1600000000);
            // Tiny content may be stored whatever method was asked for, so the empty and one-byte
            // files are left out.
            if (!it->second.empty() && entry.name != "one.bin" && c.method != CompressionType::none) {
                EXPECT_EQ(entry.compression, c.method) << entry.name;
            }
        }
        EXPECT_EQ(seenFiles, files.size());
        ASSERT_NE(archive.find("text/"), nullptr);
        EXPECT_FALSE(archive.find("text/")->isFile);
        EXPECT_EQ(archive.find("text/")->mode & 0777, 0755);
    }
}

// Stored entries stay views on the archive's buffer.
TEST(ZipReader, StoredContentSharesTheBuffer)
{
    ToolFolder dir;
    dir.write("a.txt", textBytes(5000));
    ASSERT_EQ(dir.run("zip", {"-q", "-0", "out.zip", "a.txt"}), 0);
    const ByteList zip = dir.read("out.zip");
    ZipArchive archive = readZipArchive(zip);
    auto bytes = entryContentBytes(archive.first());
    ASSERT_TRUE(bytes);
    // An address inside `zip` shows that no copy was made; comparing the content alone would not
    // tell.
    EXPECT_GE(bytes->data(), zip.data());
    EXPECT_LT(bytes->data(), zip.data() + zip.size());
    EXPECT_EQ(bytes->toList(), dir.read("a.txt"));
}

// Streamed input gives data descriptors; -fz forces zip64 fields.
TEST(ZipReader, DataDescriptorsAndZip64FromStreamedInput)
{
    ToolFolder dir;
    const ByteList data = textBytes(200000, 3);
    dir.write("data.txt", data);
    // Output to a pipe makes the zip tool write data descriptors (zip64-sized
    // ones for streamed input); -fz forces zip64 fields.
    const std::vector<std::pair<QString, bool>> cases = {
        {"cat data.txt | zip -q - - | cat > out.zip", true},
        {"cat data.txt | zip -q -fz - - | cat > out.zip", true},
        {"cat data.txt | zip -q -0 -fz out.zip -", false},
        {"zip -q -fz out.zip data.txt", false},
    };
    for (const auto &[command, descriptor] : cases) {
        // Two of the commands name out.zip as their archive, and zip would add to one left by the
        // round before.
        QFile::remove(dir.path("out.zip"));
        ASSERT_EQ(dir.shell(command), 0);
        const ByteList zip = dir.read("out.zip");
        ZipArchive archive = readZipArchive(zip);
        ASSERT_EQ(archive.count(), 1u) << command.toStdString();
        ZipEntry &entry = archive.first();
        // A streamed entry's size is not known when its local header is written, yet the entry has
        // to report it before any content is decoded.
        EXPECT_EQ(entry.size, 200000);
        EXPECT_EQ(contentOf(entry), data) << command.toStdString();
        // Bit 3 of the flags (value 8) says that the CRC and sizes follow the data. Piping through
        // cat makes the output unseekable, so zip cannot go back and fill in the header; with
        // out.zip as a real file it can, and the bit is expected clear.
        EXPECT_EQ(((*entry.readSource())->flags & 8) != 0, descriptor) << command.toStdString();
    }
}

// More than 65535 entries need the zip64 end records (written by Python here).
TEST(ZipReader, Zip64EndRecordsForManyEntries)
{
    ToolFolder dir;
    // The classic end record counts entries in 16 bits, so 70000 does not fit and Python has to
    // write the zip64 records.
    ASSERT_EQ(dir.run("python3",
                      {"-c",
                       "import zipfile\n"
                       "with zipfile.ZipFile('many.zip', 'w') as z:\n"
                       "    for i in range(70000):\n"
                       "        z.writestr('f%05d.txt' % i, str(i))\n"}),
              0);
    const ByteList zip = dir.read("many.zip");
    // The reader object is used directly because the end record is asked of it after the read.
    ZipReader reader;
    ZipArchive archive = reader.read(ByteInput(ByteSpan(zip)));
    ASSERT_EQ(archive.count(), 70000u);
    EXPECT_EQ(reader.endRecord().entryCount, 70000);
    // The last name also shows that the order of the archive is kept across all 70000 entries.
    EXPECT_EQ(archive.last().name, "f69999.txt");
    EXPECT_EQ(textOf(contentOf(archive.last())), "69999");
    EXPECT_EQ(textOf(contentOf(*archive.find("f12345.txt"))), "12345");
}

TEST(ZipReader, TraditionalEncryption)
{
    ToolFolder dir;
    const ByteList secret = textBytes(40000, 9);
    dir.write("plain.txt", std::string("not secret"));
    dir.write("secret.txt", secret);
    dir.write("tiny.txt", std::string("x"));
    ASSERT_EQ(dir.run("zip", {"-q", "out.zip", "plain.txt"}), 0);
    // This run adds to the out.zip of the line before, which gives one archive with both plain and
    // encrypted entries.
    ASSERT_EQ(dir.run("zip", {"-q", "-P", "hunter2", "out.zip", "secret.txt", "tiny.txt"}), 0);
    QFile::remove(dir.path("stream.zip"));
    // The data comes from standard input, so the entry gets a data descriptor and with it the
    // other kind of password check byte.
    ASSERT_EQ(dir.run("zip", {"-q", "-P", "hunter2", "stream.zip", "-"}, &secret), 0);
    const ByteList zip = dir.read("out.zip");

    // No password: the encrypted entries refuse, the others read.
    ZipArchive archive = readZipArchive(zip);
    EXPECT_EQ(textOf(contentOf(*archive.find("plain.txt"))), "not secret");
    for (const char *name : {"secret.txt", "tiny.txt"}) {
        try {
            entryContentInput(*archive.find(name));
            FAIL() << name;
        } catch (const ZipPasswordException &e) {
            EXPECT_EQ(std::string(e.what()), std::string("zip: wrong or missing password for ") + name);
        }
        // The mode stays: a later request fails the same way.
        EXPECT_THROW(entryContentInput(*archive.find(name)), ZipPasswordException);
    }

    // With the password (and a wrong one tried first) the content decodes.
    ZipReadOptions options;
    // The passwords are candidates for each entry. The traditional scheme checks one byte, which a
    // wrong password matches by chance about once in 256, so putting the wrong one first exercises
    // the way on to the next.
    options.passwords = {bytesOfText("wrong"), bytesOfText("hunter2")};
    ZipArchive withPassword = readZipArchive(zip, options);
    EXPECT_EQ(contentOf(*withPassword.find("secret.txt")), secret);
    EXPECT_EQ(textOf(contentOf(*withPassword.find("tiny.txt"))), "x");
    // The check byte of a streamed entry is the high byte of its DOS time.
    const ByteList stream = dir.read("stream.zip");
    ZipArchive streamed = readZipArchive(stream, options);
    // Makes sure that the entry really is a streamed one; without the bit the check byte would
    // come from the CRC instead.
    ASSERT_TRUE((*streamed.first().readSource())->flags & 8);
    EXPECT_EQ(contentOf(streamed.first()), secret);
    // The archive's bytes are unchanged after every attempt.
    EXPECT_EQ(zip, dir.read("out.zip"));

    // Decoding into a sink decrypts chunk by chunk.
    ZipArchive sinkArchive = readZipArchive(zip, options);
    ByteOutput out;
    decodeEntryChecked(**sinkArchive.find("secret.txt")->readSource(), out);
    EXPECT_EQ(out.toList(), secret);
}

TEST(ZipReader, WinZipAesFrom7z)
{
    if (!haveTool("7z"))
        GTEST_SKIP() << "7z is not installed";
    ToolFolder dir;
    const ByteList data = textBytes(100000, 11);
    dir.write("doc.txt", data);
    dir.write("empty.txt", ByteList());
    for (const char *mode : {"AES256", "AES128", "AES192"}) {
        QFile::remove(dir.path("aes.zip"));
        // 7z takes the password straight after -p, so the space belongs to it: "pass word".
        ASSERT_EQ(
            dir.run("7z", {"a", "-tzip", QString("-mem=") + mode, "-ppass word", "aes.zip", "doc.txt", "empty.txt"}),
            0);
        ByteList zip = dir.read("aes.zip");

        ZipArchive locked = readZipArchive(zip);
        ZipEntry &doc = *locked.find("doc.txt");
        // The encryption details are read from the headers, so they are known without a password.
        ASSERT_TRUE((*doc.readSource())->aes) << mode;
        EXPECT_EQ((*doc.readSource())->encryption, ZipEncryptionMode::aes);
        try {
            entryContentInput(doc);
            FAIL();
        } catch (const ZipPasswordException &e) {
            EXPECT_STREQ(e.what(), "password error");
        }

        ZipReadOptions options;
        options.passwords = {bytesOfText("pass word")};
        ZipArchive open = readZipArchive(zip, options);
        EXPECT_EQ(contentOf(*open.find("doc.txt")), data) << mode;
        // An empty file still has its salt, password check and authentication code, so it goes
        // through decryption like the others.
        EXPECT_TRUE(contentOf(*open.find("empty.txt")).empty());
        ZipArchive sinkArchive = readZipArchive(zip, options);
        ByteOutput out;
        decodeEntryChecked(**sinkArchive.find("doc.txt")->readSource(), out);
        EXPECT_EQ(out.toList(), data) << mode;

        // A flipped byte in the encrypted data fails the authentication code.
        const ZipReadEntry &read = **open.find("doc.txt")->readSource();
        (void)read;
        // Parsed without passwords and never decoded, so that its content still points at the
        // encrypted bytes in `zip`.
        ZipArchive probe = readZipArchive(zip);
        const ZipReadEntry &stored = **probe.find("doc.txt")->readSource();
        // The content begins with a salt of 8, 12 or 16 bytes and a 2-byte password check. At most
        // 18 bytes come before the encrypted data, so byte 40 lies in it for each key size and the
        // password itself is still accepted.
        const std::int64_t at = stored.content->data() - zip.data() + 40;
        // The flip is made in the buffer that the archives above are views on; the ones used from
        // here on are parsed afterwards.
        zip[static_cast<std::size_t>(at)] ^= 0x01;
        ZipArchive damaged = readZipArchive(zip, options);
        try {
            entryContentInput(*damaged.find("doc.txt"));
            FAIL();
        } catch (const ZipMacException &e) {
            EXPECT_STREQ(e.what(), "macs don't match");
        }
        ZipArchive damagedSink = readZipArchive(zip, options);
        ByteOutput ignored;
        // The sink way has to reach the same verdict, although output may have been written by the
        // time the code is compared.
        EXPECT_THROW(decodeEntryChecked(**damagedSink.find("doc.txt")->readSource(), ignored), ZipMacException);
    }
}

TEST(ZipReader, AesTruncatedContent)
{
    // An AES entry made by hand: the reader needs only its extra field and sizes.
    ToolFolder dir;
    // Python clears the encryption flag, so it is set in the bytes afterwards.
    ASSERT_EQ(dir.run("python3",
                      {"-c",
                       "import zipfile, struct\n"
                       "extra = struct.pack('<HHH2sBH', 0x9901, 7, 2, b'AE', 3, 0)\n"
                       "with zipfile.ZipFile('t.zip', 'w') as z:\n"
                       "    for name, n in (('a.bin', 27), ('b.bin', 28)):\n"
                       "        zi = zipfile.ZipInfo(name)\n"
                       "        zi.extra = extra\n"
                       "        z.writestr(zi, b'x' * n)\n"
                       "d = bytearray(open('t.zip', 'rb').read())\n"
                       "for sig, at in ((b'PK\\x03\\x04', 6), (b'PK\\x01\\x02', 8)):\n"
                       "    i = d.find(sig)\n"
                       "    while i >= 0:\n"
                       "        d[i + at] |= 1\n"
                       "        i = d.find(sig, i + 4)\n"
                       "open('t.zip', 'wb').write(d)\n"}),
              0);
    const ByteList zip = dir.read("t.zip");
    ZipArchive archive = readZipArchive(zip);
    ASSERT_EQ(archive.count(), 2u);
    // AE-2 entries carry no CRC-32.
    EXPECT_FALSE(archive.at(0).crc32);
    // Strength 3 is AES-256, whose fixed parts take 16 bytes of salt, 2 of password check and 10
    // of authentication code, 28 in all. The 27 bytes of a.bin are one short, while the 28 of
    // b.bin are complete with no data and get as far as the password.
    try {
        entryContentInput(archive.at(0));
        FAIL();
    } catch (const CodecException &e) {
        EXPECT_STREQ(e.what(), "zip: content of a.bin is truncated");
    }
    // Under the lenient check the same truncated entry gives an empty block instead of an
    // exception.
    EXPECT_EQ(entryContentBytes(archive.at(0), ContentCheck::lenient)->size(), 0);
    EXPECT_THROW(entryContentInput(archive.at(1)), ZipPasswordException);
}

// The odd archives of the edge cases, made by patching real ones.
TEST(ZipReader, EdgeCases)
{
    ToolFolder dir;
    dir.write("xux.txt", std::string("cp437"));
    dir.write("docs/readme.txt", std::string("read me"));
    // Gives three entries, since -r adds "docs/" itself; the counts below rely on that.
    ASSERT_EQ(dir.run("zip", {"-q", "-r", "out.zip", "xux.txt", "docs"}), 0);
    const ByteList original = dir.read("out.zip");

    // A name in code page 437 (0x81 is u with diaeresis); the directory entry.
    {
        ByteList zip = original;
        // The replacement has seven bytes like the original. In UTF-8 the u with diaeresis takes
        // two, so the name looked up below is one byte longer than the stored one.
        patchAll(zip, "xux.txt", ByteList{'x', 0x81, 'x', '.', 't', 'x', 't'});
        ZipArchive archive = readZipArchive(zip);
        ASSERT_NE(archive.find("x\xC3\xBCx.txt"), nullptr);
        ZipEntry *docs = archive.find("docs/");
        ASSERT_NE(docs, nullptr);
        // 493 is 0755 in decimal, and 0040000 is the directory type.
        EXPECT_EQ(docs->mode, 493 | 0040000);
        EXPECT_FALSE(docs->isFile);
        EXPECT_FALSE(entryContentInput(*docs));
    }
    // 100 bytes in front: local header offsets move by 100.
    {
        // The stored offsets are left as they were: a header recorded at 0 now lies at 100, and
        // the reader has to work out the shift. Filling with 'P' puts the first byte of a
        // signature at each position.
        ByteList zip(100, 'P');
        zip.insert(zip.end(), original.begin(), original.end());
        ZipArchive archive = readZipArchive(zip);
        ASSERT_EQ(archive.count(), 3u);
        EXPECT_EQ(textOf(contentOf(*archive.find("docs/readme.txt"))), "read me");
    }
    // A comment holding an end record signature: the real end record is taken.
    {
        ByteList zip = original;
        const std::string comment = std::string("PK\x05\x06", 4) + std::string(30, 'c');
        // With no comment the archive ends in the 2-byte comment length. The comment is 4 + 30 =
        // 34 bytes, so the low byte is enough.
        zip[zip.size() - 2] = static_cast<Byte>(comment.size());
        zip.insert(zip.end(), comment.begin(), comment.end());
        // Searching from the end meets the false signature first, and the 34 bytes from there
        // would be room for a whole 22-byte record, so the signature alone must not decide.
        ZipArchive archive = readZipArchive(zip);
        ASSERT_EQ(archive.count(), 3u);
        EXPECT_EQ(textOf(contentOf(*archive.find("xux.txt"))), "cp437");
    }
    // Deflate64 (method 9): the archive reads, the entry does not decode.
    {
        ByteList zip = original;
        ZipArchive probe = readZipArchive(zip);
        // Walks back from the content to the start of the local header: 30 fixed bytes, 15 of name
        // and the extra field.
        const std::int64_t local = (*probe.find("docs/readme.txt")->readSource())->content->data() - zip.data() - 30 -
            static_cast<std::int64_t>(std::string("docs/readme.txt").size()) -
            (*probe.find("docs/readme.txt")->readSource())->extra.size();
        // Offset 8 of the local header is the method. The central directory keeps the old one, so
        // the outcome below depends on the local header.
        zip[static_cast<std::size_t>(local + 8)] = 9;
        ZipArchive archive = readZipArchive(zip);
        ASSERT_EQ(archive.count(), 3u);
        ZipEntry &entry = *archive.find("docs/readme.txt");
        EXPECT_EQ(entryContentBytes(entry, ContentCheck::lenient)->size(), 0);
        // The lenient request has already been answered on the first archive, so the strict one
        // gets a new one.
        ZipArchive again = readZipArchive(zip);
        try {
            entryContentInput(*again.find("docs/readme.txt"));
            FAIL();
        } catch (const CodecException &e) {
            EXPECT_STREQ(e.what(), "zip: unsupported compression method for docs/readme.txt");
        }
    }
    // Not a zip at all; too short; empty; cut short anywhere: an error, never
    // an empty archive.
    std::vector<ByteList> junks{ByteList(), ByteList(21, 0), textBytes(5000)};
    // An end record takes at least 22 bytes, so the 21 zeros above are one short. The cuts stay
    // below the full size, since the whole archive would read properly.
    for (std::size_t cut = 0; cut < original.size(); cut += 7)
        junks.emplace_back(original.begin(), original.begin() + static_cast<long>(cut));
    for (const ByteList &junk : junks) {
        try {
            readZipArchive(junk);
            ADD_FAILURE() << junk.size() << " bytes read as a zip";
        } catch (const CodecException &e) {
            EXPECT_STREQ(e.what(), "not a zip archive");
        }
    }
}

TEST(ZipReader, DuplicateNamesAndUnicodePath)
{
    ToolFolder dir;
    ASSERT_EQ(dir.run("python3",
                      {"-c",
                       "import zipfile, struct, zlib, warnings\n"
                       "warnings.simplefilter('ignore')\n"
                       "with zipfile.ZipFile('dup.zip', 'w') as z:\n"
                       "    z.writestr('same.txt', b'first')\n"
                       "    z.writestr('other.txt', b'o')\n"
                       "    z.writestr('same.txt', b'second')\n"
                       "def up(name, real, crc):\n"
                       "    data = b'\\x01' + struct.pack('<I', crc) + real.encode()\n"
                       "    return struct.pack('<HH', 0x7075, len(data)) + data\n"
                       "with zipfile.ZipFile('up.zip', 'w') as z:\n"
                       "    a = zipfile.ZipInfo('plain-a.txt')\n"
                       "    a.extra = up('plain-a.txt', '\\u00e9t\\u00e9.txt', zlib.crc32(b'plain-a.txt'))\n"
                       "    z.writestr(a, b'a')\n"
                       "    b = zipfile.ZipInfo('plain-b.txt')\n"
                       "    b.extra = up('plain-b.txt', 'ignored.txt', 12345)\n"
                       "    z.writestr(b, b'b')\n"}),
              0);
    const ByteList dup = dir.read("dup.zip");
    ZipArchive archive = readZipArchive(dup);
    // Three entries were written under two names. The later "same.txt" supplies the content but
    // takes the place of the first, so it still comes before "other.txt".
    ASSERT_EQ(archive.count(), 2u);
    EXPECT_EQ(archive.first().name, "same.txt");
    EXPECT_EQ(textOf(contentOf(archive.first())), "second");

    const ByteList up = dir.read("up.zip");
    ZipArchive paths = readZipArchive(up);
    ASSERT_EQ(paths.count(), 2u);
    // The Unicode path field carries a CRC of the plain name it belongs to. For the first entry it
    // matches and the UTF-8 name is taken; for the second it is 12345, so the field counts as
    // stale and the plain name stays.
    EXPECT_EQ(paths.at(0).name, "\xC3\xA9t\xC3\xA9.txt");
    EXPECT_EQ(paths.at(1).name, "plain-b.txt");
}

TEST(ZipReader, SymbolicLinksAndDeclaredSizeLimit)
{
    ToolFolder dir;
    dir.write("target.txt", std::string("pointed at"));
    // With -y zip stores the link itself and not the file it points at, so the entry's content is
    // the target path.
    ASSERT_EQ(dir.shell("ln -s target.txt link && zip -q -y out.zip target.txt link"), 0);
    const ByteList zip = dir.read("out.zip");
    ZipArchive archive = readZipArchive(zip);
    ZipEntry &link = *archive.find("link");
    // 0xA1FF is 0120777 in octal: the symbolic link type with permissions 0777.
    EXPECT_EQ(link.mode, 0xA1FF);
    ASSERT_TRUE(link.linkTarget);
    EXPECT_EQ(*link.linkTarget, "target.txt");
    EXPECT_EQ(textOf(contentOf(link)), "target.txt");

    // A deflate entry that inflates beyond its declared size hits the limit.
    dir.write("big.txt", textBytes(5000));
    ASSERT_EQ(dir.run("zip", {"-q", "big.zip", "big.txt"}), 0);
    ByteList big = dir.read("big.zip");
    ZipArchive probe = readZipArchive(big);
    // Patch the declared size (central directory) down to 10.
    const std::uint32_t crc = *probe.first().crc32;
    // The 46 bytes are the fixed part of a central directory header. The end record follows the
    // last one, so the bound misses none.
    for (std::size_t i = 0; i + 46 < big.size(); ++i) {
        if (big[i] == 0x50 && big[i + 1] == 0x4B && big[i + 2] == 1 && big[i + 3] == 2) {
            // The size field at offset 24 is stored low byte first, so 10, 0, 0, 0 declares 10
            // bytes for content of 5000.
            big[i + 24] = 10;
            big[i + 25] = big[i + 26] = big[i + 27] = 0;
        }
    }
    ZipArchive lying = readZipArchive(big);
    // The local header was not patched, so a size of 10 shows that the entry takes its size from
    // the central directory.
    EXPECT_EQ(lying.first().size, 10);
    (void)crc;
    try {
        entryContentInput(lying.first());
        FAIL();
    } catch (const OutputLimitException &e) {
        EXPECT_STREQ(e.what(), "The decoded data is larger than the 10 bytes allowed");
    }
}

// Truncations and bit flips of real archives: the reader and the content
// requests either give the right bytes or refuse with the codec exceptions.
TEST(ZipReader, DamagedArchivesNeverGiveWrongBytes)
{
    ToolFolder dir;
    const ByteList a = textBytes(3000, 5);
    const ByteList b = randomBytes(500, 6);
    dir.write("a.txt", a);
    dir.write("b.bin", b);
    ASSERT_EQ(dir.run("zip", {"-q", "-9", "out.zip", "a.txt", "b.bin"}), 0);
    const ByteList original = dir.read("out.zip");
    const std::map<std::string, ByteList> expected = {{"a.txt", a}, {"b.bin", b}};

    // Shared by the cuts and the flips. A CodecException counts as a refusal; an exception of an
    // unrelated type leaves the lambda and fails the test.
    const auto check = [&](const ByteList &zip) {
        ZipArchive archive;
        try {
            archive = readZipArchive(zip);
        } catch (const CodecException &) {
            return; // refused as a whole: fine
        }
        for (ZipEntry &entry : archive) {
            try {
                auto bytes = entryContentBytes(entry);
                const auto it = expected.find(entry.name);
                // A flip can change the name or leave the entry without content, and then there is
                // nothing to compare with.
                if (it != expected.end() && bytes) {
                    ASSERT_EQ(bytes->toList(), it->second) << entry.name;
                }
            } catch (const CodecException &) {
                // refused: fine
            }
        }
    };
    // The last cut is the full length, so the undamaged archive is checked as well.
    for (std::size_t cut = 0; cut <= original.size(); ++cut)
        check(ByteList(original.begin(), original.begin() + static_cast<long>(cut)));
    // A fixed seed repeats the same 3000 damaged archives on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        ByteList zip = original;
        // One to three flips. Two can hit the same bit and cancel out, which check() accepts since
        // the bytes are then right.
        const int flips = 1 + static_cast<int>(rng() % 3);
        for (int f = 0; f < flips; ++f)
            zip[rng() % zip.size()] ^= static_cast<Byte>(1u << (rng() % 8));
        check(zip);
    }
}

TEST(ZipArchiveModel, FirstLastPutAndRemove)
{
    ZipArchive archive;
    EXPECT_THROW(archive.first(), StateError);
    try {
        lastArchiveEntry(archive);
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "No element");
    }
    archive.put(ZipEntry::fromBytes("a", ByteBlock::owned({1})));
    // Addresses are compared, so with one entry both functions must return the stored object and
    // not a copy.
    EXPECT_EQ(&firstArchiveEntry(archive), &lastArchiveEntry(archive));
    archive.put(ZipEntry::fromBytes("b", ByteBlock::owned({2})));
    // Putting a name that exists replaces the entry in place: "a" stays first and the count stays
    // 2. The size is 1 either way, so the content 3 is what proves the replacement.
    archive.put(ZipEntry::fromBytes("a", ByteBlock::owned({3})));
    EXPECT_EQ(archive.count(), 2u);
    EXPECT_EQ(archive.first().name, "a");
    EXPECT_EQ(archive.first().size, 1);
    EXPECT_EQ((*entryContentBytes(archive.first()))[0], 3);
    EXPECT_EQ(archive.last().name, "b");
    archive.put(ZipEntry::fromBytes("c", ByteBlock::owned({})));
    EXPECT_EQ(archive.last().name, "c");
    // Replacing by index also has to update the lookup by name, so that "a" is gone and "z" leads
    // to position 0.
    archive.setAt(0, ZipEntry::fromBytes("z", ByteBlock::owned({})));
    EXPECT_EQ(archive.find("a"), nullptr);
    EXPECT_EQ(archive.find("z"), &archive.at(0));
    archive.removeAt(0);
    // An index past the end is ignored. The list was z, b, c and is now b, c, so the lookup for
    // "c" must have moved from 2 to 1.
    archive.removeAt(7);
    EXPECT_EQ(archive.count(), 2u);
    EXPECT_EQ(archive.find("c"), &archive.at(1));
    archive.close();
    EXPECT_TRUE(archive.isEmpty());
}

TEST(ZipReader, EncryptedEntriesOfUnknownMethodsAndTheSinkWay)
{
    ToolFolder dir;
    dir.write("e.txt", textBytes(3000, 31));
    ASSERT_EQ(dir.run("zip", {"-q", "-P", "pw", "e.zip", "e.txt"}), 0);
    ByteList zip = dir.read("e.zip");
    // The archive starts with the local header of its single entry, so offset 8 of the file is the
    // method field.
    zip[8] = 9; // the local header's method: deflate64, which is not read here
    ZipArchive archive = readZipArchive(zip);
    ZipReadEntry &r = **archive.first().readSource();
    ASSERT_EQ(r.encryption, ZipEncryptionMode::zipCrypto);
    ByteOutput out;
    try {
        // The sink way looks at the method before the password, so without any password the
        // unknown method is what it reports.
        decodeEntryToSink(r, out);
        FAIL();
    } catch (const CodecException &e) {
        EXPECT_STREQ(e.what(), "zip: unsupported compression method for e.txt");
    }
    // decodeEntry decrypts first, so the password is what it reports.
    EXPECT_THROW(decodeEntry(r, true), ZipPasswordException);
    // Under the lenient guard the sink way gives no error and no content for the
    // unknown method, and the password error for a known one.
    ByteOutput quiet;
    // The second argument selects the lenient mode, in which the exception for the unknown method
    // becomes a result that tests as false.
    EXPECT_FALSE(guardedDecode("zip", false, [&] {
        decodeEntryChecked(r, quiet);
        return true;
    }));
    // The refusal must come before the first byte is written to the sink.
    EXPECT_EQ(quiet.length(), 0);
    ZipArchive known = readZipArchive(dir.read("e.zip"));
    ByteOutput refused;
    // A password error passes through even the lenient guard, so a caller can tell a locked entry
    // from one with no readable content.
    EXPECT_THROW(guardedDecode("zip", false,
                               [&] {
                                   decodeEntryChecked(**known.first().readSource(), refused);
                                   return true;
                               }),
                 ZipPasswordException);
}
