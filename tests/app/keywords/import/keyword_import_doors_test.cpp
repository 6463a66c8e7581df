// The keyword import as an agent calls it (`import_preview`, `keywords_import`) on a home
// with the app's real services: where the phrases of a file go with and without the
// `markets` argument, and hostile files that are refused before anything is stored. The
// sqlite3 program reads the rows afterwards.
#include "tests/app/core/backup/backup_home.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Json = nlohmann::ordered_json;

// The seeded app tracks the markets us and de.
const char *seededApp = "app-0";

QString importedRows(const QString &database)
{
    return sqliteShell(database,
                       QStringLiteral("SELECT market_code || ':' || phrase FROM d_b_keyword_items "
                                      "WHERE app_id = 'app-0' AND phrase LIKE 'zebra %' ORDER BY 1"))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A zip whose one entry of zeros deflates to a small fraction of what it expands to.
QByteArray zipBomb(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("bomb.zip"));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    z.writestr('xl/worksheets/sheet1.xml', b'\\0' * (256 << 20))\n"),
                  path});
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return fileBytes(path);
}

// A worksheet's XML that names a file of the system and expands entities of entities.
const char *externalEntities = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE worksheet [
  <!ENTITY secret SYSTEM "file:///etc/passwd">
  <!ENTITY lol "lol">
  <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
  <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
]>
<worksheet><sheetData><row><c t="inlineStr"><is><t>&secret;</t></is></c></row>
<row><c t="inlineStr"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>
)";

} // namespace

// Each row: a file of phrases, the markets argument (none: left out) and the rows the
// import leaves in the database.
TEST(KeywordImportDoors, TheMarketsArgumentSaysWhereTheFilesPhrasesGo)
{
    struct Row
    {
        const char *name;
        const char *file;
        std::optional<Json> markets;
        const char *preview; // import_preview's byMarket
        const char *rows;
    };
    const char *withoutCountries = "phrase\nzebra ledger\nzebra budget\n";
    const char *withCountries = "phrase,country\nzebra ledger,Germany\nzebra budget,us\nzebra coins,France\n";
    const Row rows[] = {
        {"no countries, markets left out: every market of the app", withoutCountries, std::nullopt,
         R"({"de":2,"us":2})", "de:zebra budget de:zebra ledger us:zebra budget us:zebra ledger"},
        {"no countries, one market chosen", withoutCountries, Json::array({"de"}), R"({"de":2})",
         "de:zebra budget de:zebra ledger"},
        {"a plain list without a head, markets left out", "zebra ledger\n", std::nullopt, R"({"de":1,"us":1})",
         "de:zebra ledger us:zebra ledger"},
        {"countries, markets left out: by the file's countries the app tracks", withCountries, std::nullopt,
         R"({"de":1,"us":1})", "de:zebra ledger us:zebra budget"},
        {"countries, markets chosen: all into those", withCountries, Json::array({"us"}), R"({"us":3})",
         "us:zebra budget us:zebra coins us:zebra ledger"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BackupHome home(true, 2, 1);
        const QString path = home.home.filePath(QStringLiteral("phrases.csv"));
        writeFileBytes(path, QByteArray(row.file));
        Json args{{"app", seededApp}, {"path", path.toStdString()}};
        if (row.markets)
            args["markets"] = *row.markets;
        const Json preview = home.runFileAction(QStringLiteral("import_preview"), args);
        ASSERT_TRUE(preview.contains("byMarket")) << preview.dump();
        EXPECT_EQ(preview["byMarket"].dump(), row.preview);
        EXPECT_EQ(importedRows(home.databasePath()).toStdString(), "");
        const Json answer = home.runFileAction(QStringLiteral("keywords_import"), args);
        ASSERT_TRUE(answer.contains("added")) << answer.dump();
        EXPECT_EQ(importedRows(home.databasePath()).toStdString(), row.rows);
        EXPECT_EQ(answer["added"].get<int>(), int(QString::fromLatin1(row.rows).count(QLatin1Char(':'))));
    }
}

// A zip bomb or an XML of external entities, under each name an import might take: both
// imports refuse it at once, nothing is expanded and the database stays byte for byte.
TEST(KeywordImportDoors, ABombOrExternalEntitiesAreRefusedUnderEveryName)
{
    BackupHome home(true, 2, 1);
    const QByteArray bomb = zipBomb(home.home.path());
    ASSERT_GT(bomb.size(), 0);
    ASSERT_LT(bomb.size(), 2 << 20);
    const QByteArray before = home.databaseHash();
    for (const auto &[kind, bytes] : {std::pair<const char *, QByteArray>{"zip bomb", bomb},
                                      std::pair<const char *, QByteArray>{"external entities", externalEntities}}) {
        for (const char *name : {"sheet.xlsx", "sheet.csv", "sheet.json"}) {
            const QString path = home.home.filePath(QString::fromLatin1(name));
            writeFileBytes(path, bytes);
            for (const char *action : {"import_preview", "keywords_import"}) {
                SCOPED_TRACE(std::string(kind) + " as " + name + " through " + action);
                const PeakMemoryProbe memory;
                ASSERT_TRUE(memory.isReady());
                const Json answer =
                    home.runFileAction(QString::fromLatin1(action), {{"app", seededApp}, {"path", path.toStdString()}});
                ASSERT_TRUE(answer.contains("kind")) << answer.dump();
                EXPECT_TRUE(answer["kind"] == "invalid" || answer["kind"] == "unreadable") << answer.dump();
                if (peakMemoryIsMeaningful) {
                    EXPECT_LT(memory.growthKiB(), 64 * 1024);
                }
            }
        }
    }
    EXPECT_EQ(importedRows(home.databasePath()).toStdString(), "");
    EXPECT_EQ(home.databaseHash(), before);
}
