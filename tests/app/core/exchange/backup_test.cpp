/*
 * Drives BackupService through whole homes: a seeded database is saved and restored into an empty
 * home, and damaged, foreign or partly unknown files are given to restore. Home runs the real
 * services over a scoped folder, and its dump shuts them down and lets python read the database
 * file, so the checks do not rest on the app's own reading. A dump therefore comes last in the use
 * of a home.
 */
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/backup_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/app/core/exchange/python_reader.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// 40 phrases, 2 markets and 30 days multiply to 2400, which leaves room above the 1000 snapshot
// rows the round trip asks for, while a home is still quick to seed.
seed::HeavyUserSizes smallHeavyUser()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 40;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = 30;
    sizes.recipePhrases = 8;
    sizes.hiddenRecipePhrases = 2;
    return sizes;
}

// A home with the real services over a database file; the heavy user's when asked.
struct Home
{
    explicit Home(bool heavy)
    {
        // The file is written before the services start, so they find a filled database when they
        // open it.
        if (heavy)
            seed::writeHeavyUser(LocalDatabase::defaultFilePath(), smallHeavyUser());
        services = awaitTask(registerServices(ServiceSeeds{}));
        services->resolve<LocalDatabase>().ensureDatabaseOpen().waitForFinished();
    }
    ~Home()
    {
        // After dump the pointer is null and there is nothing left to dispose.
        if (services)
            awaitTask(services->disposeAll());
    }
    BackupService backups() const
    {
        return BackupService(services->resolve<LocalDatabase>(), services->resolve<SettingsStore>());
    }
    SettingsStore &settings() const { return services->resolve<SettingsStore>(); }
    // Every table's rows as python's sqlite3 reads them, once the services let go of the file.
    Json dump()
    {
        awaitTask(services->disposeAll());
        // The reset marks the home as finished: the destructor skips its disposal, and backups()
        // and settings() must not be called from here on.
        services.reset();
        return readByPython("dump", LocalDatabase::defaultFilePath());
    }

    // Declared before the services because members are built in this order and destroyed in
    // reverse: the scoped home is there when the constructor body asks for the database path, and
    // it outlives the container.
    ScopedHome home;
    std::shared_ptr<ServiceContainer> services;
};

// A failed open is reported but does not end the test: ASSERT returns without a value, which a
// function that returns bytes cannot do.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// WriteOnly truncates, so a path used for several cases keeps no tail of the previous one. The
// file closes at the end of the function, which flushes the bytes before the caller hands the path
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(Backup, TheHeavyUserComesBackRowForRowInAFreshHome)
{
    QTemporaryDir outside;
    QString path;
    Json before;
    Json header;
    {
        Home heavy(true);
        AppSettings next = heavy.settings().current();
        // This setting is followed through the restore: with settings the fresh home must show
        // plain, without them the default look.
        next.look = ELook::plain;
        awaitTask(heavy.settings().saveSettings(next));
        path = awaitTask(heavy.backups().save(outside.filePath(QStringLiteral("all"))));
        EXPECT_TRUE(path.endsWith(QLatin1String("all.quorvel-backup")));
        header = readBackupFile(path).header;
        before = heavy.dump();
    }
    // The header counts what the file holds.
    EXPECT_EQ(header.at("format"), "quorvel-backup");
    EXPECT_EQ(header.at("settings"), true);
    for (const auto &[table, count] : header.at("counts").items())
        EXPECT_EQ(before.at(table).size(), count.get<size_t>()) << table;
    EXPECT_GT(header.at("counts").at("d_b_snapshot_items").get<int>(), 1000);
    // The table must be absent from the counts, not listed with a zero.
    EXPECT_FALSE(header.at("counts").contains("d_b_app_card_items"));

    // Each round has a home of its own, so the second restore does not start on the rows of the
    // first.
    for (const bool withSettings : {false, true}) {
        Home fresh(false);
        const RestoreOutcome outcome = awaitTask(fresh.backups().restore(path, withSettings));
        EXPECT_EQ(outcome.settings, withSettings);
        EXPECT_TRUE(outcome.leftOut.isEmpty());
        EXPECT_EQ(fresh.settings().current().look, withSettings ? ELook::plain : defaultSettings().look);
        // A table missing from the outcome is taken as 0, so a header count of 0 agrees whether or
        // not the restore lists that table.
        for (const auto &[table, count] : header.at("counts").items())
            EXPECT_EQ(outcome.restored.count(QString::fromStdString(table))
                          ? outcome.restored.at(QString::fromStdString(table))
                          : 0,
                      count.get<qint64>())
                << table;
        // The copy of before holds the fresh home's empty data and reads back.
        EXPECT_TRUE(outcome.copyOfBefore.startsWith(BackupService::copiesFolder()));
        EXPECT_EQ(readBackupFile(outcome.copyOfBefore).rows.size(), 0u);
        const Json after = fresh.dump();
        EXPECT_EQ(after.at("@integrity"), "ok");
        for (const QString &table : backupTables())
            EXPECT_EQ(after.at(table.toStdString()), before.at(table.toStdString())) << table.toStdString();
    }
}

TEST(Backup, ABackupThatDoesNotReadChangesNothing)
{
    QTemporaryDir outside;
    QString good;
    {
        Home heavy(true);
        good = awaitTask(heavy.backups().save(outside.filePath(QStringLiteral("good"))));
    }
    // The damaged files are made from a real backup, whose first line is the header and second the
    // settings.
    const QByteArray bytes = fileBytes(good);
    const QList<QByteArray> lines = bytes.split('\n');
    const QByteArray header = lines.front();
    const QByteArray settings = lines.at(1);
    QByteArray newer = header;
    // replace leaves the text alone when it finds no match, so this case needs the header to spell
    // the version exactly so, with no space after the colon.
    newer.replace("\"version\":1", "\"version\":2");
    QByteArray cut = bytes.left(bytes.size() / 2);
    // Cutting back to the last line break leaves whole lines only, so the trouble lies in what is
    // missing and not in a torn line. With "aa\nbb\ncc\n", 9 bytes, the half is "aa\nb" and "aa\n"
    // remains.
    cut.truncate(cut.lastIndexOf('\n') + 1);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        EBackupTrouble trouble;
    };
    // Two cases append a bad line to the complete good file, so the trouble comes after all its
    // valid rows; a restore that wrote while reading would have changed the database by then.
    const std::vector<Case> cases = {
        {"text of another kind", "keyword,market\nnotes,us\n", EBackupTrouble::notOurs},
        {"another format", R"({"format":"other","version":1})", EBackupTrouble::notOurs},
        {"an empty file", "", EBackupTrouble::notOurs},
        {"a newer version", newer + '\n' + settings + '\n', EBackupTrouble::newer},
        {"cut in the middle", cut, EBackupTrouble::broken},
        {"a line that does not read", bytes + "{\"t\": \"d_b_app_items\", \"r\": {\n", EBackupTrouble::broken},
        {"a row that is not an object", bytes + R"({"t":"d_b_app_items","r":[1,2]})", EBackupTrouble::broken},
        {"settings that do not read", header + "\n{\"t\":\"@settings\",\"r\":{\"look\":7}}\n", EBackupTrouble::broken},
    };
    // One home serves all the cases, so rows lost or added by an early one would still show in the
    // dump at the end.
    Home kept(true);
    for (const Case &c : cases) {
        const QString path = outside.filePath(QStringLiteral("bad.quorvel-backup"));
        writeFile(path, c.bytes);
        try {
            awaitTask(kept.backups().restore(path, true));
            // Reached only when restore returns. An exception of another type is not caught here
            // and fails the test by itself.
            ADD_FAILURE() << c.name << ": restored";
        } catch (const BackupFormatException &error) {
            EXPECT_EQ(error.kind(), c.trouble) << c.name;
        }
    }
    // Nothing was replaced and no copy of before was made for a file that does not read.
    EXPECT_FALSE(QDir(BackupService::copiesFolder()).exists() &&
                 !QDir(BackupService::copiesFolder()).entryList(QDir::Files).isEmpty());
    const Json after = kept.dump();
    EXPECT_EQ(after.at("@integrity"), "ok");
    // This home was seeded with the same sizes as the saved one, so the good file's count is also
    // the count it started with.
    EXPECT_EQ(after.at("d_b_keyword_items").size(),
              readBackupBytes(bytes).header.at("counts").at("d_b_keyword_items").get<size_t>());
}

TEST(Backup, RowsOfTablesItDoesNotKnowAreCountedAndLeftOut)
{
    QTemporaryDir outside;
    Home home(false);
    // The counts agree with the rows written below, 1, 2 and 1, so they give no reason to refuse
    // the file.
    const Json header = backupHeader({{QStringLiteral("d_b_folder_items"), 1},
                                      {QStringLiteral("d_b_future_items"), 2},
                                      {QStringLiteral("x\"; DROP TABLE d_b_app_items; --"), 1}},
                                     0, QDateTime::currentDateTimeUtc(), false);
    QByteArray bytes = QByteArray::fromStdString(header.dump()) + '\n';
    // The row also carries a field named unknownColumn, and it must be restored all the same.
    bytes += R"({"t":"d_b_folder_items","r":{"id":"f1","name":"Work","order":0,"folded":false,"unknownColumn":"x"}})"
             "\n";
    bytes += R"({"t":"d_b_future_items","r":{"id":"1"}})"
             "\n";
    bytes += R"({"t":"d_b_future_items","r":{"id":"2"}})"
             "\n";
    bytes += R"({"t":"x\"; DROP TABLE d_b_app_items; --","r":{"id":"3"}})"
             "\n";
    const QString path = outside.filePath(QStringLiteral("odd.quorvel-backup"));
    writeFile(path, bytes);
    const RestoreOutcome outcome = awaitTask(home.backups().restore(path, true));
    EXPECT_FALSE(outcome.settings); // the backup has none
    EXPECT_EQ(outcome.leftOut.value(QStringLiteral("d_b_future_items")), 2);
    EXPECT_EQ(outcome.leftOut.value(QStringLiteral("x\"; DROP TABLE d_b_app_items; --")), 1);
    EXPECT_EQ(outcome.restored.at(QStringLiteral("d_b_folder_items")), 1);
    const Json after = home.dump();
    EXPECT_EQ(after.at("@integrity"), "ok");
    // The table would be gone if the name in the last row had been run as part of a statement.
    EXPECT_TRUE(after.contains("d_b_app_items"));
    EXPECT_EQ(after.at("d_b_folder_items").size(), 1u);
}

TEST(Backup, AStoppedSaveLeavesNoFileAndTheOlderOneAsItWas)
{
    QTemporaryDir outside;
    Home heavy(true);
    const QString path = outside.filePath(QStringLiteral("kept.quorvel-backup"));
    writeFile(path, "older");
    // Cancelled before the save begins, so the outcome does not depend on timing.
    const auto stopped = std::make_shared<CancelToken>();
    stopped->cancel();
    EXPECT_THROW(awaitTask(heavy.backups().save(path, stopped)), ExportCancelled);
    EXPECT_EQ(fileBytes(path), "older");
    // The whole folder is listed, so a half-written file under another name would show too.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.quorvel-backup")});
    // /proc takes no new folders, not even from root, so this write fails under whichever account
    // runs the test.
    EXPECT_THROW(awaitTask(heavy.backups().save(QStringLiteral("/proc/quorvel/none.quorvel-backup"))), FileSystemError);
}
