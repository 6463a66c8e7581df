/*
 * Reads keyword files of several encodings and shapes, plans which market each phrase goes to and
 * imports plans into a real store. A parse function turns a file, bytes or text into lines,
 * planKeywordImport sorts them by market and counts those it cannot place, and importKeywordPlan
 * writes the result. The sample files come from a python script that runs once before the
 * fixture's tests. The round trips seed a database and check it through the sqlite shell, so the
 * store's own reading is not the only witness.
 */
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/core/exchange/keyword_file_text.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/export/keyword_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/await_task.h"
#include "tests/app/keywords/import/two_market_app.h"
#include "tests/support/test_support.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The folder is static and shared: the script fills it once for the suite, so a test may read from
// it but must not change its files.
class KeywordFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUORVEL_TEST_SOURCE_DIR "/make_keyword_files.py"), s_folder->path()});
        ASSERT_TRUE(python.waitForFinished(int(scaledWaitLimit(std::chrono::seconds(60)).count())));
        // A failed script puts its own error output into the report, where the tests alone would
        // only show missing files.
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static QString file(const char *name) { return s_folder->filePath(QString::fromLatin1(name)); }

    static inline QTemporaryDir *s_folder = nullptr;
};

// A market the plan does not hold gives an empty list, which lets a case expect {} for it. The
// order is the plan's own, and the comparisons depend on it.
QStringList phrasesOf(const KeywordImportPlan &plan, const char *market)
{
    QStringList phrases;
    const auto found = plan.byMarket.find(QString::fromLatin1(market));
    if (found != plan.byMarket.end())
        for (const ImportedLine &line : found->second)
            phrases << line.phrase;
    return phrases;
}

} // namespace

TEST_F(KeywordFiles, TablesOfEveryKindGoWhereTheirCountriesSay)
{
    struct Case
    {
        const char *file;
        QStringList us;
        QStringList de;
        std::map<QString, int> untracked;
        int noCountry;
        int invalid;
    };
    // Five tables share these expectations: separator, encoding and the language of the heads must
    // make no difference to the plan.
    const QStringList us = {QStringLiteral("notes app"), QStringLiteral("dup"), QStringLiteral("quoted break")};
    const QStringList de = {QStringLiteral("notizen"), QStringLiteral("заметки")};
    // fr is a country the app does not track, so its one phrase is counted under its code and
    // placed nowhere.
    const std::map<QString, int> fr = {{QStringLiteral("fr"), 1}};
    // A file that names no countries fills no market: the three phrases of phrases.txt are all
    // counted in noCountry.
    const std::vector<Case> cases = {
        {"comma.csv", us, de, fr, 1, 2},
        {"semicolon_bom_crlf.csv", us, de, fr, 1, 2},
        {"tab_utf16le.tsv", us, de, fr, 1, 2},
        {"utf16be.csv", us, de, fr, 1, 2},
        {"russian_heads.csv", us, de, fr, 1, 2},
        {"no_header.csv", {QStringLiteral("alpha")}, {QStringLiteral("beta")}, {}, 0, 0},
        {"phrases.txt", {}, {}, {}, 3, 0},
        {"list.json", {}, {}, {}, 2, 0},
    };
    for (const Case &c : cases) {
        // No markets are passed, so the file's own countries decide.
        const KeywordImportPlan plan = planKeywordImport(parseKeywordFile(file(c.file)), twoMarketNotesApp());
        EXPECT_FALSE(plan.fromExport) << c.file;
        EXPECT_EQ(phrasesOf(plan, "us"), c.us) << c.file;
        EXPECT_EQ(phrasesOf(plan, "de"), c.de) << c.file;
        EXPECT_EQ(plan.untracked, c.untracked) << c.file;
        EXPECT_EQ(plan.noCountry, c.noCountry) << c.file;
        EXPECT_EQ(plan.invalid, c.invalid) << c.file;
    }
    // Chosen markets take every phrase, whatever the file says.
    const KeywordImportPlan chosen =
        planKeywordImport(parseKeywordFile(file("phrases.txt")), twoMarketNotesApp(), {QStringLiteral("de")});
    EXPECT_EQ(phrasesOf(chosen, "de"), (QStringList{"one", "two", "three"}));
    // The same three phrases counted as 3 without a country above; a chosen market leaves none.
    EXPECT_EQ(chosen.noCountry, 0);
}

TEST_F(KeywordFiles, FilesItCannotUseSayWhy)
{
    // A workbook is a zip archive and no text, so it falls under encoding. A table with heads but
    // no lines is as empty as a file with nothing in it.
    const std::vector<std::pair<const char *, EKeywordFileTrouble>> cases = {
        {"cp1251.csv", EKeywordFileTrouble::encoding},   {"nul.csv", EKeywordFileTrouble::encoding},
        {"book.xlsx", EKeywordFileTrouble::encoding},    {"empty.csv", EKeywordFileTrouble::empty},
        {"header_only.csv", EKeywordFileTrouble::empty}, {"other.json", EKeywordFileTrouble::json},
        {"newer.json", EKeywordFileTrouble::json},
    };
    for (const auto &[name, trouble] : cases) {
        try {
            // Reading and planning both stand inside the try, so the test does not fix which of
            // the two steps refuses a file.
            const ParsedKeywordFile parsed = parseKeywordFile(file(name));
            const KeywordImportPlan plan = planKeywordImport(parsed, twoMarketNotesApp());
            ADD_FAILURE() << name << ": read " << plan.lines << " lines";
        } catch (const KeywordFileException &error) {
            EXPECT_EQ(error.kind(), trouble) << name;
        }
    }
    // Deep nesting is no list of phrases: refused, the reader's stack intact.
    EXPECT_THROW(parseKeywordFile(file("deep.json")), KeywordFileException);
    // A missing file is an error of another type, which lets a caller tell it from a file that is
    // there but cannot be used.
    EXPECT_THROW(parseKeywordFile(file("absent.csv")), FileSystemError);
}

TEST(KeywordText, AwkwardTablesSplitAsTheirWritersMeant)
{
    struct Case
    {
        const char *text;
        std::vector<QStringList> lines;
    };
    // In the first case a comma within quotes stays in its cell and a doubled quote becomes one.
    // In the second the blank line at the end adds no row. In the third a quote that never closes
    // is kept as a plain character, so the text after it still splits into cells and lines. In the
    // fourth a lone carriage return ends a line, and the empty line between the two is dropped.
    const std::vector<Case> cases = {
        {"a,\"b,c\"\r\n\"d\"\"e\",f", {{"a", "b,c"}, {"d\"e", "f"}}},
        {"\"line\nbreak\",x\n\n", {{"line\nbreak", "x"}}},
        {"\"never closed,x\ny,z", {{"\"never closed", "x"}, {"y", "z"}}},
        {"a,b\r\rc,d", {{"a", "b"}, {"c", "d"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(delimitedTableLines(QString::fromUtf8(c.text), QLatin1Char(',')), c.lines) << c.text;
    // Ten thousand columns and a long line are read whole.
    QString wide = QStringLiteral("keyword");
    // The heads are keyword and c0 to c9999, 10001 in all; the line is one word and 10000 commas,
    // which is 10001 cells as well.
    for (int i = 0; i < 10000; ++i)
        wide += QStringLiteral(",c%1").arg(i);
    wide += QStringLiteral("\nnotes") + QString(10000, QLatin1Char(','));
    const ParsedKeywordFile parsed = parseKeywordText(wide);
    ASSERT_EQ(parsed.lines.size(), 1u);
    EXPECT_EQ(parsed.lines[0].size(), 10001);
}

// Export, delete, import: the same rows, marks and meanings included.
TEST(KeywordImportRoundTrip, AnExportImportsBackToTheSameRows)
{
    ScopedHome home;
    seed::HeavyUserSizes sizes;
    sizes.phrases = 30;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = 2;
    sizes.recipePhrases = 8;
    sizes.hiddenRecipePhrases = 2;
    seed::writeHeavyUser(LocalDatabase::defaultFilePath(), sizes);
    auto services = awaitTask(registerServices(ServiceSeeds{}));
    KeywordsStore &store = services->resolve<KeywordsStore>();
    const QString appId = seed::seededAppId(0);
    std::vector<TrackedKeyword> keywords = awaitTask(store.loadAppKeywords(appId));
    ASSERT_FALSE(keywords.empty());
    // A note with a comma and a line break, and a meaning, ride along.
    QHash<QString, QString> meanings{{keywords.front().uid, QStringLiteral("значение, \"в кавычках\"")}};
    awaitTask(store.writeKeywordMeanings(meanings, QStringLiteral("ru")));
    // The note starts with the sign a spreadsheet would run. Whatever guard the CSV puts before it
    // must be gone after the import, or the rows compared below differ.
    awaitTask(store.setKeywordsMuted(appId, {keywords.back().uid}, true, QStringLiteral("=why,\nnot")));
    // Loaded again because the list in hand is older than the meaning and the mute, and the export
    // is built from it.
    keywords = awaitTask(store.loadAppKeywords(appId));

    KeywordExportData data;
    data.app.id = appId;
    data.app.store = EStore::appStore;
    data.app.markets = sizes.markets;
    for (const TrackedKeyword &keyword : keywords) {
        KeywordRow row;
        row.keyword = trackedKeywordToRow(keyword);
        data.entries.push_back({row, {}});
    }
    // These columns are the ones the round trip must bring back; the uid is not among them, so
    // nothing is promised about it. The sorting makes both readings line up whatever the order of
    // insertion.
    const QString dump = QStringLiteral("SELECT market_code, phrase, brand, muted, favorite, note, meaning, "
                                        "meaning_lang FROM d_b_keyword_items ORDER BY market_code, phrase");
    for (const EExportFormat format : {EExportFormat::csv, EExportFormat::json}) {
        // data is not rebuilt between the formats, so the JSON round exports the rows as they were
        // before the CSV round deleted them.
        const QByteArray bytes = keywordExportBytes(data, format, false, appClock().now());
        const QStringList before = sqliteShellLines(LocalDatabase::defaultFilePath(), dump);
        QStringList uids;
        for (const TrackedKeyword &keyword : keywords)
            uids << keyword.uid;
        awaitTask(store.deleteKeywords(appId, uids));
        // With the table proved empty, the rows found afterwards can only come from the import.
        ASSERT_EQ(
            sqliteShell(LocalDatabase::defaultFilePath(), QStringLiteral("SELECT COUNT(*) FROM d_b_keyword_items")),
            QStringLiteral("0"));

        const ParsedKeywordFile parsed = parseKeywordBytes(bytes);
        EXPECT_TRUE(parsed.fromExport);
        // The import works on a copy, so data.app, which the next format is exported from, stays
        // as it is.
        TrackedApp app = data.app;
        const KeywordImportOutcome outcome = awaitTask(importKeywordPlan(store, app, planKeywordImport(parsed, app)));
        EXPECT_EQ(outcome.added, int(keywords.size()));
        EXPECT_EQ(outcome.existing, 0);
        EXPECT_EQ(sqliteShellLines(LocalDatabase::defaultFilePath(), dump), before) << enumName(format).toStdString();
        // A second import finds them all there.
        const KeywordImportOutcome again = awaitTask(importKeywordPlan(store, app, planKeywordImport(parsed, app)));
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(again.existing, int(keywords.size()));
        // The next round must delete by the uids the store holds now, not by those it has already
        // deleted.
        keywords = awaitTask(store.loadAppKeywords(appId));
    }
    awaitTask(services->disposeAll());
}

// A write the database refuses is told in the import's words; the database's own, which
// name its statement and its file, go to the log only.
TEST(KeywordImportRoundTrip, AWriteTheDatabaseRefusesIsToldAsTheImportsFailure)
{
    ScopedHome home;
    seed::HeavyUserSizes sizes;
    sizes.phrases = 3;
    sizes.markets = {QStringLiteral("us")};
    sizes.days = 1;
    seed::writeHeavyUser(LocalDatabase::defaultFilePath(), sizes);
    auto services = awaitTask(registerServices(ServiceSeeds{}));
    KeywordsStore &store = services->resolve<KeywordsStore>();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM d_b_keyword_items");
    const QString before = sqliteShell(LocalDatabase::defaultFilePath(), count);
    // The trigger makes SQLite itself abort an insert into the table, with a text that can be
    // found in the log later. It is created after the seeding, whose own rows it would refuse.
    sqliteShell(LocalDatabase::defaultFilePath(),
                QStringLiteral("CREATE TRIGGER refuse_keywords BEFORE INSERT ON d_b_keyword_items BEGIN "
                               "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END;"));
    TrackedApp app;
    app.id = seed::seededAppId(0);
    app.store = EStore::appStore;
    app.markets = sizes.markets;
    // The text has no country column, so the market is chosen here; the phrase then has a place to
    // go and its insert is really tried.
    const KeywordImportPlan plan =
        planKeywordImport(parseKeywordText(QStringLiteral("keyword\nnew phrase\n")), app, sizes.markets);

    // Static because a message handler is a plain function pointer, so its lambda can capture
    // nothing. Cleared in case the test runs more than once in the process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) { logged.append(line); });
    QString told;
    try {
        awaitTask(importKeywordPlan(store, app, plan));
    } catch (const OperationError &error) {
        told = error.message();
    } catch (const std::exception &error) {
        // An error of another type is kept as text: the comparison below fails with its message,
        // and the handler is still put back first.
        told = QStringLiteral("not the import's error: ") + QString::fromUtf8(error.what());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(told.toStdString(),
              "The keywords could not be stored: nothing of the import was kept. The log tells why.");
    // Other messages may be logged meanwhile, so only the import's own are counted; exactly one
    // means the refusal is neither lost nor logged twice.
    const QStringList lines = logged.filter(QStringLiteral("keyword import: "));
    ASSERT_EQ(lines.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("readonly"))) << lines.front().toStdString();
    // The shell counts in the file itself, so the promise that nothing was kept is checked outside
    // the store.
    EXPECT_EQ(sqliteShell(LocalDatabase::defaultFilePath(), count), before);
    awaitTask(services->disposeAll());
}

// A picker names a column by its head; a blank head or a table without heads by its
// number and the first line's cell, cut to 40 characters.
TEST(KeywordText, ColumnsGoByTheirHeadElseTheirNumberAndFirstCell)
{
    // The second head is two spaces and counts as blank, so column index 1 is named by its number
    // from one, 2, and the x below it.
    const ParsedKeywordFile headed = parseKeywordText(QStringLiteral("Phrase,  ,Country\nchess,x,us\n"));
    EXPECT_EQ(headed.columnName(0), QStringLiteral("Phrase"));
    EXPECT_EQ(headed.columnName(1), QStringLiteral("2 · x"));
    EXPECT_EQ(headed.columnName(2), QStringLiteral("Country"));

    ParsedKeywordFile bare;
    bare.lines = {{QStringLiteral("chess"), QString(50, QLatin1Char('w'))}};
    EXPECT_EQ(bare.columnName(0), QStringLiteral("1 · chess"));
    EXPECT_EQ(bare.columnName(1), QStringLiteral("2 · ") + QString(40, QLatin1Char('w')));
    EXPECT_EQ(bare.columnName(2), QStringLiteral("3 · ")) << "a column the first line lacks";
    // With no lines at all the number remains and nothing follows the dot.
    EXPECT_EQ(ParsedKeywordFile{}.columnName(0), QStringLiteral("1 · "));
}
