#include "platform/desktop/credential_entries.h"

#include "platform/desktop/secret_service_calls.h"

namespace quorvel::desktop {

namespace {

[[noreturn]] void raise(const secretservice::Failure &failure)
{
    throw CredentialEntryError(failure.code, QString::fromStdString(failure.message));
}

} // namespace

std::optional<CredentialEntry> readCredentialEntry(const QString &name)
{
    const secretservice::ReadResult result = secretservice::readEntry(name.toStdString());
    if (result.failure)
        raise(*result.failure);
    if (!result.entry)
        return std::nullopt;
    CredentialEntry entry;
    entry.secret =
        QByteArray(reinterpret_cast<const char *>(result.entry->secret.data()), qsizetype(result.entry->secret.size()));
    entry.comment = QString::fromStdString(result.entry->comment);
    return entry;
}

void writeCredentialEntry(const QString &name, const QByteArray &secret, const QString &comment)
{
    const std::vector<uint8_t> bytes(secret.begin(), secret.end());
    if (auto failure = secretservice::writeEntry(name.toStdString(), bytes, comment.toStdString()))
        raise(*failure);
}

bool deleteCredentialEntry(const QString &name)
{
    bool found = false;
    if (auto failure = secretservice::deleteEntry(name.toStdString(), &found))
        raise(*failure);
    return found;
}

} // namespace quorvel::desktop
