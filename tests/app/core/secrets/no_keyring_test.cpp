/*
 * Points the process at a session bus that does not exist, then checks that storing and reading a
 * secret both fail with CredentialStoreError and leave the home and runtime folders empty.
 */
#include "app/core/secrets/credential_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(CredentialStoreWithoutKeyring, FailsWithItsErrorAndWritesNothingElse)
{
    test::ScopedHome home;
    QTemporaryDir runtime;
    // A session bus that does not exist: no keyring can answer.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus");
    // The runtime folder is new and empty, so the check at the end can tell whether the failed
    // calls left a file there.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    CredentialStore store;
    try {
        test::awaitTask(store.storeSecret(QStringLiteral("ai/x"), QStringLiteral("sk-never-written-anywhere")));
        ADD_FAILURE() << "a secret was stored without a keyring";
    } catch (const CredentialStoreError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("System keyring error "))) << error.what();
    }
    EXPECT_THROW(test::awaitTask(store.readSplitSecret(QStringLiteral("ai/x"))), CredentialStoreError);
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QDir(runtime.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}
