/*
 * Stores secrets as one or more keyring entries and puts them together again on reading. The
 * public coroutines queue writeEntries, readEntries and deleteEntries on the one-thread pool and
 * wait through awaitWork. Keyring failures cross threads as EntryFailure and become user text only
 * after the wait. Writing and reading agree through the comment of each entry: empty for a secret
 * in one piece, a head line with part, count and tag for a split one.
 */
#include "app/core/secrets/credential_store.h"

#include "app/core/util/worker_result.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/desktop/credential_entries.h"
#include "platform/diagnostics/log.h"

#include <QCoroFuture>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>

namespace quorvel {

namespace {

QString headLine(int part, int count, const QString &tag)
{
    return QStringLiteral("%1 part %2/%3 %4").arg(CredentialStore::productName).arg(part).arg(count).arg(tag);
}

const QRegularExpression &headPattern()
{
    // Must accept exactly what headLine builds, as readEntries tells a split secret from a whole
    // one by this match. The product name is spelled out here, so it has to change together with
    // productName.
    static const QRegularExpression pattern(QStringLiteral("^Quorvel part (\\d+)/(\\d+) ([0-9a-f]+)$"));
    return pattern;
}

// A failure of the work on the store's thread, before it is put in the user's words.
struct EntryFailure
{
    bool broken = false; // the parts do not belong together
    // Code and system text come from the keyring's error; raiseBroken leaves them at 0 and empty.
    int code = 0;
    QString systemText;
};

[[noreturn]] void raiseBroken()
{
    throw EntryFailure{true, 0, {}};
}

CredentialStoreError translated(const EntryFailure &failure)
{
    // Reads the current translations, so it is called from awaitWork and not from the pool's
    // thread.
    const auto &texts = texts::currentTranslations().errors().credentials();
    if (failure.broken)
        return CredentialStoreError(texts.broken());
    return CredentialStoreError(
        texts.failed({texts::MessageValue(failure.code), texts::MessageValue(failure.systemText)}));
}

QString decodeUtf8(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw CredentialStoreError(QStringLiteral("The stored secret is not UTF-8 text"));
    return text;
}

// Runs one entry operation, turning the keyring's failures into the store's error.
template <typename Operation>
auto guarded(Operation operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const desktop::CredentialEntryError &failure) {
        // Only keyring errors are converted; argument and decoding errors pass through with their
        // own type and text.
        throw EntryFailure{false, failure.code(), failure.systemText()};
    }
}

} // namespace

CredentialEntryOps CredentialEntryOps::system()
{
    CredentialEntryOps ops;
    ops.read = [](const QString &name) -> std::optional<Entry> {
        auto entry = desktop::readCredentialEntry(name);
        if (!entry)
            return std::nullopt;
        return Entry{entry->secret, entry->comment};
    };
    ops.write = &desktop::writeCredentialEntry;
    ops.remove = &desktop::deleteCredentialEntry;
    return ops;
}

CredentialStore::CredentialStore(CredentialEntryOps ops) : m_ops(std::move(ops))
{
    // One thread: operations on the same key never interleave.
    m_thread.setMaxThreadCount(1);
}

CredentialStore::~CredentialStore()
{
    // Queued work holds this and uses m_ops, so it has to finish before the members go.
    m_thread.waitForDone();
}

QString CredentialStore::credentialTargetName(const QString &key, int part)
{
    const QString name = productName + QLatin1Char('/') + key;
    // Key "ai/x" gives "Quorvel/ai/x" for part 1 and "Quorvel/ai/x#2" for part 2.
    return part <= 1 ? name : name + QLatin1Char('#') + QString::number(part);
}

void CredentialStore::writeEntries(const QString &key, const QString &value)
{
    // Masked before anything can fail, so no line about this write shows it.
    registerSecretForLogs(value.toStdString());
    // A key "a#2" would share its entry name with part 2 of key "a".
    if (key.contains(QLatin1Char('#')))
        throw CredentialArgumentError(QStringLiteral("name"),
                                      QStringLiteral("has \"#\", which numbers the records of a long secret"));
    const QByteArray bytes = value.toUtf8();
    // Rounds up: 6000 bytes give (6000 + 2559) / 2560 = 3 parts of 2560, 2560 and 880 bytes. An
    // empty value still gets one entry.
    const int count = int(std::max<qsizetype>(1, (bytes.size() + partSize - 1) / partSize));
    guarded([&] {
        if (count == 1) {
            m_ops.write(credentialTargetName(key, 1), bytes, QString());
        } else {
            // A new random tag of eight hex digits for each split write lets the reader notice
            // parts left from another write.
            const QString tag =
                QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
            // The first part, where readers look first, is written last.
            for (int part = count; part >= 1; --part)
                m_ops.write(credentialTargetName(key, part), bytes.mid((part - 1) * partSize, partSize),
                            headLine(part, count, tag));
        }
        // Parts of an earlier, longer secret would otherwise linger.
        for (int part = count + 1; m_ops.remove(credentialTargetName(key, part)); ++part) {
        }
    });
}

std::optional<QString> CredentialStore::readEntries(const QString &key)
{
    return guarded([&]() -> std::optional<QString> {
        const auto first = m_ops.read(credentialTargetName(key, 1));
        if (!first)
            return std::nullopt;
        // Without a head line the first entry is taken as the whole secret.
        const QRegularExpressionMatch head = headPattern().match(first->comment);
        if (!head.hasMatch()) {
            const QString secret = decodeUtf8(first->secret);
            registerSecretForLogs(secret.toStdString());
            return secret;
        }
        if (head.captured(1) != QLatin1String("1"))
            raiseBroken();
        bool countRead = false;
        // The pattern allows any number of digits, so a count too large for int fails here, and 0
        // is refused as well.
        const int count = head.captured(2).toInt(&countRead);
        if (!countRead || count < 1)
            raiseBroken();
        const QString tag = head.captured(3);
        QByteArray joined = first->secret;
        for (int part = 2; part <= count; ++part) {
            const auto next = m_ops.read(credentialTargetName(key, part));
            // The whole comment is compared, so a wrong part number, count or tag refuses the
            // secret, just as a missing part does.
            if (!next || next->comment != headLine(part, count, tag))
                raiseBroken();
            joined += next->secret;
        }
        // Decoded only after joining, because parts are cut by bytes and a cut can fall inside a
        // multi-byte character.
        const QString secret = decodeUtf8(joined);
        registerSecretForLogs(secret.toStdString());
        return secret;
    });
}

void CredentialStore::deleteEntries(const QString &key)
{
    guarded([&] {
        // The result is ignored, so numbered parts are still removed when the first entry is
        // already gone. The loop then ends at the first number for which remove gives false.
        m_ops.remove(credentialTargetName(key, 1));
        for (int part = 2; m_ops.remove(credentialTargetName(key, part)); ++part) {
        }
    });
}

QCoro::Task<void> CredentialStore::storeSecret(QString key, QString value)
{
    if (value.isEmpty())
        co_await deleteSecret(std::move(key));
    else
        co_await writeSplitSecret(std::move(key), std::move(value));
}

namespace {

// Awaits work on the store's thread with its own exception; a keyring failure gets its
// text here, on the awaiting thread.
template <typename T>
QCoro::Task<T> awaitWork(QFuture<T> future)
{
    // The work's exception comes out at the co_await inside the try; anything but EntryFailure
    // goes on to the caller unchanged.
    QCoro::Task<T> working = awaitWorkerResult(std::move(future));
    try {
        if constexpr (std::is_void_v<T>) {
            co_await working;
            co_return;
        } else {
            co_return co_await working;
        }
    } catch (const EntryFailure &entryFailure) {
        throw translated(entryFailure);
    }
}

} // namespace

// Each future is a named local: with this compiler, temporaries inside a co_await
// expression are not safe.
QCoro::Task<void> CredentialStore::writeSplitSecret(QString key, QString value)
{
    // The lambda copies key and value, so the queued work does not depend on this coroutine's
    // frame.
    QFuture<void> done = QtConcurrent::run(&m_thread, [this, key, value] { writeEntries(key, value); });
    co_await awaitWork(std::move(done));
}

QCoro::Task<std::optional<QString>> CredentialStore::readSplitSecret(QString key)
{
    QFuture<std::optional<QString>> read = QtConcurrent::run(&m_thread, [this, key] { return readEntries(key); });
    std::optional<QString> secret = co_await awaitWork(std::move(read));
    co_return secret;
}

QCoro::Task<void> CredentialStore::deleteSecret(QString key)
{
    QFuture<void> done = QtConcurrent::run(&m_thread, [this, key] { deleteEntries(key); });
    co_await awaitWork(std::move(done));
}

} // namespace quorvel
