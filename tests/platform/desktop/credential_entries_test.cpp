#include "platform/desktop/credential_entries.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>

using namespace quorvel::desktop;

namespace {

bool keyringLibraryLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *into) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libsecret-1.so"))
                *static_cast<bool *>(into) = true;
            return 0;
        },
        &found);
    return found;
}

} // namespace

// A start reads no credential, so the keyring library and the libraries it brings stay
// out of the process until the first call that needs them.
TEST(CredentialEntries, LoadTheKeyringLibraryOnTheFirstCall)
{
    EXPECT_FALSE(keyringLibraryLoaded()) << "the keyring library came with the program";

    // A session bus that is not there: the call fails at once, with the bus's reason.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus");
    try {
        readCredentialEntry(QStringLiteral("quorvel-test/absent"));
        ADD_FAILURE() << "a read without a session bus succeeded";
    } catch (const CredentialEntryError &error) {
        EXPECT_FALSE(error.systemText().isEmpty());
        EXPECT_FALSE(error.systemText().contains(QStringLiteral("cannot be loaded"))) << error.what();
    }
    if (bus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);

    EXPECT_TRUE(keyringLibraryLoaded());
}
