#include "archive_test_util.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/deflate_codec.h"
#include "app/files/archive/module_archive.h"

#include <gtest/gtest.h>

using namespace quorvel::archive;
using namespace quorvel::archive::test;

namespace {

// A zip written by Python with the given names and contents as they stand.
ByteList pythonZip(const ToolFolder &dir, const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string script = "import zipfile\nwith zipfile.ZipFile('p.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n";
    for (const auto &[name, data] : entries) {
        std::string quotedName, quotedData;
        for (char c : name)
            quotedName += c == '\\' ? std::string("\\\\") : std::string(1, c);
        script += "    z.writestr(zipfile.ZipInfo('" + quotedName + "'), b'" + data + "')\n";
    }
    QFile::remove(dir.path("p.zip"));
    if (dir.run("python3", {"-c", QString::fromStdString(script)}) != 0)
        throw std::runtime_error("python could not write the zip");
    return dir.read("p.zip");
}

// One entry of a zip built byte by byte, for the shapes no tool writes.
struct RawEntry
{
    std::string name;
    // The bytes as stored; the CRC-32 is taken over them, so entries of method 8
    // here are only fit for refusals that come before any decoding.
    ByteList stored;
    int method = 0;
    std::uint64_t size = 0; // the declared uncompressed size
    int sharesHeaderOf = -1; // points the directory record at another entry's header
    bool zip64 = false; // the size goes in a zip64 extra field
    std::uint32_t unixMode = 0; // when set, the entry is made on Unix with this mode
};

void putLe(ByteList &out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<Byte>(value >> (8 * i)));
}

RawEntry storedEntry(const std::string &name, const std::string &text)
{
    return {name, ByteList(text.begin(), text.end()), 0, text.size()};
}

ByteList rawZip(const std::vector<RawEntry> &entries)
{
    ByteList out, central;
    std::vector<std::uint64_t> offsets;
    for (const RawEntry &e : entries) {
        offsets.push_back(out.size());
        const std::uint32_t crc = updateCrc32(ByteSpan(e.stored));
        putLe(out, 0x04034B50, 4);
        putLe(out, 20, 2);
        putLe(out, 0, 2);
        putLe(out, e.method, 2);
        putLe(out, 0, 4);
        putLe(out, crc, 4);
        putLe(out, e.stored.size(), 4);
        putLe(out, e.zip64 ? 0xFFFFFFFF : e.size, 4);
        putLe(out, e.name.size(), 2);
        putLe(out, 0, 2);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry &e = entries[i];
        const std::uint64_t offset = e.sharesHeaderOf >= 0 ? offsets[std::size_t(e.sharesHeaderOf)] : offsets[i];
        putLe(central, 0x02014B50, 4);
        putLe(central, e.unixMode != 0 ? 0x0314 : 20, 2);
        putLe(central, 20, 2);
        putLe(central, 0, 2);
        putLe(central, e.method, 2);
        putLe(central, 0, 4);
        putLe(central, updateCrc32(ByteSpan(e.stored)), 4);
        putLe(central, e.stored.size(), 4);
        putLe(central, e.zip64 ? 0xFFFFFFFF : e.size, 4);
        putLe(central, e.name.size(), 2);
        putLe(central, e.zip64 ? 12 : 0, 2);
        putLe(central, 0, 2 + 2 + 2);
        putLe(central, std::uint64_t(e.unixMode) << 16, 4);
        putLe(central, offset, 4);
        central.insert(central.end(), e.name.begin(), e.name.end());
        if (e.zip64) {
            putLe(central, 1, 2);
            putLe(central, 8, 2);
            putLe(central, e.size, 8);
        }
    }
    const std::uint64_t directoryOffset = out.size();
    out.insert(out.end(), central.begin(), central.end());
    putLe(out, 0x06054B50, 4);
    putLe(out, 0, 4);
    putLe(out, entries.size(), 2);
    putLe(out, entries.size(), 2);
    putLe(out, central.size(), 4);
    putLe(out, directoryOffset, 4);
    putLe(out, 0, 2);
    return out;
}

std::string catalogMessage(const ByteList &zip)
{
    try {
        unpackModuleArchive(zip);
    } catch (const CatalogError &e) {
        return e.message();
    }
    return "no error";
}

} // namespace

TEST(ModuleArchive, UnpacksTheFilesBelowTheTopFolder)
{
    ToolFolder dir;
    dir.write("repo-1.0/manifest.json", std::string("{\"name\": \"m\"}"));
    dir.write("repo-1.0/src/a.ht", std::string("print 1"));
    dir.write("repo-1.0/bin/blob", ByteList{'a', 0, 'b'});
    dir.write("repo-1.0/bin/latin", ByteList{0xE9, 't', 0xE9});
    ASSERT_EQ(dir.run("zip", {"-q", "-r", "v.zip", "repo-1.0"}), 0);
    const ByteList zip = dir.read("v.zip");
    const auto files = unpackModuleArchive(zip);
    std::vector<std::string> paths;
    for (const auto &[bytes, info] : files)
        paths.push_back(info.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"bin/blob", "bin/latin", "manifest.json", "src/a.ht"}));
    EXPECT_EQ(files[0].second.size, 3);
    EXPECT_FALSE(files[0].second.text);
    EXPECT_EQ(files[0].first.toList(), (ByteList{'a', 0, 'b'}));
    EXPECT_FALSE(files[1].second.text);
    EXPECT_EQ(files[2].second.text, std::optional<std::string>("{\"name\": \"m\"}"));
    EXPECT_EQ(textOf(files[3].first.span()), "print 1");

    // Backslashes read as slashes; a name without a slash is its own path.
    const ByteList other = pythonZip(dir, {{"repo\\sub\\file", "x"}, {"top.txt", "t"}});
    const auto more = unpackModuleArchive(other);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more[0].second.path, "sub/file");
    EXPECT_EQ(more[1].second.path, "top.txt");
}

TEST(ModuleArchive, RefusesPathsAndLinksLeadingOut)
{
    ToolFolder dir;
    const std::string outside = "A file of the version leads out of the folder of the module: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"repo/../x", "../x"},
        {"repo/a/../../x", "a/../../x"},
        {"repo//etc/passwd", "/etc/passwd"},
        {"repo/C:/Windows/x", "C:/Windows/x"},
        {"repo/c:x", "c:x"},
        {"repo\\..\\x", "../x"},
        {"repo/a/.. /x", "a/.. /x"},
        {"repo/a/.../x", "a/.../x"},
        {"repo/a.txt:stream", "a.txt:stream"},
        // Whole names at a root or a drive, whatever their first part.
        {"/abs/escape.txt", "/abs/escape.txt"},
        {"C:/x", "C:/x"},
        {"C:\\x", "C:/x"},
        {"c:repo/x", "c:repo/x"},
        {"../x", "../x"},
    };
    for (const auto &[name, inner] : cases) {
        const ByteList zip = pythonZip(dir, {{"repo/ok.txt", "fine"}, {name, "evil"}});
        EXPECT_EQ(catalogMessage(zip), outside + inner) << name;
    }
    // Names that only look odd stay inside.
    for (const std::string name : {"repo/a..b/x", "repo/..a", "repo/.hidden", "repo/a/./b"}) {
        const ByteList zip = pythonZip(dir, {{name, "ok"}});
        EXPECT_EQ(unpackModuleArchive(zip).size(), 1u) << name;
    }

    dir.write("repo/real.txt", std::string("r"));
    ASSERT_EQ(dir.shell("ln -s ../../etc/passwd repo/link && zip -q -r -y l.zip repo"), 0);
    EXPECT_EQ(catalogMessage(dir.read("l.zip")),
              "The version holds a link to another file (repo/link): such a module is not installed from GitHub.");
}

TEST(ModuleArchive, UnreadableEmptyDamagedAndEncrypted)
{
    ToolFolder dir;
    // Bytes that are no zip do not read; a zip without entries is empty.
    EXPECT_EQ(catalogMessage(textBytes(2000)), "The archive of the version does not read: not a zip archive");
    EXPECT_EQ(catalogMessage(ByteList()), "The archive of the version does not read: not a zip archive");
    EXPECT_EQ(catalogMessage(rawZip({})), "The archive of the version is empty or broken.");

    // A zip64 locator pointing nowhere ends the reading with no entries.
    ByteList bogus(22 + 20, 0);
    const ByteList locator{0x50, 0x4B, 0x06, 0x07, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    std::copy(locator.begin(), locator.end(), bogus.begin());
    bogus[20] = 0x50, bogus[21] = 0x4B, bogus[22] = 0x05, bogus[23] = 0x06;
    EXPECT_EQ(catalogMessage(bogus), "The archive of the version is empty or broken.");

    // A damaged file is refused, not installed empty.
    dir.write("repo/a.txt", textBytes(4000));
    ASSERT_EQ(dir.run("zip", {"-q", "-r", "v.zip", "repo"}), 0);
    ByteList zip = dir.read("v.zip");
    zip[200] ^= 0xFF; // inside the deflate data of a.txt
    const std::string message = catalogMessage(zip);
    EXPECT_EQ(message.rfind("The archive of the version does not read: ", 0), 0u) << message;

    dir.write("repo/b.txt", std::string("secret"));
    ASSERT_EQ(dir.run("zip", {"-q", "-P", "pw", "e.zip", "repo/b.txt"}), 0);
    const ByteList encrypted = dir.read("e.zip");
    EXPECT_THROW(unpackModuleArchive(encrypted), ZipPasswordException);
}

TEST(ModuleArchive, LeadsOutOfFolderRules)
{
    EXPECT_TRUE(leadsOutOfFolder("\\\\server\\share\\x"));
    EXPECT_TRUE(leadsOutOfFolder(".."));
    EXPECT_FALSE(leadsOutOfFolder(""));
    EXPECT_FALSE(leadsOutOfFolder("a/b.c"));
    EXPECT_EQ(textOfFile(ByteList{'o', 'k'}), std::optional<std::string>("ok"));
    EXPECT_FALSE(textOfFile(ByteList{0xC0, 0x80})); // an overlong form is not UTF-8
}

// Zips whose unpacked size has no relation to their bytes: entries sharing
// stored bytes, declared sizes beyond the cap (zip64 ones of 2^63 and more
// among them). All are refused before any entry is decoded: the stored data
// of the large ones is not even valid deflate.
TEST(ModuleArchive, RefusesArchivesThatUnpackBeyondTheCap)
{
    const std::string tooLarge = "The files of the version unpack to more than 64 MiB, the most a module may hold.";
    ASSERT_EQ(kModuleUnpackedSizeLimit, std::int64_t(64) << 20);
    const ByteList junk(40, 0xEE);
    const std::uint64_t half = std::uint64_t(kModuleUnpackedSizeLimit) / 2;
    const std::vector<std::pair<std::vector<RawEntry>, std::string>> cases = {
        {{storedEntry("top/a.txt", "aaaa"), {"top/b.txt", bytesOfText("aaaa"), 0, 4, 0}},
         "Two entries of the archive of the version share their stored bytes: top/a.txt and top/b.txt"},
        {{{"top/a.bin", junk, 8, half + 1}, {"top/b.bin", junk, 8, half}}, tooLarge},
        {{{"top/a.bin", junk, 8, std::uint64_t(kModuleUnpackedSizeLimit) + 1}}, tooLarge},
        {{{"top/a.bin", junk, 8, std::uint64_t(1) << 63, -1, true}}, tooLarge},
        {{{"top/a.bin", junk, 8, ~std::uint64_t(0) - 1, -1, true}}, tooLarge},
        // A link whose declared size is no path's: its target is never decoded.
        {{{"top/link", junk, 8, std::uint64_t(1) << 30, -1, false, 0120777}},
         "The version holds a link to another file (top/link): such a module is not installed from GitHub."},
    };
    for (const auto &[entries, message] : cases) {
        SCOPED_TRACE(entries.front().name + " " + std::to_string(entries.front().size));
        EXPECT_EQ(catalogMessage(rawZip(entries)), message);
    }

    // The shapes just inside: stored bytes side by side, and sizes that add up
    // to exactly the cap are judged on their content.
    const ByteList sideBySide = rawZip({storedEntry("top/a.txt", "aa"), storedEntry("top/b.txt", "bb")});
    const auto side = unpackModuleArchive(sideBySide); // views the zip's bytes
    ASSERT_EQ(side.size(), 2u);
    EXPECT_EQ(textOf(side[1].first.span()), "bb");
    const std::string atCap = catalogMessage(rawZip({{"top/a.bin", junk, 8, half}, {"top/b.bin", junk, 8, half}}));
    EXPECT_EQ(atCap.rfind("The archive of the version does not read: ", 0), 0u) << atCap;

    // A real deflate bomb: a file of zeros past the cap, stored in 70 KB.
    const ByteList plain(std::size_t(kModuleUnpackedSizeLimit) + 1, 0);
    ByteInput zeros{ByteSpan(plain)};
    ByteOutput packed;
    deflateInto(zeros, packed, 9);
    const ByteList bomb = rawZip({{"top/zeros", packed.toList(), 8, std::uint64_t(kModuleUnpackedSizeLimit) + 1}});
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_EQ(catalogMessage(bomb), tooLarge);
}

// Names that the path rules fold onto one file, and names holding a zero byte:
// refused with the name, instead of one entry's bytes silently winning.
TEST(ModuleArchive, RefusesNamesThatMeetOrHoldZero)
{
    const std::string same = "Two entries of the archive of the version name the same file: ";
    const std::string zero = "A name in the archive of the version holds a zero byte: ";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"one/module.json", "two/module.json"}, same + "module.json"},
        {{"top/a", "top\\a"}, same + "a"},
        {{"top/x", "top/x"}, same + "x"},
        {{"top/sub/a", "top/sub//a"}, same + "sub//a"},
        {{"top/a/b", "top/a/./b"}, same + "a/./b"},
        {{"top/Read.me", "top/read.ME"}, same + "read.ME"},
        {{"top/a", "top/a. "}, same + "a. "},
        {{"top/ok", std::string("..\0/x", 5)}, zero + "..\\0/x"},
        {{std::string("top/x\0y", 7)}, zero + "top/x\\0y"},
    };
    for (const auto &[names, message] : cases) {
        SCOPED_TRACE(names.back());
        std::vector<RawEntry> entries;
        for (const std::string &name : names)
            entries.push_back(storedEntry(name, "bytes of " + name));
        EXPECT_EQ(catalogMessage(rawZip(entries)), message);
    }
    // Different files stay different.
    EXPECT_EQ(unpackModuleArchive(
                  rawZip({storedEntry("top/a", "1"), storedEntry("top/a.b", "2"), storedEntry("top/b/a", "3")}))
                  .size(),
              3u);
    EXPECT_EQ(moduleFileKey("A/./b.. /C"), "a/b/c");
}

// Every cut of a real module zip is an error, never an empty or shorter
// module with success.
TEST(ModuleArchive, EveryCutOfAnArchiveIsRefused)
{
    const ByteList zip = rawZip({storedEntry("top/module.json", "{\"name\": \"m\"}"), storedEntry("top/a.ht", "x")});
    ASSERT_EQ(unpackModuleArchive(zip).size(), 2u);
    for (std::size_t cut = 0; cut < zip.size(); ++cut) {
        const ByteList part(zip.begin(), zip.begin() + static_cast<long>(cut));
        EXPECT_EQ(catalogMessage(part), "The archive of the version does not read: not a zip archive") << cut;
    }
}
