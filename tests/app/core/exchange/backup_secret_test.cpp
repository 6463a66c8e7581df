/*
 * Saves a backup of a home whose settings list one AI connection while the session keyring holds a
 * key for it, then searches the bytes of the written file for both. The key is stored before the
 * services start and the connection is saved before the backup is taken, so the file is written
 * with both in place.
 */
#include "app/core/db/local_database.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/core/exchange/backup_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"
#include "tests/support/test_support.h"

using namespace quorvel;
using namespace quorvel::test;

// The key of an AI connection lives in the keyring: a backup holds the connection, not its key.
TEST(BackupSecrets, AKeyInTheKeyringNeverReachesTheBackup)
{
    ASSERT_TRUE(KeyringSession::isReady());
    const QByteArray secret = "sk-backup-secret-9876";
    // The target ends in c1, the id the connection gets below; that shared id is what pairs the
    // two.
    ASSERT_EQ(KeyringSession::secretTool({QStringLiteral("store"), QStringLiteral("--label=test"),
                                          QStringLiteral("target"), QStringLiteral("Quorvel/ai/c1")},
                                         nullptr, secret),
              0);
    ScopedHome home;
    auto services = awaitTask(registerServices(ServiceSeeds{}));
    SettingsStore &settings = services->resolve<SettingsStore>();
    AppSettings next = settings.current();
    AiConnection connection;
    connection.id = QStringLiteral("c1");
    connection.service = EAiService::openAi;
    connection.name = QStringLiteral("Work");
    connection.keySavedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    next.aiConnections = {connection};
    awaitTask(settings.saveSettings(next));

    QTemporaryDir outside;
    BackupService backups(services->resolve<LocalDatabase>(), settings);
    const QString path = awaitTask(backups.save(outside.filePath(QStringLiteral("copy"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Without this check the two searches below would also pass on a file that had lost the
    // connection altogether.
    EXPECT_TRUE(bytes.contains("\"Work\"")); // the connection is there
    EXPECT_FALSE(bytes.contains(secret));
    // A shorter piece is searched for as well, so a key cut at either end would still be found.
    EXPECT_FALSE(bytes.contains("backup-secret"));
    awaitTask(services->disposeAll());
}
