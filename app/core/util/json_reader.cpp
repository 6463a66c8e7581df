/*
 * Reads typed values out of a JSON object and reports trouble as a JsonReadError that names the
 * path of the value. The lookups go through find, which treats a null value like an absent key.
 * Each child reader carries its parent's path, so an error deep inside still tells the whole way
 * down.
 */
#include "app/core/util/json_reader.h"

#include <QLocale>

#include <cmath>

namespace quorvel {

JsonReadError::JsonReadError(QString path, QString problem)
    : std::runtime_error((path + QStringLiteral(": ") + problem).toStdString())
    , m_path(std::move(path))
    , m_problem(std::move(problem))
{}

JsonReader jsonObject(const QString &path, const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        throw JsonReadError(path, QStringLiteral("not an object"));
    JsonReader reader;
    reader.m_path = path;
    reader.m_object = value;
    return reader;
}

// Key "name" under path "app" gives "app.name"; at an unnamed root it is just "name".
QString jsonPath(const JsonReader &reader, const QString &key)
{
    return reader.path().isEmpty() ? key : reader.path() + QLatin1Char('.') + key;
}

namespace {

const nlohmann::ordered_json *find(const JsonReader &reader, const QString &key)
{
    const auto it = reader.object().find(key.toStdString());
    if (it == reader.object().end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

bool jsonHas(const JsonReader &reader, const QString &key)
{
    return find(reader, key) != nullptr;
}

const nlohmann::ordered_json &jsonRequired(const JsonReader &reader, const QString &key)
{
    if (auto value = find(reader, key))
        return *value;
    throw JsonReadError(jsonPath(reader, key), QStringLiteral("missing"));
}

std::optional<double> jsonNumber(const JsonReader &reader, const QString &key)
{
    auto value = find(reader, key);
    if (!value)
        return std::nullopt;
    // The type is tested first because get<double> on a string would throw the library's own
    // error, without a path.
    if (!value->is_number() || !std::isfinite(value->get<double>()))
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("not a number"));
    return value->get<double>();
}

QString jsonText(const JsonReader &reader, const QString &key)
{
    auto value = find(reader, key);
    if (!value)
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("missing"));
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // Dumped as digits, not passed through double, which would round large ids: 9007199254740993
    // keeps its last digit.
    if (value->is_number_integer())
        return QString::fromStdString(value->dump());
    // The shortest form that reads back as the same double: 2.5 gives "2.5" and 3.0 gives "3".
    if (value->is_number())
        return QString::number(value->get<double>(), 'g', QLocale::FloatingPointShortest);
    throw JsonReadError(jsonPath(reader, key), QStringLiteral("not a text"));
}

std::optional<QString> jsonOptionalText(const JsonReader &reader, const QString &key)
{
    // Only an absent or null value counts as no text. An object or a boolean still throws in
    // jsonText, so the fallback of jsonTextOr does not hide a wrong type.
    if (!find(reader, key))
        return std::nullopt;
    return jsonText(reader, key);
}

QString jsonTextOr(const JsonReader &reader, const QString &key, const QString &fallback)
{
    return jsonOptionalText(reader, key).value_or(fallback);
}

JsonReader jsonChild(const JsonReader &reader, const QString &key)
{
    return jsonObject(jsonPath(reader, key), jsonRequired(reader, key));
}

} // namespace quorvel
