#pragma once

// Entries of the system's credential store: a name, secret bytes and a comment.
// Each call blocks until the keyring answered; callers run them off the event loop.
// There is no fallback: without a keyring the calls fail and nothing is written
// anywhere else.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quorvel::desktop {

struct CredentialEntry
{
    QByteArray secret;
    QString comment; // empty when the entry has none
};

class CredentialEntryError : public std::runtime_error
{
public:
    CredentialEntryError(int code, const QString &systemText)
        : std::runtime_error(systemText.toStdString())
        , m_code(code)
        , m_systemText(systemText)
    {}
    int code() const { return m_code; }
    QString systemText() const { return m_systemText; }

private:
    int m_code;
    QString m_systemText;
};

// The entry of the name, or none when there is no such entry.
std::optional<CredentialEntry> readCredentialEntry(const QString &name);
// Writes the entry, replacing one of the same name; an empty comment writes none.
void writeCredentialEntry(const QString &name, const QByteArray &secret, const QString &comment);
// Deletes the entry; false when there was none.
bool deleteCredentialEntry(const QString &name);

} // namespace quorvel::desktop
