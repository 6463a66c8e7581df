#include "archive_test_util.h"

#include "app/files/io/codec_exception.h"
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
    // Bytes that are no zip do not read.
    EXPECT_EQ(catalogMessage(textBytes(2000)), "The archive of the version does not read: not a zip archive");
    EXPECT_EQ(catalogMessage(ByteList()), "The archive of the version does not read: not a zip archive");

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
