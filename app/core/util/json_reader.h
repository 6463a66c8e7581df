#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace quorvel {

// A type check of outside JSON that failed: where (dotted path) and what.
class JsonReadError : public std::runtime_error
{
public:
    JsonReadError(QString path, QString problem);
    const QString &path() const { return m_path; }
    // "not a number", "not a text", "missing" or "not an object".
    const QString &problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};

// Reads one JSON object of outside input with type checks that name the key path.
class JsonReader
{
public:
    const QString &path() const { return m_path; }
    const nlohmann::ordered_json &object() const { return m_object; }

private:
    friend JsonReader jsonObject(const QString &path, const nlohmann::ordered_json &value);
    QString m_path;
    nlohmann::ordered_json m_object;
};

JsonReader jsonObject(const QString &path, const nlohmann::ordered_json &value);
QString jsonPath(const JsonReader &reader, const QString &key);
bool jsonHas(const JsonReader &reader, const QString &key);
const nlohmann::ordered_json &jsonRequired(const JsonReader &reader, const QString &key);
std::optional<double> jsonNumber(const JsonReader &reader, const QString &key);
QString jsonText(const JsonReader &reader, const QString &key);
std::optional<QString> jsonOptionalText(const JsonReader &reader, const QString &key);
QString jsonTextOr(const JsonReader &reader, const QString &key, const QString &fallback);
// The reader of a nested object under the key; its path continues the parent's.
JsonReader jsonChild(const JsonReader &reader, const QString &key);

} // namespace quorvel
