// "Clear" over a test database filled with the heavy user: every table ends empty, and a
// main database beside it keeps its bytes. A table that refuses its delete rolls back the
// whole clear: every table keeps its rows and the file stays whole.
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/development/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Runs one query and returns its trimmed output. Neither the exit code nor the error output is
// looked at, so a query that fails shows only as missing text, and callers have to check what they
// get.
QString sqlite(const QString &file, const QString &query)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, query});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// An unreadable file gives an empty array. Two of those would compare equal, so a test first
// asserts that its baseline is not empty.
QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Each table's name and row count, by the sqlite3 program.
QStringList rowCounts(const QString &file)
{
    // One line per table, such as "t=12", sorted by table name so that lists taken before and
    // after can be compared as a whole.
    QStringList counts;
    const QStringList tables = sqlite(file,
                                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                     "AND name NOT LIKE 'sqlite_%' ORDER BY name"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &table : tables)
        counts.append(table + QLatin1Char('=') +
                      sqlite(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)));
    return counts;
}

seed::HeavyUserSizes smallUser()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 40;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = 5;
    sizes.rankingLength = 20;
    sizes.recipePhrases = 8;
    sizes.hiddenRecipePhrases = 2;
    return sizes;
}

struct TwoDatabases
{
    // Both files get the same seed and lie side by side in one directory, so a clear that reached
    // the wrong file would show in the digest of main.
    TwoDatabases()
    {
        main = dir.filePath(QStringLiteral("quorvel_app_db.sqlite"));
        test = dir.filePath(QStringLiteral("quorvel_app_db_test.sqlite"));
        seed::writeHeavyUser(main, smallUser());
        seed::writeHeavyUser(test, smallUser());
    }
    // Declared first and so destroyed last, after the paths that point into it.
    QTemporaryDir dir;
    QString main;
    QString test;
};

TEST(TestDatabase, ClearEmptiesEveryTableAndLeavesTheMainFileAsItWas)
{
    TwoDatabases files;
    const QByteArray mainBefore = sha256(files.main);
    ASSERT_FALSE(mainBefore.isEmpty());
    const QStringList filled = rowCounts(files.test);
    ASSERT_GE(filled.size(), 5);
    // Sets every count to 0 and expects a different text: "a=3,b=0" turns into "a=0,b=0". The two
    // are equal only if no table holds a row, and then the clear would prove nothing.
    EXPECT_NE(filled.join(','), QString(filled.join(',')).replace(QRegularExpression("=\\d+"), "=0"))
        << "the seed wrote rows";
    {
        // The block ends the database before the sqlite3 program reads the file, and closeDatabase
        // is waited for so that its work is finished by then.
        LocalDatabase database(files.test);
        clearAllTables(database).waitForFinished();
        database.closeDatabase().waitForFinished();
    }
    QStringList empty = filled;
    // Keeps the part before "=" and puts 0 behind it, so "t=12" becomes "t=0". Comparing with this
    // list also shows that no table was dropped.
    for (QString &line : empty)
        line = line.section(QLatin1Char('='), 0, 0) + QStringLiteral("=0");
    EXPECT_EQ(rowCounts(files.test).join(", ").toStdString(), empty.join(", ").toStdString());
    EXPECT_EQ(sha256(files.main), mainBefore);
    EXPECT_EQ(sqlite(files.test, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(TestDatabase, AClearThatFailsOnOneTableDeletesNothing)
{
    TwoDatabases files;
    // The last table of the schema that holds rows refuses its delete: every table before
    // it was emptied by then, and all of them must come back.
    QString last;
    // Going through the tables in schema order, each one with rows overwrites the last, so the
    // final one remains. It has to hold rows because a SQLite delete trigger fires per row and
    // would stay silent on an empty table.
    for (const QString &table : sqlite(files.test,
                                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                      "'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (sqlite(files.test, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) != QStringLiteral("0"))
            last = table;
    ASSERT_FALSE(last.isEmpty());
    sqlite(files.test,
           QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON \"%1\" BEGIN "
                          "SELECT RAISE(ABORT, 'this table keeps its rows'); END")
               .arg(last));
    // Taken after the trigger is in place and before the clear, as the state that must come back
    // in full.
    const QStringList before = rowCounts(files.test);
    ASSERT_NE(before, QStringList());
    {
        LocalDatabase database(files.test);
        QFuture<void> clearing = clearAllTables(database);
        try {
            // Waiting rethrows the exception stored in the future, so the failure line after it is
            // reached only if the clear succeeded.
            clearing.waitForFinished();
            ADD_FAILURE() << "the clear went through";
        } catch (const std::exception &error) {
            // Looks for the trigger's own message, so an unrelated error does not pass as the
            // expected refusal.
            EXPECT_NE(QString::fromUtf8(error.what()).indexOf("this table keeps its rows"), -1) << error.what();
        }
        // Outside the try, so the database is closed whether or not the clear threw, before the
        // file is read again.
        database.closeDatabase().waitForFinished();
    }
    EXPECT_EQ(rowCounts(files.test).join(", ").toStdString(), before.join(", ").toStdString());
    EXPECT_EQ(sqlite(files.test, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

} // namespace
