/*
 * Collects the scripts of module folders written to temporary directories and checks which files
 * are taken, under which keys, and with which error a folder is refused. The failure cases go
 * through a helper that turns the outcome into one text, so a folder that reads well and one that
 * is refused are compared in the same way. The last test also watches the memory peak of the
 * process, to show that an oversized file is refused early and not after loading it.
 */
#include "app/sources/dava_modules/module_scripts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace quorvel {
namespace {

// Makes the parent folders first, since opening a file does not create them. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The error's message, or "(read)" when the scripts were collected without one.
QString scriptsError(const QString &folder, const QString &main)
{
    try {
        collectModuleScripts(folder, main);
    } catch (const ModuleScriptsError &error) {
        return error.message();
    }
    return QStringLiteral("(read)");
}

TEST(ModuleScripts, ReadsVisibleScriptsByTheirRelativePath)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("main.ht"), "import 'lib/parse.ht';");
    writeFile(folder.filePath("lib/parse.ht"), "fun parse() => 1;");
    writeFile(folder.filePath("lib/notes.txt"), "not a script");
    writeFile(folder.filePath("lib/old.ht.bak"), "not a script");
    writeFile(folder.filePath(".hidden.ht"), "hidden");
    writeFile(folder.filePath(".git/hooks/x.ht"), "hidden");
    writeFile(folder.filePath("lib/.cache/y.ht"), "hidden");
    // The link's name is visible and ends in .ht, yet it must not appear among the keys: its
    // target is collected once, under its own path.
    ASSERT_TRUE(QFile::link(folder.filePath("lib/parse.ht"), folder.filePath("linked.ht")));

    const auto scripts = collectModuleScripts(folder.path(), "main.ht");
    std::vector<QString> keys;
    for (const auto &[key, text] : scripts)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<QString>{"lib/parse.ht", "main.ht"}));
    EXPECT_EQ(scripts.at("lib/parse.ht"), "fun parse() => 1;");
    // A main script written with a backslash is found under its "/" key.
    EXPECT_EQ(collectModuleScripts(folder.path(), "lib\\parse.ht").size(), 2u);
}

TEST(ModuleScripts, LimitMissingMainAndBadTextAreClearFailures)
{
    // "😀" is two UTF-16 code units: the limit counts them both.
    const QByteArray astral = "\xF0\x9F\x98\x80";
    struct Case
    {
        const char *name;
        std::map<QString, QByteArray> files;
        QString main;
        QString expected;
    };
    // The limit covers all scripts together. In the first row limit - 102 letters, 2 units for the
    // emoji and 100 letters make exactly the limit, though the emoji's 4 bytes put the files 2
    // bytes above it; the second row has one letter more. A hidden main script fails just like a
    // missing one. The byte E9 opens a longer UTF-8 sequence that never continues.
    const Case cases[] = {
        {"exactly at the limit",
         {{"main.ht", QByteArray(moduleScriptsLimit - 2 - 100, 'a') + astral}, {"lib/b.ht", QByteArray(100, 'b')}},
         "main.ht",
         "(read)"},
        {"one over the limit",
         {{"main.ht", QByteArray(moduleScriptsLimit - 1 - 100, 'a') + astral}, {"lib/b.ht", QByteArray(100, 'b')}},
         "main.ht",
         "the scripts of the module hold over 1 MB"},
        {"no main script", {{"other.ht", "x"}}, "main.ht", "the module has no main.ht"},
        {"main script is hidden", {{".main.ht", "x"}}, ".main.ht", "the module has no .main.ht"},
        {"not UTF-8",
         {{"main.ht", "x"}, {"lib/latin.ht", "caf\xE9"}},
         "main.ht",
         "lib/latin.ht cannot be read: not UTF-8"},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        for (const auto &[path, bytes] : c.files)
            writeFile(folder.filePath(path), bytes);
        EXPECT_EQ(scriptsError(folder.path(), c.main).toStdString(), c.expected.toStdString()) << c.name;
    }
}

// The most memory this process has held so far, in bytes.
long long peakResidentBytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. The peak never falls, so a difference of two readings shows
    // only growth beyond the earlier peak.
    return (long long)usage.ru_maxrss * 1024;
}

// A huge script is refused after the first bytes past what can fit: the process never
// holds it.
TEST(ModuleScripts, AHugeScriptIsRefusedWithoutBeingReadWhole)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory hides what the process holds";
#endif
    QTemporaryDir folder;
    // A good main script leaves the size of the other file as the only reason to refuse the
    // folder.
    writeFile(folder.filePath("main.ht"), "fun main() => 1;");
    // 512 MiB of a file that takes no disk: a sparse file of zero bytes, valid UTF-8.
    QFile huge(folder.filePath("lib/huge.ht"));
    QDir().mkpath(folder.filePath("lib"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Sets the length without writing any data, which is what leaves the file sparse.
    ASSERT_TRUE(huge.resize(qint64(512) << 20));
    huge.close();
    const long long before = peakResidentBytes();
    EXPECT_EQ(scriptsError(folder.path(), "main.ht").toStdString(), "the scripts of the module hold over 1 MB");
    // 64 MiB leaves room for ordinary allocations but is far below the 512 MiB that holding the
    // file would take.
    EXPECT_LT(peakResidentBytes() - before, 64ll << 20)
        << "peak " << (peakResidentBytes() >> 20) << " MiB from " << (before >> 20) << " MiB";
}

} // namespace
} // namespace quorvel
