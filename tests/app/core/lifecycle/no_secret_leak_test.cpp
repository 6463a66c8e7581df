// A known secret goes through every path of the app that handles one; afterwards
// neither the support folder nor the diagnostics hold it, in any encoding, whole or
// in part. The keyring is a private one of this test program.

#include "app/core/prefs/preferences_access.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "platform/diagnostics/log.h"
#include "tests/support/keyring_session.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QUuid>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::awaitTask;
using quorvel::test::KeyringSession;
using quorvel::test::ScopedHome;

namespace {

QMutex capturedMutex;
QStringList captured;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&capturedMutex);
    captured << message;
}

QString capturedText()
{
    QMutexLocker lock(&capturedMutex);
    return captured.join(QLatin1Char('\n'));
}

// The pieces a leak could show: the whole secret and overlapping windows of it (so any
// copy of 23 characters or more holds one), each as UTF-8 and as UTF-16.
std::vector<QByteArray> tellTales(const QString &secret)
{
    std::vector<QByteArray> pieces;
    auto add = [&](const QString &piece) {
        pieces.push_back(piece.toUtf8());
        pieces.push_back(QByteArray(reinterpret_cast<const char *>(piece.utf16()), piece.size() * 2));
    };
    add(secret);
    for (qsizetype at = 0; at + 16 <= secret.size(); at += 8)
        add(secret.mid(at, 16));
    return pieces;
}

// Every file under the folder that holds one of the pieces.
QStringList filesHolding(const QString &folder, const std::vector<QByteArray> &pieces)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << path + QStringLiteral(" (unreadable)");
            continue;
        }
        const QByteArray bytes = file.readAll();
        for (const QByteArray &piece : pieces) {
            if (bytes.contains(piece)) {
                found << path;
                break;
            }
        }
    }
    return found;
}

int filesIn(const QString &folder)
{
    int count = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

class NoSecretLeakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KeyringSession::isReady());
        {
            QMutexLocker lock(&capturedMutex);
            captured.clear();
        }
        previousHandler = qInstallMessageHandler(&captureMessage);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // A key long enough to be split over three entries, unique to this run.
    static QString makeSecret()
    {
        QString secret = QStringLiteral("sk-leaktest-");
        while (secret.size() < 5200)
            secret += QUuid::createUuid().toString(QUuid::Id128);
        return secret;
    }

    void expectNowhere(const QString &secret)
    {
        const auto pieces = tellTales(secret);
        EXPECT_EQ(filesHolding(home.path(), pieces), QStringList());
        const QByteArray log = capturedText().toUtf8();
        for (const QByteArray &piece : pieces)
            EXPECT_FALSE(log.contains(piece)) << "the diagnostics hold part of the secret";
    }

    ScopedHome home;
    QtMessageHandler previousHandler = nullptr;
    CredentialStore store;
};

} // namespace

TEST_F(NoSecretLeakTest, AnAiKeyLivesOnlyInTheKeyring)
{
    const QString secret = makeSecret();
    const QString key = CredentialStore::aiKeyName(QStringLiteral("openai-main"));
    awaitTask(store.storeSecret(key, secret));
    EXPECT_EQ(awaitTask(store.readSplitSecret(key)), secret);
    // The kind of lines a failing request writes, with the key in them.
    logEvent("AiService", "Request refused for key " + secret.toStdString());
    logEvent("AiService", "Authorization: Bearer " + secret.toStdString() + " (401)");
    qWarning().noquote() << QString::fromStdString(maskSecrets("header " + secret.toStdString()));

    // It did reach the keyring, and the masking did run: the test saw the real paths.
    QByteArray stored;
    ASSERT_EQ(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), CredentialStore::credentialTargetName(key, 1)},
                  &stored),
              0);
    EXPECT_EQ(stored, secret.left(CredentialStore::partSize).toUtf8());
    EXPECT_EQ(capturedText().count(QStringLiteral("***")), 3);
    expectNowhere(secret);

    // Deleted, it is gone from the keyring too; still nothing anywhere else.
    awaitTask(store.deleteSecret(key));
    EXPECT_EQ(awaitTask(store.readSplitSecret(key)), std::nullopt);
    expectNowhere(secret);
    forgetSecretForLogs(secret.toStdString());
}

TEST_F(NoSecretLeakTest, ARefusedOrFailedWriteDoesNotCarryTheSecretInItsError)
{
    const QString secret = makeSecret();
    QString refusal;
    try {
        awaitTask(store.storeSecret(QStringLiteral("ai/with#hash"), secret));
        ADD_FAILURE() << "a key with # was taken";
    } catch (const std::exception &error) {
        refusal = QString::fromUtf8(error.what());
    }
    EXPECT_FALSE(refusal.isEmpty());
    // The caller shows and logs the error as it is.
    logEvent("Settings", refusal.toStdString());
    qWarning().noquote() << refusal;
    EXPECT_FALSE(refusal.contains(secret.left(24)));
    expectNowhere(secret);
    EXPECT_EQ(filesIn(home.path()), 0) << "the credential store writes nothing in the support folder";
    forgetSecretForLogs(secret.toStdString());
}

TEST_F(NoSecretLeakTest, SettingsKeepOnlyThatASecretIsStored)
{
    const QString aiSecret = makeSecret();
    const QString moduleSecret = makeSecret();
    auto preferences = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
        PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    QStringList shown;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &notice) { shown << notice.text; });
    SettingsStore settings(preferences, &notices);

    // An AI connection with its key, and a module with a secret and a plain setting.
    AiConnection connection;
    connection.id = QStringLiteral("openai-main");
    connection.name = QStringLiteral("Main");
    connection.keySavedAt = QDateTime::currentDateTime();
    awaitTask(store.storeSecret(CredentialStore::aiKeyName(connection.id), aiSecret));
    InstalledModule module;
    module.id = QStringLiteral("store-reader");
    module.path = home.filePath(QStringLiteral("modules/store-reader"));
    module.keys = {QStringLiteral("token")};
    awaitTask(store.storeSecret(moduleSecretName(module.id, QStringLiteral("token")), moduleSecret));
    AppSettings next = settings.current();
    next.aiConnections = {connection};
    next.modules = {module};
    awaitTask(settings.saveSettings(next));

    ModuleSetting plain{QStringLiteral("region"), ModuleSetting::Type::text, {}, false};
    awaitTask(settings.setModuleSetting(plain, ModuleSettingValue(QStringLiteral("visible-region-value"))));
    // The settings store refuses a secret setting's value outright.
    ModuleSetting token{QStringLiteral("token"), ModuleSetting::Type::text, {}, true};
    QString refusal;
    try {
        awaitTask(settings.setModuleSetting(token, ModuleSettingValue(moduleSecret)));
        ADD_FAILURE() << "a secret module setting went into the settings";
    } catch (const std::invalid_argument &error) {
        refusal = QString::fromUtf8(error.what());
    }
    logEvent("Settings", refusal.toStdString());
    awaitTask(settings.waitForSaves());

    // The settings file was written (the plain value and the saved module are in it) ...
    const QStringList written =
        filesHolding(home.path(), {QByteArray("visible-region-value"), QByteArray("store-reader")});
    EXPECT_EQ(written.size(), 1) << written.join(QLatin1Char(' ')).toStdString();
    // ... and neither secret is, nor in any log line or notice.
    expectNowhere(aiSecret);
    expectNowhere(moduleSecret);
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains(moduleSecret.left(16)) || text.contains(aiSecret.left(16)));
    // Both secrets are whole in the keyring.
    EXPECT_EQ(awaitTask(store.readSplitSecret(CredentialStore::aiKeyName(connection.id))), aiSecret);
    EXPECT_EQ(awaitTask(store.readSplitSecret(moduleSecretName(module.id, QStringLiteral("token")))), moduleSecret);
    forgetSecretForLogs(aiSecret.toStdString());
    forgetSecretForLogs(moduleSecret.toStdString());
}

TEST_F(NoSecretLeakTest, TheSearchFindsASecretThatDidLeak)
{
    // The check itself: a leaked copy in a file or a log line is found.
    const QString secret = makeSecret();
    QFile file(home.filePath(QStringLiteral("leaked.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"key\":\"" + secret.mid(1000, 40).toUtf8() + "\"}");
    file.close();
    QFile wide(home.filePath(QStringLiteral("wide.bin")));
    ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
    const QString part = secret.mid(3000, 30);
    wide.write(reinterpret_cast<const char *>(part.utf16()), part.size() * 2);
    wide.close();
    EXPECT_EQ(filesHolding(home.path(), tellTales(secret)).size(), 2);
    qDebug().noquote() << secret.mid(2048, 600);
    const QByteArray log = capturedText().toUtf8();
    const auto pieces = tellTales(secret);
    EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const QByteArray &p) { return log.contains(p); }));
}
