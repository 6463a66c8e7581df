#pragma once

// A credential store over no keyring: nothing saved, writes kept nowhere. For tests that
// build the app's services without touching the user's secrets.

#include "app/core/secrets/credential_store.h"

#include <memory>

namespace quorvel::test {

inline std::shared_ptr<CredentialStore> emptyCredentialStore()
{
    CredentialEntryOps ops;
    ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
    ops.write = [](const QString &, const QByteArray &, const QString &) {};
    ops.remove = [](const QString &) { return false; };
    return std::make_shared<CredentialStore>(ops);
}

} // namespace quorvel::test
