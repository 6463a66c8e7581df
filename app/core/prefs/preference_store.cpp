/*
 * Keeps small typed preferences in one JSON object and larger documents in files beside it. A
 * setter writes the whole object on the calling thread before memory changes, while documents go
 * through a single worker thread and update their record after the wait. Both use the same
 * replaceable writer. Document records sit behind a shared pointer, so a write still in progress
 * can outlive the store, and copies of a store share them.
 */
#include "app/core/prefs/preference_store.h"

#include "platform/desktop/atomic_write.h"
#include "platform/diagnostics/log.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The file's bytes up to `limit` and one more, which tells a file past the limit. QIODevice
// takes room for the whole count it is asked for and keeps it, so it is asked for the file's
// own size: asked for the limit, every small document read would hold 16 MiB.
QByteArray readUpTo(QFile &file, qint64 limit)
{
    // With a limit of 16777216, a 20 MiB file is asked for 16777217 bytes, so the result's size
    // alone shows that it is too large; a file of 100 bytes is asked for 101.
    return file.read(std::min(file.size(), limit) + 1);
}

// These tags are written into the file. Renaming one makes every entry already stored under it
// read as having no value.
constexpr const char *boolType = "bool";
constexpr const char *textType = "text";
constexpr const char *realType = "real";
constexpr const char *jsonType = "json";

std::string keyOf(const QString &key)
{
    return key.toStdString();
}

// "<path>.unreadable", or the first of "<path>.unreadable-2", "-3", ... that is free,
// so a file kept earlier is never replaced.
QString freeAsidePath(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable");
    if (!QFileInfo::exists(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral("-%1").arg(n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// One thread for every document write of the process: writes run in the order they
// were asked for. Made on first use, on the event loop's thread, and kept for the run.
QThreadPool &documentWriterPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        // With a second thread, two writes to one path could finish in the wrong order and leave
        // the older text on disk.
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

// The documents read at load time. A key outside this list starts as an absent record when
// document() is first asked for it, even if its file exists.
const QStringList &documentKeys()
{
    static const QStringList keys{QString::fromLatin1(PreferenceStore::settingsKey)};
    return keys;
}

} // namespace

// Sets up the records with their paths but reads nothing; load() does the reading.
PreferenceStore::PreferenceStore(QString path) : m_path(std::move(path)), m_documents(std::make_shared<Documents>())
{
    for (const QString &key : documentKeys())
        m_documents->byKey[key].path = documentPath(key);
}

QString PreferenceStore::documentPath(const QString &key) const
{
    return QFileInfo(m_path).dir().filePath(key + QStringLiteral(".json"));
}

// Problems end up in the record's state and are not thrown, so a bad document does not keep the
// preferences from loading.
void PreferenceStore::loadDocument(const QString &key)
{
    StoredDocument &document = m_documents->byKey[key];
    document = StoredDocument{};
    document.path = documentPath(key);
    QFile file(document.path);
    if (!file.exists())
        return;
    // Checked before opening, so an oversized file costs no read. The size is checked again after
    // the read because the file may have grown in between.
    if (file.size() > documentLimit) {
        document.state = StoredDocument::State::tooLarge;
        document.problem =
            QStringLiteral("%1 bytes, more than the %2 a document may have").arg(file.size()).arg(documentLimit);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        document.state = StoredDocument::State::unreadable;
        document.problem = file.errorString();
        return;
    }
    document.bytes = readUpTo(file, documentLimit);
    if (file.error() != QFileDevice::NoError || document.bytes.size() > documentLimit) {
        document.state =
            document.bytes.size() > documentLimit ? StoredDocument::State::tooLarge : StoredDocument::State::unreadable;
        document.problem = file.errorString();
        // Part of a document must not pass for the whole, so bytes are kept only together with the
        // state "read".
        document.bytes.clear();
        return;
    }
    document.state = StoredDocument::State::read;
}

PreferenceStore PreferenceStore::load(const QString &path)
{
    PreferenceStore store(path);
    // Documents come first because a missing preferences file returns early below, and the store
    // must carry them then too.
    for (const QString &key : documentKeys())
        store.loadDocument(key);
    QFile file(path);
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly))
        throw PreferenceError(
            QStringLiteral("The preferences cannot be read from %1: %2").arg(path, file.errorString()).toStdString());
    // Past the limit nothing is read at all: no preferences come near it.
    const QByteArray bytes = readUpTo(file, documentLimit);
    const bool readFailed = file.error() != QFileDevice::NoError;
    // Closed before the rename further down, since some platforms refuse to rename an open file.
    file.close();
    if (readFailed)
        throw PreferenceError(
            QStringLiteral("The preferences cannot be read from %1: %2").arg(path, file.errorString()).toStdString());
    const bool tooLarge = bytes.size() > documentLimit;
    if (!tooLarge) {
        // With exceptions turned off, bad text gives a discarded value, which is not an object.
        // Valid JSON of another shape, such as [1, 2], is treated the same way and moved aside.
        Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (parsed.is_object()) {
            store.m_values = std::move(parsed);
            return store;
        }
    }
    // A damaged or oversized file is kept aside rather than overwritten by the next change.
    const QString aside = freeAsidePath(path);
    // QFile::rename does not replace an existing file. Failure has to stop the load: an empty
    // store would overwrite the damaged file at its first change.
    if (!QFile::rename(path, aside))
        throw PreferenceError(
            QStringLiteral("The preferences in %1 do not read and cannot be moved aside").arg(path).toStdString());
    logEvent("Preferences",
             std::string(tooLarge ? "The preferences file is larger than " + std::to_string(documentLimit) + " bytes"
                                  : "The preferences file did not read") +
                 "; it was kept as " + aside.toStdString() + " and the app starts with defaults");
    return store;
}

// Gives the value only when the entry has both fields and its tag matches, otherwise null. The
// pointer leads into m_values, so it must not be kept across a setter, which replaces that object.
const Json *PreferenceStore::entry(const QString &key, const char *type) const
{
    const auto found = m_values.find(keyOf(key));
    if (found == m_values.end() || !found->is_object())
        return nullptr;
    const auto kind = found->find("type");
    const auto value = found->find("value");
    if (kind == found->end() || value == found->end() || !kind->is_string() || *kind != type)
        return nullptr;
    return &*value;
}

std::optional<bool> PreferenceStore::boolValue(const QString &key) const
{
    const Json *value = entry(key, boolType);
    // The tag is only text in a file, so the value is checked as well: {"type": "bool", "value":
    // 1} gives nothing, where get<bool>() would throw. The other typed reads do likewise.
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<QString> PreferenceStore::textValue(const QString &key) const
{
    const Json *value = entry(key, textType);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<double> PreferenceStore::realValue(const QString &key) const
{
    const Json *value = entry(key, realType);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<QString> PreferenceStore::jsonTextValue(const QString &key) const
{
    const Json *value = entry(key, jsonType);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// True for any entry under the key, even one the typed reads refuse, so remove() can delete a
// malformed entry too.
bool PreferenceStore::contains(const QString &key) const
{
    return m_values.contains(keyOf(key));
}

bool PreferenceStore::setBool(const QString &key, bool value)
{
    return store(key, Json{{"type", boolType}, {"value", value}});
}

bool PreferenceStore::setText(const QString &key, const QString &value)
{
    return store(key, Json{{"type", textType}, {"value", value.toStdString()}});
}

bool PreferenceStore::setReal(const QString &key, double value)
{
    // JSON has no NaN or infinity. The library would write null, which realValue() could not read
    // back.
    if (!std::isfinite(value)) {
        m_error = QStringLiteral("The preference %1 takes a finite number").arg(key);
        return false;
    }
    return store(key, Json{{"type", realType}, {"value", value}});
}

bool PreferenceStore::setJsonText(const QString &key, const QString &json)
{
    const std::string text = json.toStdString();
    if (!Json::accept(text)) {
        m_error = QStringLiteral("The preference %1 takes JSON text").arg(key);
        return false;
    }
    // Stored as a string, not as nested JSON, so the reader gets the same text back, spacing
    // included: {"a":  1} keeps both spaces.
    return store(key, Json{{"type", jsonType}, {"value", text}});
}

bool PreferenceStore::remove(const QString &key)
{
    // Removing an absent key succeeds without touching the disk.
    if (!contains(key))
        return true;
    return store(key, std::nullopt);
}

// The one path by which setters and remove() change values; an empty newEntry erases the key. The
// whole file is rewritten each time, even when the value is the same as before.
bool PreferenceStore::store(const QString &key, std::optional<Json> newEntry)
{
    // Change a copy; memory follows the disk only once the write has succeeded.
    Json next = m_values;
    if (newEntry)
        next[keyOf(key)] = std::move(*newEntry);
    else
        next.erase(keyOf(key));
    const std::string text = next.dump(2) + "\n";
    // Runs on the caller's thread and blocks it until the write ends. A failure returns before
    // m_values is assigned, so the old value stays readable.
    if (const auto failure = m_writer(m_path, QByteArray::fromStdString(text))) {
        m_error = *failure;
        logEvent("Preferences", "Writing " + key.toStdString() + " failed: " + failure->toStdString());
        return false;
    }
    m_values = std::move(next);
    m_error.clear();
    return true;
}

// Although const, this may add an absent record, because the map is reached through a pointer.
// Adding keys does not move map entries, so the reference stays valid while the records live, but
// its content changes with later writes.
const StoredDocument &PreferenceStore::document(const QString &key) const
{
    auto &byKey = m_documents->byKey;
    auto found = byKey.find(key);
    if (found == byKey.end()) {
        found = byKey.emplace(key, StoredDocument{}).first;
        found->second.path = documentPath(key);
    }
    return found->second;
}

// The arguments are taken by value because the coroutine runs on after the caller's own variables
// may be gone.
QCoro::Task<void> PreferenceStore::writeDocument(QString key, QByteArray bytes)
{
    // Nothing of `this` is touched after the wait: the store may be gone by then.
    std::shared_ptr<Documents> documents = m_documents;
    const QString path = documentPath(key);
    Writer writer = m_writer;
    QFuture<std::optional<QString>> written =
        QtConcurrent::run(&documentWriterPool(), [writer, path, bytes]() -> std::optional<QString> {
            // An exception from the writer becomes error text, so both kinds of failure are logged
            // and thrown in one place below.
            try {
                return writer(path, bytes);
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
        });
    const std::optional<QString> failure = co_await written;
    if (failure) {
        logEvent("Preferences", "Writing " + path.toStdString() + " failed: " + failure->toStdString());
        throw PreferenceError(failure->toStdString());
    }
    // Reached only after a successful write. It also clears an earlier tooLarge or unreadable
    // state, since the file now holds these bytes.
    StoredDocument &document = documents->byKey[key];
    document.state = StoredDocument::State::read;
    document.bytes = bytes;
    document.path = path;
    document.problem.clear();
}

// Tells only that the writes have ended, not whether they succeeded; a failure goes to whoever
// awaited that writeDocument() call.
QCoro::Task<void> PreferenceStore::waitForWrites()
{
    std::shared_ptr<Documents> documents = m_documents;
    // The writer runs one job at a time, so an empty job ends after every earlier one.
    QFuture<void> drained = QtConcurrent::run(&documentWriterPool(), []() {});
    co_await drained;
}

std::optional<QString> PreferenceStore::keepDocumentAside(const QString &key)
{
    const QString path = documentPath(key);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString aside = freeAsidePath(path);
    if (!QFile::rename(path, aside)) {
        logEvent("Preferences",
                 "The file " + path.toStdString() + " could not be kept aside as " + aside.toStdString());
        return std::nullopt;
    }
    // The record goes back to absent, matching the disk, so document() no longer reports the old
    // problem. The path stays for the next write.
    StoredDocument &document = m_documents->byKey[key];
    document = StoredDocument{};
    document.path = path;
    return aside;
}

// Uses no member state, which matters because setters call the writer on their own thread and
// writeDocument() calls it on the worker. A writer given to setWriter() must work in both places.
std::optional<QString> PreferenceStore::writeWithSaveFile(const QString &path, const QByteArray &bytes)
{
    if (const auto failure = desktop::writeFileAtomically(path, bytes, desktop::ownerOnlyFile))
        return QStringLiteral("The preferences cannot be saved: ") + failure->text;
    return std::nullopt;
}

} // namespace quorvel
