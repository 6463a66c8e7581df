#include "app/core/prefs/preference_store.h"

#include "platform/diagnostics/log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *boolType = "bool";
constexpr const char *textType = "text";
constexpr const char *realType = "real";
constexpr const char *jsonType = "json";

std::string keyOf(const QString &key)
{
    return key.toStdString();
}

} // namespace

PreferenceStore::PreferenceStore(QString path) : m_path(std::move(path)) {}

PreferenceStore PreferenceStore::load(const QString &path)
{
    PreferenceStore store(path);
    QFile file(path);
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly))
        throw PreferenceError(QStringLiteral("The preferences cannot be read from %1: %2")
                                  .arg(path, file.errorString())
                                  .toStdString());
    const QByteArray bytes = file.readAll();
    file.close();
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_object()) {
        store.m_values = std::move(parsed);
        return store;
    }
    // A damaged file is kept aside rather than overwritten by the next change.
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        throw PreferenceError(QStringLiteral("The preferences in %1 do not read and cannot be moved aside")
                                  .arg(path)
                                  .toStdString());
    logEvent("Preferences", "The preferences file did not read; it was kept as " + aside.toStdString()
                                + " and the app starts with defaults");
    return store;
}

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

bool PreferenceStore::contains(const QString &key) const
{
    return m_values.contains(keyOf(key));
}

bool PreferenceStore::setBool(const QString &key, bool value)
{
    return store(key, Json {{"type", boolType}, {"value", value}});
}

bool PreferenceStore::setText(const QString &key, const QString &value)
{
    return store(key, Json {{"type", textType}, {"value", value.toStdString()}});
}

bool PreferenceStore::setReal(const QString &key, double value)
{
    if (!std::isfinite(value)) {
        m_error = QStringLiteral("The preference %1 takes a finite number").arg(key);
        return false;
    }
    return store(key, Json {{"type", realType}, {"value", value}});
}

bool PreferenceStore::setJsonText(const QString &key, const QString &json)
{
    const std::string text = json.toStdString();
    if (!Json::accept(text)) {
        m_error = QStringLiteral("The preference %1 takes JSON text").arg(key);
        return false;
    }
    return store(key, Json {{"type", jsonType}, {"value", text}});
}

bool PreferenceStore::remove(const QString &key)
{
    if (!contains(key))
        return true;
    return store(key, std::nullopt);
}

bool PreferenceStore::store(const QString &key, std::optional<Json> newEntry)
{
    // Change a copy; memory follows the disk only once the write has succeeded.
    Json next = m_values;
    if (newEntry)
        next[keyOf(key)] = std::move(*newEntry);
    else
        next.erase(keyOf(key));
    const std::string text = next.dump(2) + "\n";
    if (const auto failure = m_writer(m_path, QByteArray::fromStdString(text))) {
        m_error = *failure;
        logEvent("Preferences", "Writing " + key.toStdString() + " failed: " + failure->toStdString());
        return false;
    }
    m_values = std::move(next);
    m_error.clear();
    return true;
}

std::optional<QString> PreferenceStore::writeWithSaveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The preferences cannot be written to %1: %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("The preferences cannot be written to %1: %2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("The preferences cannot be saved to %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace quorvel
