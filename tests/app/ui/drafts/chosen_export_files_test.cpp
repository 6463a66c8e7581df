/*
 * Checks how chosen drafts leave the app: as text files in a folder per locale, and as one table
 * in CSV or XLSX. A plan goes through resolveExportPicks, which pairs groups with the variants
 * picked for them; metadataFolderFiles or draftExportTable turn the pairs into texts in memory,
 * and a separate writer puts these on disk. The results are read back as raw bytes or through
 * Python, so they do not depend on the app reading its own output. Tests that write use temporary
 * folders of their own, and the failure tests look at what is left on disk as well as at the
 * error.
 */
#include "app/core/exchange/export_writing.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/drafts/chosen_export_files.h"
#include "app/sources/markets/listing_locales.h"
#include "tests/app/core/exchange/python_reader.h"
#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/app/ui/drafts/drafts_export_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so checks for a
// missing file use QFile::exists instead.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Has to return void because ASSERT_TRUE leaves the function with a bare return. It leaves this
// helper only: the test is marked failed, but the caller runs on.
void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file below the folder with the sha256 of its bytes.
std::map<QString, QByteArray> folderHashes(const QString &folder)
{
    // Keyed by the path relative to the folder, so a snapshot taken before a write can be matched
    // entry by entry with one taken after it.
    std::map<QString, QByteArray> hashes;
    // Hidden files count too, otherwise a leftover temporary file with a leading dot would go
    // unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        hashes[QDir(folder).relativeFilePath(path)] =
            QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
    }
    return hashes;
}

// A small tmpfs mounted for the test, when the machine lets the test mount one.
class SmallDisk
{
public:
    SmallDisk(const QString &options)
    {
        // Only exit code 0 counts as mounted. QProcess::execute gives a negative number when the
        // program cannot start or crashes, so a machine without mount ends up unmounted as well.
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                       QStringLiteral("tmpfs"), m_dir.path()}) == 0;
    }
    // The destructor body runs before m_dir is destroyed, so the tmpfs is off the folder by the
    // time QTemporaryDir removes it. A folder still mounted could not be removed.
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

TEST(MetadataFolder, OnlyTheLayoutsFilesAreReplaced)
{
    QTemporaryDir folder;
    const ChosenExportPlan plan = twoGroupPlan();
    // The pick {1, 1} takes option 1 of group 1, both counted from 0. Group 0 has no pick here and
    // still comes out, as the en-US files below show.
    const auto pairs = resolveExportPicks(plan.groups, {{1, 1}});
    // A folder of an earlier export: an older name, the screenshots and a file of another locale.
    putFile(folder.filePath("en-US/name.txt"), "Old name");
    putFile(folder.filePath("en-US/release_notes.txt"), "Fixes");
    // The length 6 is given because the bytes hold a zero, at which a plain C string would end.
    putFile(folder.filePath("screenshots/en-US/1.png"), QByteArray("\x89PNG\0\1", 6));
    putFile(folder.filePath("ja/name.txt"), "名前");
    const auto before = folderHashes(folder.path());

    const std::vector<TextFile> files = metadataFolderFiles(EStore::appStore, pairs);
    // Seven files: four for en-US (name, subtitle, keywords, description) and three for the other
    // locale, whose variant has no description.
    EXPECT_EQ(writeTextFilesBelow(folder.path(), files), 7);
    const QString shared = pairs[1].group.locale;
    EXPECT_EQ(fileBytes(folder.filePath("en-US/name.txt")), "Habit Pal");
    EXPECT_EQ(fileBytes(folder.filePath("en-US/subtitle.txt")), "Daily streaks");
    EXPECT_EQ(fileBytes(folder.filePath("en-US/keywords.txt")), "habit,streak");
    EXPECT_EQ(fileBytes(folder.filePath("en-US/description.txt")), "Build habits.\nKeep them.");
    EXPECT_EQ(fileBytes(folder.filePath(shared + "/name.txt")), "Habit Two");
    // The picked variant has no description: no description file for it.
    EXPECT_FALSE(QFile::exists(folder.filePath(shared + "/description.txt")));
    const auto after = folderHashes(folder.path());
    // Only the name file may differ. A file that was removed fails here too, since at() throws for
    // a path that is no longer in the map.
    for (const auto &[path, hash] : before) {
        if (path != "en-US/name.txt") {
            EXPECT_EQ(after.at(path), hash) << path.toStdString();
        }
    }
    // Four files stood there before and seven were written, but one of these replaced
    // en-US/name.txt, so the folder grows by six, from 4 to 10.
    EXPECT_EQ(after.size(), before.size() + 6);
}

TEST(MetadataFolder, GooglePlayUnderAndroidAndRuStoreHasNone)
{
    // The empty fourth argument is the keywords. Google Play has no keyword file in its layout, so
    // three paths come out, each under android/ and the locale.
    const DraftVariant v = exportVariant("g", "Habit", "Daily", {}, QStringLiteral("Full"));
    const std::vector<ExportPair> pairs{{exportGroup(EStore::googlePlay, "de-DE", {{{"gp-de"}, v}}), v}};
    std::vector<QString> paths;
    for (const TextFile &file : metadataFolderFiles(EStore::googlePlay, pairs))
        paths.push_back(file.relativePath);
    EXPECT_EQ(paths,
              (std::vector<QString>{"android/de-DE/title.txt", "android/de-DE/short_description.txt",
                                    "android/de-DE/full_description.txt"}));
    // A store without a folder layout gives an empty list rather than an error, so a caller that
    // skips hasMetadataFolder just has nothing to write.
    EXPECT_FALSE(hasMetadataFolder(EStore::ruStore));
    EXPECT_TRUE(metadataFolderFiles(EStore::ruStore, pairs).empty());
}

TEST(MetadataFolder, ALocaleThatIsNoFileNameWritesNothing)
{
    const DraftVariant v = exportVariant("a", "Habit", "Daily");
    // The locale becomes a folder name, so anything that would climb out, add a level or name the
    // current folder is refused. The empty locale is refused as well, and the message then shows
    // empty quotes.
    for (const QString &locale : {QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b"),
                                  QStringLiteral("a\\b"), QString(), QStringLiteral(".")}) {
        SCOPED_TRACE(locale.toStdString());
        // A good locale stands before the bad one on purpose: one bad name fails the whole call,
        // and the caller gets no partial list for en-US.
        const std::vector<ExportPair> pairs{{exportGroup(EStore::appStore, "en-US", {{{"us"}, v}}), v},
                                            {exportGroup(EStore::appStore, locale, {{{"gb"}, v}}), v}};
        try {
            metadataFolderFiles(EStore::appStore, pairs);
            ADD_FAILURE() << "made files";
        } catch (const OperationError &error) {
            EXPECT_EQ(error.message(), "Not a file name that can be written: “" + locale + "”. Nothing was written");
        }
    }
    // The writer keeps to the folder whatever it is handed.
    QTemporaryDir folder;
    for (const QString &path : {QStringLiteral("ok/name.txt"), QStringLiteral("../out.txt")}) {
        // The valid file comes first in the batch, so a writer that checked each path only on
        // reaching it would leave en-US/name.txt behind. The empty folder below shows that it does
        // not.
        const std::vector<TextFile> files{{"en-US/name.txt", "x"}, {path, "y"}};
        if (path.startsWith("..")) {
            EXPECT_THROW(writeTextFilesBelow(folder.path(), files), FileSystemError);
        }
    }
    EXPECT_TRUE(folderHashes(folder.path()).empty());
    EXPECT_FALSE(QFile::exists(QFileInfo(folder.path()).absolutePath() + "/out.txt"));
}

TEST(MetadataFolder, TextsStayByteForByte)
{
    QTemporaryDir folder;
    // Mixes what tends to get damaged on the way: an emoji of two UTF-16 units, right-to-left
    // text, quotes, a line break and a line that looks like a formula. The 100,000 Cyrillic
    // letters take two bytes each, so the file passes 200,000 bytes.
    const QString description = QStringLiteral("Habits 🔥 עברית \"quoted\"\n=1+1\n") + QString(100000, QChar(u'ж'));
    const DraftVariant v = exportVariant("a", "Habit 🔥", "עברית", "=1+1", description);
    const std::vector<ExportPair> pairs{{exportGroup(EStore::appStore, "en-US", {{{"us"}, v}}), v}};
    writeTextFilesBelow(folder.path(), metadataFolderFiles(EStore::appStore, pairs));
    EXPECT_EQ(fileBytes(folder.filePath("en-US/description.txt")), description.toUtf8());
    // Text files get no guard before a leading "=", unlike the CSV cells in the table test below:
    // a store would take the extra character as part of the keywords.
    EXPECT_EQ(fileBytes(folder.filePath("en-US/keywords.txt")), "=1+1");
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys; print(len(open(sys.argv[1], encoding='utf-8').read()))",
                  folder.filePath("en-US/description.txt")});
    ASSERT_TRUE(python.waitForFinished());
    // Python counts code points, so the text is compared as UTF-32. QString::size() would count
    // the emoji as two and come out one too high.
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toInt(), description.toStdU32String().size());
}

TEST(TextFiles, AFailedWriteNamesTheFileAndKeepsTheOlderOne)
{
    // A folder gone, a read-only disk and a full one.
    QTemporaryDir gone;
    const QString missing = gone.filePath("metadata");
    // The chosen folder itself must exist already. The writer makes locale folders below it, but
    // does not bring back a folder that is gone.
    EXPECT_THROW(writeTextFilesBelow(missing, {{"en-US/name.txt", "x"}}), FileSystemError);
    EXPECT_FALSE(QFile::exists(missing));

    // 64k is 65,536 bytes: room for the older texts and the new name, but far too little for a
    // description of 200,000 bytes.
    SmallDisk full(QStringLiteral("size=64k"));
    if (!full.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    putFile(full.path() + "/en-US/name.txt", "Older name");
    putFile(full.path() + "/en-US/description.txt", "Older");
    // The name fits, the description does not: neither file changes.
    const std::vector<TextFile> big{{"en-US/name.txt", "New name"},
                                    {"en-US/description.txt", QString(200000, QLatin1Char('x'))}};
    try {
        // Files cannot be put in place one by one here, or the new name would already stand when
        // the description runs out of room. The older texts have to last until the whole batch is
        // written.
        writeTextFilesBelow(full.path(), big);
        ADD_FAILURE() << "wrote past the disk";
    } catch (const FileSystemError &error) {
        // The error names the file the user knows, not a temporary one used on the way.
        EXPECT_EQ(error.path(), full.path() + "/en-US/description.txt");
        EXPECT_FALSE(error.message().isEmpty());
    }
    EXPECT_EQ(fileBytes(full.path() + "/en-US/description.txt"), "Older");
    EXPECT_EQ(fileBytes(full.path() + "/en-US/name.txt"), "Older name");
    EXPECT_EQ(QDir(full.path() + "/en-US").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"description.txt", "name.txt"}));

    // The single-file writer reports failure in its result instead of throwing, and names the same
    // path.
    const FileWriteResult result = writeFileText(full.path() + "/en-US/description.txt", big[1].text, {.flush = true});
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.path, full.path() + "/en-US/description.txt");

    SmallDisk readOnly(QStringLiteral("size=64k,ro"));
    // An assertion and not a skip: the first mount worked, so this one is expected to work too.
    ASSERT_TRUE(readOnly.mounted());
    EXPECT_THROW(writeTextFilesBelow(readOnly.path(), {{"en-US/name.txt", "x"}}), FileSystemError);
}

TEST(TextFiles, AStoppedWriteLeavesTheOlderFiles)
{
    QTemporaryDir folder;
    putFile(folder.filePath("en-US/name.txt"), "Older");
    CancelToken token;
    token.cancel();
    // A stop has an exception type of its own, so callers can tell it from a disk failure.
    EXPECT_THROW(writeTextFilesBelow(folder.path(), {{"en-US/name.txt", "New"}}, &token), ExportCancelled);
    EXPECT_EQ(fileBytes(folder.filePath("en-US/name.txt")), "Older");
    EXPECT_EQ(QDir(folder.filePath("en-US")).entryList(QDir::Files | QDir::Hidden), QStringList{"name.txt"});

    // The worker version takes shared ownership of its token, while the direct call above borrows
    // a plain pointer for as long as it runs.
    const auto stopped = std::make_shared<CancelToken>();
    stopped->cancel();
    EXPECT_THROW(awaitTask(writeTextFilesOnWorker(folder.path(), {{"en-US/name.txt", "New"}}, stopped)),
                 ExportCancelled);
    EXPECT_EQ(fileBytes(folder.filePath("en-US/name.txt")), "Older");
    const auto going = std::make_shared<CancelToken>();
    // A token nobody cancelled changes nothing: the task gives the number of files written, here
    // 1.
    EXPECT_EQ(awaitTask(writeTextFilesOnWorker(folder.path(), {{"en-US/name.txt", "New"}}, going)), 1);
    EXPECT_EQ(fileBytes(folder.filePath("en-US/name.txt")), "New");
}

TEST(DraftsTable, ReadByOtherProgramsWithGuardedCells)
{
    QTemporaryDir folder;
    ChosenExportPlan plan = twoGroupPlan();
    // The plan holds this variant twice, in the group's option and in the ready item, as separate
    // values. Both are changed so that the pair and the plan agree on the name.
    plan.groups[0].options[0].variant.name = QStringLiteral("=1+1 🔥");
    plan.readyItems[0].variant = plan.groups[0].options[0].variant;
    const auto pairs = resolveExportPicks(plan.groups, {{1, 0}});
    const auto [a, b] = twoMarketsOfOneLocale();

    // The path is given without an ending, and the writer adds .csv and returns the path it really
    // used.
    const QString csv =
        awaitTask(writeTableOnWorker(draftExportTable(plan, pairs, ExportTableForm::machine), EExportFormat::csv,
                                     folder.filePath("drafts"), std::make_shared<CancelToken>()));
    EXPECT_EQ(csv, folder.filePath("drafts.csv"));
    const auto rows = readByPython("csv", csv).at("rows");
    ASSERT_EQ(rows.size(), 4u); // the head and a row per country of the two groups
    // The machine form has fixed English heads. Later checks go by position: 3 is the name, 4 its
    // length, 10 the description length, 11 the reach and 12 the issues.
    EXPECT_EQ(rows[0], nlohmann::json::parse(R"(["country","locale","goal","name","name_length","subtitle",
        "subtitle_length","keywords","keywords_length","description","description_length","reach","issues"])"));
    EXPECT_EQ(rows[1][0], "us");
    EXPECT_EQ(rows[1][2], "reach");
    // The apostrophe keeps a spreadsheet from running the cell as a formula. It is not part of the
    // name, so the length beside it stays 6.
    EXPECT_EQ(rows[1][3], "'=1+1 🔥");
    EXPECT_EQ(rows[1][4], "6"); // code points, the emoji one
    // "Build habits." has 13 characters, the line break 1 and "Keep them." 10, which makes 24.
    EXPECT_EQ(rows[1][10], "24");
    EXPECT_EQ(rows[1][11], "1234");
    EXPECT_EQ(rows[1][12], "Name is 31 characters, the limit is 30");
    // The pick goes to both countries of the conflict; only its own market has a reach.
    EXPECT_EQ(rows[2][3], "Habit One");
    EXPECT_EQ(rows[3][3], "Habit One");
    EXPECT_EQ(rows[2][11], "1234");
    EXPECT_EQ(rows[3][11], "");

    const QString xlsx =
        awaitTask(writeTableOnWorker(draftExportTable(plan, pairs, ExportTableForm::workbook), EExportFormat::xlsx,
                                     folder.filePath("drafts.xlsx"), std::make_shared<CancelToken>()));
    const auto book = readByPython("xlsx", xlsx);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0].at("name"), "Listing drafts");
    // The workbook stores the name as a text cell, so "=1+1 🔥" needs no apostrophe there and still
    // does not become a formula.
    EXPECT_EQ(book[0].at("formulas"), 0);
    const auto &sheet = book[0].at("rows");
    EXPECT_EQ(sheet[0][0], nlohmann::json::parse(R"({"text": "Country"})"));
    EXPECT_EQ(sheet[0][4], nlohmann::json::parse(R"({"text": "Name length"})"));
    EXPECT_EQ(sheet[1][0], nlohmann::json::parse(R"({"text": "United States"})"));
    EXPECT_EQ(sheet[1][3], nlohmann::json::parse(R"({"text": "=1+1 🔥"})"));
    EXPECT_EQ(sheet[1][4], nlohmann::json::parse(R"({"number": 6})"));
    EXPECT_EQ(sheet[1][11], nlohmann::json::parse(R"({"number": 1234})"));
}

TEST(DraftsTable, APlannedExportGivesTheReachOfTheDraftsOwnMarket)
{
    installMarketLanguageLookup();
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    // Two markets are tracked but only us has a draft, so the plan has one ready item and the
    // table one row.
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    ListingDraft draft;
    draft.appId = app.id;
    draft.marketCode = QStringLiteral("us");
    draft.evidence = {planPhrase(QStringLiteral("habit"), 100, 30)};
    const DraftVariant v = exportVariant("v-us", "Habit tracker", "Daily", "streak");
    draft.variants = {v};
    draft.chosen = v.id;
    const DraftEvaluator evaluate(
        [] {
            VerdictRules rules;
            rules.topRank = 10;
            rules.hardDifficulty = 60;
            rules.calibration.nearDifficulty = 20;
            rules.calibration.reachNear = 1.0;
            rules.calibration.reachFar = 0.25;
            return rules;
        },
        [] { return 10; });
    const ChosenExportPlan plan = planChosenExport(app, {draft}, {}, evaluate);
    ASSERT_EQ(plan.readyItems.size(), 1u);
    // Coverage is optional, and the last check reads through it, so the test stops here if it is
    // missing.
    ASSERT_TRUE(plan.readyItems[0].coverage);
    const SheetTable table = draftExportTable(plan, resolveExportPicks(plan.groups, {}), ExportTableForm::machine);
    ASSERT_EQ(table.rows.size(), 1u);
    // std::get throws unless the cell holds a qint64, so this also checks that the reach is stored
    // as a whole number and not as text.
    const qint64 reach = std::get<qint64>(table.rows[0][size_t(table.heads.indexOf("reach"))]);
    EXPECT_GT(reach, 0); // "habit" stands whole in the name
    EXPECT_EQ(reach, std::llround(plan.readyItems[0].coverage->reach));
}
