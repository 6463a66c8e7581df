#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// Reads one object of a manifest with type checks; every fault throws a
// ManifestError at the path of the key that holds it.
class ManifestReader
{
public:
    ManifestReader(QString path, const nlohmann::ordered_json &object);

    const QString &basePath() const { return m_path; }
    QString path(const QString &key) const;
    QString itemPath(const QString &key, size_t index) const;
    bool has(const QString &key) const;
    const nlohmann::ordered_json &required(const QString &key) const;
    // The raw value, or nothing when absent or null.
    const nlohmann::ordered_json *valueAt(const QString &key) const;
    QString text(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;
    QString textOr(const QString &key, const QString &fallback) const;
    long long wholeNumber(const QString &key) const;
    double number(const QString &key) const;
    bool boolean(const QString &key) const;
    std::chrono::microseconds seconds(const QString &key) const;
    QStringList textList(const QString &key) const;
    std::vector<ManifestReader> objectList(const QString &key) const;
    ManifestReader child(const QString &key) const;
    // Every value a text.
    std::map<QString, QString> textMap() const;
    // The keys in file order.
    QStringList keys() const;

    [[noreturn]] void fail(const QString &key, const QString &message) const;

private:
    QString m_path;
    const nlohmann::ordered_json &m_object;
};

// Curly quotes around a value in a message.
QString quoted(const QString &value);

} // namespace quorvel
