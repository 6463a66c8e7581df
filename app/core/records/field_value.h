#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <variant>

namespace quorvel {

// The five kinds of column value; each has one stored form in SQLite.
enum class ValueKind { text, integer, real, truth, dateTime };

// One field of a row record in memory; monostate is "none".
using FieldValue = std::variant<std::monostate, QString, qint64, double, bool, QDateTime>;

// One value as SQLite holds it; monostate is NULL.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// A stored value that does not read as its column's kind.
class RowReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Limits of a date-time: plus or minus 8,640,000,000,000,000 ms from the epoch.
constexpr qint64 maxDateTimeMsecs = 8'640'000'000'000'000LL;

// Whole seconds since the epoch; the fraction is dropped.
qint64 storedSecondsOf(const QDateTime &moment);
// The local date-time of stored seconds; out-of-range values throw RowReadError.
QDateTime dateTimeFromStoredSeconds(qint64 seconds);

// Field value to the value bound into a statement.
SqlValue toSqlValue(const FieldValue &value);
// A stored value read as the column's kind; NULL gives none. Throws RowReadError.
FieldValue fieldFromSql(ValueKind kind, const SqlValue &value);

// Text form of one field value as the row records' text form writes it.
QString fieldText(const FieldValue &value);
// "2024-05-01 12:00:00.000" in local time.
QString dateTimeText(const QDateTime &moment);

// JSON value of a field: date-times as milliseconds since the epoch.
nlohmann::ordered_json fieldJson(const FieldValue &value);
// Reads a field of the given kind back from its JSON value; throws RowReadError.
FieldValue fieldFromJson(ValueKind kind, const nlohmann::ordered_json &value);

// Member type <-> field value.
inline FieldValue toFieldValue(const QString &v)
{
    return v;
}
inline FieldValue toFieldValue(qint64 v)
{
    return v;
}
inline FieldValue toFieldValue(double v)
{
    return v;
}
inline FieldValue toFieldValue(bool v)
{
    return v;
}
inline FieldValue toFieldValue(const QDateTime &v)
{
    return v;
}
template <typename T>
FieldValue toFieldValue(const std::optional<T> &v)
{
    return v ? toFieldValue(*v) : FieldValue{};
}

template <typename T>
struct FieldCast
{
    static T from(const FieldValue &value) { return std::get<T>(value); }
    static T from(FieldValue &&value) { return std::get<T>(std::move(value)); }
};
template <typename T>
struct FieldCast<std::optional<T>>
{
    static std::optional<T> from(const FieldValue &value)
    {
        if (std::holds_alternative<std::monostate>(value))
            return std::nullopt;
        return std::get<T>(value);
    }
    static std::optional<T> from(FieldValue &&value)
    {
        if (std::holds_alternative<std::monostate>(value))
            return std::nullopt;
        return std::get<T>(std::move(value));
    }
};

} // namespace quorvel
