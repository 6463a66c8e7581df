/*
 * Checks the preference store against real files: typed values survive a reload, refused or failed
 * changes leave memory and disk as they were, and files that cannot be used are moved aside or
 * reported. Tests change a store through its setters, then look at the same store, at the raw
 * bytes, or at a second store loaded from the same path. The last of these shows what really
 * reached the disk. One test swaps the writer for a failing one and later puts the real one back.
 */
#include "app/core/prefs/preference_store.h"

#include "tests/support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ScopedHome;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// ASSERT_TRUE works only in functions that return void, and it leaves just this helper. After a
// failed open the calling test goes on and fails at its own checks.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PreferenceStore, MissingFileStartsEmptyAndValuesSurviveAReload)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    PreferenceStore store = PreferenceStore::load(path);
    EXPECT_FALSE(store.boolValue(QStringLiteral("sidebarFolded")));
    EXPECT_FALSE(QFile::exists(path)) << "loading alone writes nothing";

    // The four setters cover the four stored types: bool, text, real number and JSON. The text has
    // letters outside ASCII, so the encoding is tested on the way out and back.
    ASSERT_TRUE(store.setBool(QStringLiteral("sidebarFolded"), true));
    ASSERT_TRUE(store.setText(QStringLiteral("openApp"), QStringLiteral("app-7 ünï")));
    ASSERT_TRUE(store.setReal(QStringLiteral("sidebarWidth"), 287.5));
    ASSERT_TRUE(store.setJsonText(QStringLiteral("dailyScan"), QStringLiteral("{\"day\":\"2026-12-31\",\"n\":[1,2]}")));

    // A second store is loaded from the path so that the values come from the file and not from
    // the memory of the first one.
    const PreferenceStore again = PreferenceStore::load(path);
    EXPECT_EQ(again.boolValue(QStringLiteral("sidebarFolded")), true);
    EXPECT_EQ(again.textValue(QStringLiteral("openApp")), QStringLiteral("app-7 ünï"));
    EXPECT_EQ(again.realValue(QStringLiteral("sidebarWidth")), 287.5);
    // JSON comes back as the same text, with its keys in the order they were given.
    EXPECT_EQ(again.jsonTextValue(QStringLiteral("dailyScan")), QStringLiteral("{\"day\":\"2026-12-31\",\"n\":[1,2]}"));
}

TEST(PreferenceStore, AValueReadsOnlyAsTheTypeItWasWrittenWith)
{
    ScopedHome home;
    PreferenceStore store(home.filePath(QStringLiteral("preferences.json")));
    // The text "true" looks like a bool and the JSON below holds a bare string, so a getter that
    // converted or guessed would return something for them.
    ASSERT_TRUE(store.setText(QStringLiteral("chat"), QStringLiteral("true")));
    ASSERT_TRUE(store.setBool(QStringLiteral("chatOpen"), false));
    ASSERT_TRUE(store.setJsonText(QStringLiteral("dailyScan"), QStringLiteral("\"text\"")));

    // A getter of another type yields nothing and does not convert. That is why a stored false is
    // compared with EXPECT_EQ, while EXPECT_FALSE stands for a value that is not there.
    EXPECT_FALSE(store.boolValue(QStringLiteral("chat")));
    EXPECT_FALSE(store.jsonTextValue(QStringLiteral("chat")));
    EXPECT_EQ(store.boolValue(QStringLiteral("chatOpen")), false);
    EXPECT_FALSE(store.textValue(QStringLiteral("chatOpen")));
    EXPECT_FALSE(store.realValue(QStringLiteral("chatOpen")));
    EXPECT_FALSE(store.textValue(QStringLiteral("dailyScan")));
}

TEST(PreferenceStore, RefusedValuesChangeNothing)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    PreferenceStore store(path);
    // A good value goes in first, so that "nothing changed" can be told from "nothing was ever
    // stored", in memory as well as in the file.
    ASSERT_TRUE(store.setReal(QStringLiteral("chatWidth"), 320));
    const QByteArray before = readAll(path);

    // JSON has no way to write infinity, so the number has to be refused before anything is saved.
    EXPECT_FALSE(store.setReal(QStringLiteral("chatWidth"), std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(store.setJsonText(QStringLiteral("dailyScan"), QStringLiteral("{not json")));
    // A refusal leaves a text in errorString even though no write was tried.
    EXPECT_FALSE(store.errorString().isEmpty());
    EXPECT_EQ(store.realValue(QStringLiteral("chatWidth")), 320);
    EXPECT_FALSE(store.contains(QStringLiteral("dailyScan")));
    EXPECT_EQ(readAll(path), before);
}

TEST(PreferenceStore, AFailingWriteKeepsTheOldFileAndTheOldValue)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    PreferenceStore store(path);
    // The stored value is false and the failing call below asks for true, so an early change in
    // memory would be seen.
    ASSERT_TRUE(store.setBool(QStringLiteral("windows.toldStaysInTray"), false));
    const QByteArray before = readAll(path);

    store.setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
        return QStringLiteral("No space left on device");
    });
    EXPECT_FALSE(store.setBool(QStringLiteral("windows.toldStaysInTray"), true));
    EXPECT_EQ(store.errorString(), QStringLiteral("No space left on device"));
    EXPECT_EQ(store.boolValue(QStringLiteral("windows.toldStaysInTray")), false);
    // Removing an entry writes the file as well. When that write fails the entry has to stay, or
    // memory and disk would disagree until the next load.
    EXPECT_FALSE(store.remove(QStringLiteral("windows.toldStaysInTray")));
    EXPECT_TRUE(store.contains(QStringLiteral("windows.toldStaysInTray")));
    EXPECT_EQ(readAll(path), before);

    // The failing writer stays in place until another is set. With the real one back, the same
    // call succeeds, clears the old error text and reaches the disk.
    store.setWriter(&PreferenceStore::writeWithSaveFile);
    EXPECT_TRUE(store.setBool(QStringLiteral("windows.toldStaysInTray"), true));
    EXPECT_TRUE(store.errorString().isEmpty());
    EXPECT_EQ(PreferenceStore::load(path).boolValue(QStringLiteral("windows.toldStaysInTray")), true);
}

TEST(PreferenceStore, TheRealSaveFileFailsWhereTheFolderIsGone)
{
    ScopedHome home;
    // The folder "gone" does not exist and the store does not create it, so this failure comes
    // from the real writer. Its error text names the path, and the value is not kept in memory.
    const QString path = home.filePath(QStringLiteral("gone/preferences.json"));
    PreferenceStore store(path);
    EXPECT_FALSE(store.setBool(QStringLiteral("filtersOpen"), true));
    EXPECT_TRUE(store.errorString().contains(path));
    EXPECT_FALSE(store.boolValue(QStringLiteral("filtersOpen")));
}

TEST(PreferenceStore, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // The samples differ in how they fail: JSON cut off in the middle, JSON that is valid but has
    // a list at the top instead of an object, and bytes such as 0xFF that cannot occur in UTF-8.
    const QList<QByteArray> damaged{"{\"sidebarFolded\": {\"type\": \"bool\", \"val", "[1, 2]", "\xff\xfe\x00", ""};
    for (const QByteArray &content : damaged) {
        // A new home for each sample keeps the plain .unreadable name free; with a shared one,
        // earlier copies would be in the way.
        ScopedHome home;
        const QString path = home.filePath(QStringLiteral("preferences.json"));
        writeAll(path, content);
        const PreferenceStore store = PreferenceStore::load(path);
        EXPECT_FALSE(store.contains(QStringLiteral("sidebarFolded")));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(readAll(path + QStringLiteral(".unreadable")), content);
    }
}

TEST(PreferenceStore, AFileOverTheLimitIsNotReadButKeptAside)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    // Valid JSON all through, one byte longer than a preferences file may be.
    const QByteArray head = "{\"sidebarFolded\": {\"type\": \"bool\", \"value\": true}, \"pad\": \"";
    // The pad is sized so that the closing quote and brace push the text over by one: head +
    // (limit - head - 1) + 2 = limit + 1 bytes.
    QByteArray oversized = head + QByteArray(PreferenceStore::documentLimit - head.size() - 1, 'p') + "\"}";
    ASSERT_EQ(oversized.size(), PreferenceStore::documentLimit + 1);
    writeAll(path, oversized);
    const PreferenceStore store = PreferenceStore::load(path);
    EXPECT_FALSE(store.contains(QStringLiteral("sidebarFolded")));
    EXPECT_FALSE(QFile::exists(path));
    // The size alone is compared, which shows that the big file was moved whole without reading it
    // back.
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".unreadable")).size(), oversized.size());

    // At the limit it still reads.
    oversized.remove(head.size(), 1);
    // Taking one 'p' out of the pad leaves valid JSON of exactly the limit, so the limit itself is
    // still allowed. The path is free to write because the larger file was moved aside.
    writeAll(path, oversized);
    EXPECT_EQ(PreferenceStore::load(path).boolValue(QStringLiteral("sidebarFolded")), true);
}

TEST(PreferenceStore, EntriesOfAnUnknownShapeReadAsNothingAndSurviveWrites)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    // Three ways for an entry to be unusable: a plain number instead of an object, an object
    // without a value, and a value that does not fit its type. None of them makes the whole file
    // count as damaged.
    writeAll(path, R"({"a": 5, "b": {"type": "bool"}, "c": {"type": "bool", "value": "yes"}})");
    PreferenceStore store = PreferenceStore::load(path);
    EXPECT_FALSE(store.boolValue(QStringLiteral("a")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("b")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("c")));
    // Storing one value rewrites the file, so entries the store cannot read have to be carried
    // along or they would be lost here.
    ASSERT_TRUE(store.setBool(QStringLiteral("d"), true));
    EXPECT_TRUE(PreferenceStore::load(path).contains(QStringLiteral("a")));
}

TEST(PreferenceStore, AnUnreadableFileIsAnError)
{
    ScopedHome home;
    // A folder where the file should be cannot be read as a file.
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("preferences.json")));
    // A missing file starts empty and a damaged one is moved aside, but a path that cannot be read
    // at all throws, so the caller does not go on with an empty store.
    EXPECT_THROW(PreferenceStore::load(path), PreferenceError);
}
