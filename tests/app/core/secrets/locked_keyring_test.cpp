// Writes to a keyring that refuses them. This program has a keyring of its own, since
// the collection that writes go to is locked here and stays locked.

#include "app/core/secrets/credential_store.h"
#include "tests/support/keyring_session.h"
#include "tests/support/await_task.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::awaitTask;
using quorvel::test::KeyringSession;

namespace {

const QString sessionCollection = QStringLiteral("/org/freedesktop/secrets/collection/session");

// Locks the collection that new items go to; the keyring has no one to ask for its
// password, so it stays locked.
void lockDefaultCollection()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    QDBusReply<QDBusObjectPath> alias = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    ASSERT_TRUE(alias.isValid()) << alias.error().message().toStdString();
    ASSERT_NE(alias.value().path(), sessionCollection);
    const QDBusMessage locked =
        service.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{alias.value()}));
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << locked.errorMessage().toStdString();
}

} // namespace

TEST(LockedKeyring, ARefusedWriteKeepsTheOldSecretReadable)
{
    ASSERT_TRUE(KeyringSession::isReady());
    CredentialStore store;
    const QString key = CredentialStore::aiKeyName(QStringLiteral("kept"));
    // The stored secret lives in the collection that stays open.
    ASSERT_EQ(KeyringSession::secretTool({QStringLiteral("store"), QStringLiteral("--label=kept"),
                                          QStringLiteral("--collection=") + sessionCollection, QStringLiteral("target"),
                                          CredentialStore::credentialTargetName(key, 1)},
                                         nullptr, "the-old-secret-value"),
              0);
    ASSERT_EQ(awaitTask(store.readSplitSecret(key)), QStringLiteral("the-old-secret-value"));
    lockDefaultCollection();

    for (const QString &next : {QStringLiteral("a-new-secret-value"), QString(3 * CredentialStore::partSize, u'n')}) {
        EXPECT_THROW(awaitTask(store.storeSecret(key, next)), CredentialStoreError);
        EXPECT_EQ(awaitTask(store.readSplitSecret(key)), QStringLiteral("the-old-secret-value"))
            << "a write of " << next.size() << " characters lost the stored secret";
    }
}
