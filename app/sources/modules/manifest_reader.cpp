/*
 * Gives typed access to one JSON object and turns each mismatch into a ManifestError that names
 * the full path of the key. The getters go through valueAt, which treats null like an absent key,
 * and required, which throws when there is nothing. Nested objects get readers of their own
 * through child and objectList, with the path extended. A reader keeps only a reference to its
 * object, so the parsed document must outlive the readers made from it.
 */
#include "app/sources/modules/manifest_reader.h"

#include "app/sources/modules/module_manifest.h"

#include <cmath>

namespace quorvel {

namespace {

QString keyText(const std::string &key)
{
    return QString::fromStdString(key);
}

} // namespace

QString quoted(const QString &value)
{
    return QStringLiteral("\u201c") + value + QStringLiteral("\u201d");
}

ManifestReader::ManifestReader(QString path, const nlohmann::ordered_json &object)
    : m_path(std::move(path))
    , m_object(object)
{
    if (!m_object.is_object())
        throw ManifestError(m_path, QStringLiteral("not an object"));
}

// Joins with a dot only when both sides exist: at the root “run” stays “run”, under “run” the key
// “mcp” gives “run.mcp”, and an empty key names the object itself.
QString ManifestReader::path(const QString &key) const
{
    if (key.isEmpty())
        return m_path;
    if (m_path.isEmpty())
        return key;
    return m_path + QLatin1Char('.') + key;
}

QString ManifestReader::itemPath(const QString &key, size_t index) const
{
    return path(key) + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

void ManifestReader::fail(const QString &key, const QString &message) const
{
    throw ManifestError(path(key), message);
}

// The pointer leads into the document itself, so it is valid only while that document lives
// unchanged.
const nlohmann::ordered_json *ManifestReader::valueAt(const QString &key) const
{
    auto found = m_object.find(key.toStdString());
    if (found == m_object.end() || found->is_null())
        return nullptr;
    return &*found;
}

bool ManifestReader::has(const QString &key) const
{
    return valueAt(key) != nullptr;
}

const nlohmann::ordered_json &ManifestReader::required(const QString &key) const
{
    if (const auto *value = valueAt(key))
        return *value;
    // No return follows because fail is declared noreturn and throws.
    fail(key, QStringLiteral("missing"));
}

QString ManifestReader::text(const QString &key) const
{
    const auto &value = required(key);
    if (!value.is_string())
        fail(key, QStringLiteral("not a text"));
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> ManifestReader::optionalText(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return text(key);
}

QString ManifestReader::textOr(const QString &key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

long long ManifestReader::wholeNumber(const QString &key) const
{
    const auto &value = required(key);
    if (value.is_number_integer())
        return value.get<long long>();
    // A number written as 5.0 or 1e3 is parsed as floating point yet is still whole, so it is
    // accepted, while 5.5 is not. The bound lies just under 2^53, about 9.007e15, up to which a
    // double holds whole numbers exactly.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9e15)
            return static_cast<long long>(number);
    }
    fail(key, QStringLiteral("not a whole number"));
}

double ManifestReader::number(const QString &key) const
{
    const auto &value = required(key);
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        fail(key, QStringLiteral("not a number"));
    return value.get<double>();
}

// Absent and null both mean false; a text such as "true" is a fault, not a yes.
bool ManifestReader::boolean(const QString &key) const
{
    if (!has(key))
        return false;
    const auto &value = required(key);
    if (!value.is_boolean())
        fail(key, QStringLiteral("not true or false"));
    return value.get<bool>();
}

std::chrono::microseconds ManifestReader::seconds(const QString &key) const
{
    const auto &value = required(key);
    // Up to about 30 years keeps the microseconds well inside 64 bits.
    if (!value.is_number() || !(value.get<double>() > 0) || value.get<double>() > 1e9)
        fail(key, QStringLiteral("seconds, more than 0"));
    // 0.25 becomes 250,000 microseconds. Rounding keeps a product that lands just under a whole
    // number from losing a microsecond.
    return std::chrono::microseconds(std::llround(value.get<double>() * 1'000'000.0));
}

QStringList ManifestReader::textList(const QString &key) const
{
    const auto &value = required(key);
    if (!value.is_array())
        fail(key, QStringLiteral("not a list"));
    QStringList list;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
            throw ManifestError(itemPath(key, i), QStringLiteral("not a text"));
        list.append(QString::fromStdString(value[i].get<std::string>()));
    }
    return list;
}

// An absent key gives an empty list, unlike textList, which insists on the key. An item that is
// not an object throws from the constructor with its own path, such as “settings[2]”.
std::vector<ManifestReader> ManifestReader::objectList(const QString &key) const
{
    std::vector<ManifestReader> readers;
    if (!has(key))
        return readers;
    const auto &value = required(key);
    if (!value.is_array())
        fail(key, QStringLiteral("not a list"));
    for (size_t i = 0; i < value.size(); ++i)
        readers.emplace_back(itemPath(key, i), value[i]);
    return readers;
}

ManifestReader ManifestReader::child(const QString &key) const
{
    return ManifestReader(path(key), required(key));
}

// Entries set to null are left out here, but keys() still lists them, so code that walks keys()
// has to ask has() before it reads a value.
std::map<QString, QString> ManifestReader::textMap() const
{
    std::map<QString, QString> map;
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
        if (it.value().is_null())
            continue;
        if (!it.value().is_string())
            fail(keyText(it.key()), QStringLiteral("not a text"));
        map[keyText(it.key())] = QString::fromStdString(it.value().get<std::string>());
    }
    return map;
}

QStringList ManifestReader::keys() const
{
    QStringList keys;
    for (auto it = m_object.begin(); it != m_object.end(); ++it)
        keys.append(keyText(it.key()));
    return keys;
}

} // namespace quorvel
