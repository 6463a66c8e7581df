#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorvel {

// The preferences file could not be read (other than being absent or unparsable).
class PreferenceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A preference kept as a file of its own beside the preferences file (the settings
// record: large, written as a whole, and read strictly by its owner).
struct StoredDocument
{
    enum class State { absent, read, tooLarge, unreadable };
    State state = State::absent;
    QByteArray bytes;
    QString path;
    QString problem; // why a tooLarge or unreadable document was not read
};

// The app's small preferences ("sidebarWidth", "windows.toldStaysInTray", "dailyScan", ...).
// Loaded once per run into memory; every change is written to disk at once, atomically,
// so the file on disk is always either the old one or the new one.
//
// Values are typed: a key read with another type than it was written with gives nothing.
class PreferenceStore
{
public:
    // Writes the whole file's bytes; gives an error text on failure, nothing on success.
    using Writer = std::function<std::optional<QString>(const QString &path, const QByteArray &bytes)>;

    // The file name inside the support folder.
    static constexpr const char *fileName = "preferences.json";
    // The key kept as a document of its own, "<key>.json" beside the preferences file.
    static constexpr const char *settingsKey = "settings";
    // A file (the preferences or a document) larger than this is not read at all: no
    // settings record comes near it.
    static constexpr qint64 documentLimit = 16 * 1024 * 1024;

    // Reads `path` and the documents beside it. A missing file gives an empty store. A
    // file that is not a JSON object or is larger than documentLimit is moved aside to
    // "<path>.unreadable" (kept for the user) and the store starts empty. A file that
    // exists but cannot be read throws PreferenceError.
    static PreferenceStore load(const QString &path);

    explicit PreferenceStore(QString path);

    const QString &path() const { return m_path; }

    std::optional<bool> boolValue(const QString &key) const;
    std::optional<QString> textValue(const QString &key) const;
    std::optional<double> realValue(const QString &key) const;
    // A value kept as JSON text ("dailyScan"): the text as it was stored.
    std::optional<QString> jsonTextValue(const QString &key) const;
    bool contains(const QString &key) const;

    // Each setter writes the file. On failure it returns false, keeps the old file and
    // the old value in memory, and errorString() says why.
    bool setBool(const QString &key, bool value);
    bool setText(const QString &key, const QString &value);
    bool setReal(const QString &key, double value);
    // Refuses (false) a text that is not valid JSON.
    bool setJsonText(const QString &key, const QString &json);
    bool remove(const QString &key);

    QString errorString() const { return m_error; }

    // The document as it was last read or written.
    const StoredDocument &document(const QString &key) const;
    QString documentPath(const QString &key) const;
    // Writes the document's file atomically off the event loop. Writes run one after
    // another in the order they were asked for, so the last one asked for ends on disk.
    // Throws PreferenceError when the write fails; the file and the copy in memory
    // then stay as they were.
    QCoro::Task<void> writeDocument(QString key, QByteArray bytes);
    // Completes once every document write asked for so far has ended.
    QCoro::Task<void> waitForWrites();
    // Renames a document's file that did not read to a free name beside it
    // ("settings.json.unreadable", then ".unreadable-2", ...), so no later write
    // replaces it. Gives the new path, or nothing when there was no file or it could
    // not be renamed (then the reason is logged).
    std::optional<QString> keepDocumentAside(const QString &key);

    // Replaces how the file is written (tests inject failing writes).
    void setWriter(Writer writer) { m_writer = std::move(writer); }
    // The writer of the app: atomic, owner-only, every write, the flush and the sync checked.
    static std::optional<QString> writeWithSaveFile(const QString &path, const QByteArray &bytes);

private:
    // Each entry is stored as {"type": ..., "value": ...}, so it keeps its type.
    bool store(const QString &key, std::optional<nlohmann::ordered_json> entry);
    const nlohmann::ordered_json *entry(const QString &key, const char *type) const;

    struct Documents
    {
        std::map<QString, StoredDocument> byKey;
    };

    void loadDocument(const QString &key);

    QString m_path;
    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
    Writer m_writer = &PreferenceStore::writeWithSaveFile;
    QString m_error;
    std::shared_ptr<Documents> m_documents;
};

} // namespace quorvel
