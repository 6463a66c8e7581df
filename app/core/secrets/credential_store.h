#pragma once

// Secrets of the app (API keys of AI connections, secret settings of modules) live
// only in the system's credential store, one entry per secret under the product's
// name. A long secret is split over numbered entries whose comments carry a head
// line; reading joins them again and refuses parts that do not belong together.
//
// The operations run one after another on a thread of their own, so the keyring's
// blocking calls never hold up the event loop. Every secret that passes through the
// store is masked in the diagnostics from then on.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quorvel {

class CredentialStoreError : public std::runtime_error
{
public:
    explicit CredentialStoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A caller's argument refused before anything is done.
class CredentialArgumentError : public std::invalid_argument
{
public:
    CredentialArgumentError(const QString &argument, const QString &message)
        : std::invalid_argument(("Invalid argument (" + argument + "): " + message).toStdString())
        , m_argument(argument)
        , m_message(message)
    {}
    QString argument() const { return m_argument; }
    QString message() const { return m_message; }

private:
    QString m_argument;
    QString m_message;
};

// The entry operations the store is built on; the system's credential store by
// default. Each may throw desktop::CredentialEntryError.
struct CredentialEntryOps
{
    struct Entry
    {
        QByteArray secret;
        QString comment;
    };
    std::function<std::optional<Entry>(const QString &name)> read;
    std::function<void(const QString &name, const QByteArray &secret, const QString &comment)> write;
    std::function<bool(const QString &name)> remove;

    static CredentialEntryOps system();
};

class CredentialStore
{
public:
    static constexpr qsizetype partSize = 2560;
    static inline const QString productName = QStringLiteral("Quorvel");

    explicit CredentialStore(CredentialEntryOps ops = CredentialEntryOps::system());
    ~CredentialStore();

    // A non-empty value is written, an empty one deletes the secret.
    QCoro::Task<void> storeSecret(QString key, QString value);
    QCoro::Task<void> writeSplitSecret(QString key, QString value);
    // The secret, or none when nothing is stored under the key.
    QCoro::Task<std::optional<QString>> readSplitSecret(QString key);
    QCoro::Task<void> deleteSecret(QString key);

    static QString aiKeyName(const QString &connectionId) { return QStringLiteral("ai/") + connectionId; }
    static QString credentialTargetName(const QString &key, int part);

private:
    // The blocking work on the store's thread. Failures leave it untranslated: the
    // user's text is made on the event loop's thread once the work is awaited.
    void writeEntries(const QString &key, const QString &value);
    std::optional<QString> readEntries(const QString &key);
    void deleteEntries(const QString &key);

    CredentialEntryOps m_ops;
    QThreadPool m_thread;
};

} // namespace quorvel
