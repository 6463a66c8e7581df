// Export, import and backup in the real Quorvel program on a private X display (xcb, no
// window manager), driven by xdotool as a user would: the settings' "Data" section saves a
// copy of a heavy user's home through Qt's file dialog; a fresh home restores it, behind
// the loading screen, and comes back on the restored data; there the row menu exports the
// keywords as CSV, which python3's csv reads, and "From a file…" imports a table python3
// wrote, then one with number columns, whose numbers go under a named source. The files are read by sqlite3 and python3, the screen waited on shot by shot
// (ImageMagick's import), never by time.
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "app/core/development/heavy_user_seed.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QString rows(const QString &file, const QString &sql)
{
    return sqliteShell(file, sql).trimmed();
}

// Places on the 1280 × 800 window.
const QPoint settingsLabel(90, 769);
const QPoint dataSection(188, 452);
const QRect dataTitle(382, 84, 60, 18);
const QPoint saveCopy(1057, 224);
const QPoint restoreCopy(1071, 299);
const QRect confirmArea(410, 271, 460, 257);
const QPoint replaceButton(807, 493);
const QRect sidebarApps(12, 140, 236, 140);
const QPoint keywordsTab(550, 26);
const QRect firstRow(375, 286, 200, 20);
const QPoint firstRowAt(450, 296);
// The row menu opens at the pointer: "Export…" is its eighth entry.
const QPoint exportEntry(494, 570);
const QPoint allKeywords(427, 182);
const QPoint csvFormat(427, 548);
const QPoint exportSave(824, 725);
const QPoint findKeywords(1107, 168);
const QPoint fromAFile(1052, 284);
const QRect importDialog(410, 90, 460, 620);
const QPoint importButton(776, 675);
// A table with number columns: the keyword dialog's "Numbers too…", then the numbers
// dialog (600 wide) with its source field and its import button.
const QPoint numbersModeButton(639, 675);
const QRect numbersDialog(340, 90, 600, 660);
const QPoint numbersSource(640, 155);
const QPoint numbersImport(844, 729);

// What python3 reads of a keyword export's ZIP: the rows of "keywords.csv", head first.
QStringList pythonCsvRows(const QString &zip)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, io, sys, zipfile\n"
                                 "text = zipfile.ZipFile(sys.argv[1]).read('keywords.csv').decode('utf-8-sig')\n"
                                 "for row in csv.reader(io.StringIO(text)): print('|'.join(row[:3]))"),
                  zip});
    if (!python.waitForFinished(30000))
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool writePythonCsv(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "w = csv.writer(open(sys.argv[1], 'w', newline='', encoding='utf-8'))\n"
                                 "w.writerows([['Keyword', 'Country'], ['fresh chess idea', 'United States'], "
                                 "['neues schach', 'de'], ['far away', 'Atlantis']])"),
                  path});
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

bool writePythonNumbersCsv(const QString &path)
{
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, sys\n"
                        "w = csv.writer(open(sys.argv[1], 'w', newline='', encoding='utf-8'))\n"
                        "w.writerows([['Phrase', 'Country', 'Volume', 'Difficulty'], "
                        "['budget chess', 'United States', '1,2k', '45%'], ['neues schach', 'de', '30', '7']])"),
         path});
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

} // namespace

TEST(ExchangeProgram, ACopySavedFromTheDataSectionRestoresIntoAFreshHome)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir first;
    QTemporaryDir fresh;
    QTemporaryDir units;
    QTemporaryDir files;
    const QString shots = shotDirectory(files.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("exchange_program.png"));
    const QString firstFile = QDir(first.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString freshFile = QDir(fresh.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    seed::HeavyUserSizes sizes;
    sizes.phrases = 60;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = 20;
    sizes.recipePhrases = 10;
    sizes.hiddenRecipePhrases = 2;
    seed::writeHeavyUser(firstFile, sizes);
    // Its store unrouted: the keywords page shows the strip of a store nothing reads.
    ASSERT_TRUE(writeHomeSettings(first.path(), defaultSettings()));
    const QString backup = QDir(files.path()).filePath(QStringLiteral("copy"));
    const QString keywordsBySql = QStringLiteral("SELECT phrase, market_code FROM d_b_keyword_items ORDER BY 1, 2");
    const QString keywords = rows(firstFile, keywordsBySql);
    ASSERT_FALSE(keywords.isEmpty());

    // The first click can come before a new window takes input: each waits for what it opens.
    const auto openDataSection = [&] {
        ASSERT_TRUE(clickUntil(display, shot, settingsLabel, inkAt(QRect(150, 135, 100, 320))));
        QImage general;
        ASSERT_TRUE(settles(display, shot, general));
        ASSERT_TRUE(clickUntil(display, shot, dataSection, changedAt(general, dataTitle)));
    };

    {
        markOnboardingDone(first.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), first.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        ASSERT_TRUE(shows(display, shot, inkAt(sidebarApps)));
        openDataSection();
        clickAt(display, saveCopy);
        ASSERT_TRUE(answerFileDialog(display, shot, QStringLiteral("Backup — Quorvel"), backup));
        // The extension is added; the file is there whole once renamed over its name.
        ASSERT_TRUE(spinUntil([&] { return QFile::exists(backup + QStringLiteral(".quorvel-backup")); }));
        ASSERT_TRUE(program.isRunning());
    }
    QFile saved(backup + QStringLiteral(".quorvel-backup"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject header = QJsonDocument::fromJson(saved.readLine()).object();
    saved.close();
    EXPECT_EQ(header.value("format").toString(), "quorvel-backup");
    EXPECT_EQ(QString::number(header.value("counts").toObject().value("d_b_keyword_items").toInteger()),
              rows(firstFile, QStringLiteral("SELECT count(*) FROM d_b_keyword_items")));

    markOnboardingDone(fresh.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), fresh.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());
    QImage empty;
    ASSERT_TRUE(settles(display, shot, empty));
    ASSERT_FALSE(inkAt(sidebarApps)(empty)) << "a fresh home has no app";
    openDataSection();
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));
    clickAt(display, restoreCopy);
    ASSERT_TRUE(answerFileDialog(display, shot, QStringLiteral("Restore from a copy — Quorvel"),
                                 backup + QStringLiteral(".quorvel-backup")));
    ASSERT_TRUE(shows(display, shot, changedAt(page, confirmArea)));
    QImage asked;
    ASSERT_TRUE(settles(display, shot, asked));
    clickAt(display, replaceButton);
    // The fresh home holds the copy's rows, whole, and the program shows its app again.
    // Polled while the restore's transaction may still hold the file.
    ASSERT_TRUE(spinUntil([&] { return sqliteShellUnlessBusy(freshFile, keywordsBySql) == keywords; },
                          std::chrono::seconds(120)));
    EXPECT_EQ(rows(freshFile, QStringLiteral("PRAGMA integrity_check")), "ok");
    for (const char *table : {"d_b_app_items", "d_b_snapshot_items", "d_b_listing_items"})
        EXPECT_EQ(rows(freshFile, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)),
                  rows(firstFile, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)))
            << table;
    ASSERT_TRUE(shows(display, shot, inkAt(sidebarApps)));

    // There, every keyword exported as CSV from the first row's menu.
    clickAt(display, keywordsTab);
    ASSERT_TRUE(shows(display, shot, inkAt(firstRow)));
    QImage table;
    ASSERT_TRUE(settles(display, shot, table));
    xdotool(display, {QStringLiteral("mousemove"), QString::number(firstRowAt.x()), QString::number(firstRowAt.y())});
    xdotool(display, {QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(shows(display, shot, changedAt(table, QRect(exportEntry - QPoint(20, 10), QSize(120, 20)))));
    clickAt(display, exportEntry);
    ASSERT_TRUE(shows(display, shot, changedAt(table, QRect(allKeywords, QSize(200, 12)))));
    clickAt(display, allKeywords);
    clickAt(display, csvFormat);
    clickAt(display, exportSave);
    const QString exported = QDir(files.path()).filePath(QStringLiteral("keywords"));
    ASSERT_TRUE(answerFileDialog(display, shot, QStringLiteral("Export keywords — Quorvel"), exported));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(exported + QStringLiteral(".zip")); }));
    const QStringList csvRows = pythonCsvRows(exported + QStringLiteral(".zip"));
    ASSERT_FALSE(csvRows.isEmpty());
    EXPECT_EQ(csvRows.front(), "keyword|market|country");
    EXPECT_EQ(QString::number(csvRows.size() - 1),
              rows(freshFile, QStringLiteral("SELECT count(*) FROM d_b_keyword_items")));

    // "From a file…": a table python3 wrote, its countries by name and code.
    const QString table2 = QDir(files.path()).filePath(QStringLiteral("new.csv"));
    ASSERT_TRUE(writePythonCsv(table2));
    QImage before;
    ASSERT_TRUE(settles(display, shot, before));
    clickAt(display, findKeywords);
    ASSERT_TRUE(shows(display, shot, changedAt(before, QRect(fromAFile - QPoint(30, 8), QSize(100, 16)))));
    clickAt(display, fromAFile);
    ASSERT_TRUE(answerFileDialog(display, shot, QStringLiteral("Import keywords — Quorvel"), table2));
    ASSERT_TRUE(shows(display, shot, changedAt(before, importDialog)));
    QImage dialog;
    ASSERT_TRUE(settles(display, shot, dialog));
    clickAt(display, importButton);
    ASSERT_TRUE(spinUntil([&] {
        return rows(freshFile,
                    QStringLiteral("SELECT phrase || '/' || market_code FROM d_b_keyword_items WHERE phrase "
                                   "IN ('fresh chess idea', 'neues schach', 'far away') ORDER BY 1")) ==
            "fresh chess idea/us\nneues schach/de";
    }));

    // "From a file…" on a table with volume and difficulty: its numbers kept under the
    // source the user names, its phrases added beside them.
    const QString numbersTable = QDir(files.path()).filePath(QStringLiteral("tool.csv"));
    ASSERT_TRUE(writePythonNumbersCsv(numbersTable));
    ASSERT_TRUE(settles(display, shot, before));
    clickAt(display, findKeywords);
    ASSERT_TRUE(shows(display, shot, changedAt(before, QRect(fromAFile - QPoint(30, 8), QSize(100, 16)))));
    clickAt(display, fromAFile);
    ASSERT_TRUE(answerFileDialog(display, shot, QStringLiteral("Import keywords — Quorvel"), numbersTable));
    ASSERT_TRUE(shows(display, shot, changedAt(before, importDialog)));
    ASSERT_TRUE(settles(display, shot, dialog));
    clickAt(display, numbersModeButton);
    ASSERT_TRUE(shows(display, shot, changedAt(dialog, numbersDialog)));
    QImage numbers;
    ASSERT_TRUE(settles(display, shot, numbers));
    // The field takes the keys once its click is drawn (its ring and caret), not before.
    const QRect sourceField(numbersSource - QPoint(280, 15), QSize(560, 30));
    ASSERT_TRUE(clickUntil(display, shot, numbersSource, changedAt(numbers, sourceField)));
    typeText(display, QStringLiteral("Tool"));
    clickAt(display, numbersImport);
    ASSERT_TRUE(spinUntil([&] {
        return rows(freshFile,
                    QStringLiteral("SELECT phrase || '/' || market_code || '/' || difficulty FROM "
                                   "d_b_phrase_number_items WHERE source = 'file-tool' ORDER BY 1")) ==
            "budget chess/us/45\nneues schach/de/7";
    }));
    // The phrases are added after their numbers are kept, by a write of their own.
    const QString addedPhrases = QStringLiteral("SELECT phrase || '/' || market_code FROM d_b_keyword_items WHERE "
                                                "phrase IN ('budget chess', 'neues schach') ORDER BY 1");
    EXPECT_TRUE(spinUntil([&] { return rows(freshFile, addedPhrases) == "budget chess/us\nneues schach/de"; }))
        << rows(freshFile, addedPhrases).toStdString();
    EXPECT_TRUE(program.isRunning());
}
