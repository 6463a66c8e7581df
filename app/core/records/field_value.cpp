/*
 * Carries one column value between its in-memory form, the form SQLite holds, JSON and display
 * text. Writing visits the variant, so the alternative it holds picks the result. Reading is
 * driven by the column's ValueKind, and a value that does not fit the kind ends in RowReadError.
 * None and NULL are passed through before the kind is looked at. Date-times are whole seconds in
 * SQLite but milliseconds in JSON, so a fraction of a second survives JSON but not the database.
 */
#include "app/core/records/field_value.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace quorvel {

qint64 storedSecondsOf(const QDateTime &moment)
{
    return moment.toMSecsSinceEpoch() / 1000; // toward zero, as whole seconds
}

QDateTime dateTimeFromStoredSeconds(qint64 seconds)
{
    // The limit is compared in seconds, before the multiplication, so seconds * 1000 cannot
    // overflow qint64. 8,640,000,000,000 is the last value accepted on either side of zero.
    if (seconds > maxDateTimeMsecs / 1000 || seconds < -maxDateTimeMsecs / 1000)
        throw RowReadError(QStringLiteral("Date-time out of range: %1 seconds").arg(seconds).toStdString());
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

SqlValue toSqlValue(const FieldValue &value)
{
    struct Visitor
    {
        SqlValue operator()(std::monostate) const { return std::monostate{}; }
        SqlValue operator()(const QString &v) const { return v; }
        SqlValue operator()(qint64 v) const { return v; }
        SqlValue operator()(double v) const { return v; }
        // SqlValue has no truth type: true is bound as 1 and false as 0, and fieldFromSql turns
        // them back through integerOf.
        SqlValue operator()(bool v) const { return qint64(v ? 1 : 0); }
        SqlValue operator()(const QDateTime &v) const { return storedSecondsOf(v); }
    };
    return std::visit(Visitor{}, value);
}

namespace {

// Callers must rule out NULL first: the last branch takes whatever is left for bytes, and std::get
// would throw std::bad_variant_access.
qint64 integerOf(const SqlValue &value)
{
    if (auto v = std::get_if<qint64>(&value))
        return *v;
    if (auto v = std::get_if<double>(&value)) {
        // Casting a double outside the qint64 range is undefined, so the bound sits just below
        // 2^63, about 9.22e18. NaN needs the isfinite test because it would pass the comparison.
        // In range, 2.9 becomes 2 and -2.9 becomes -2.
        if (!std::isfinite(*v) || std::abs(*v) >= 9.2e18)
            throw RowReadError("A real number does not fit an integer column");
        return static_cast<qint64>(std::trunc(*v));
    }
    const QString text = std::holds_alternative<QString>(value) ? std::get<QString>(value)
                                                                : QString::fromUtf8(std::get<QByteArray>(value));
    bool ok = false;
    // " 42 " reads as 42, while "4.5" and blank text fail.
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw RowReadError(QStringLiteral("Not a decimal integer: \"%1\"").arg(text).toStdString());
    return parsed;
}

} // namespace

FieldValue fieldFromSql(ValueKind kind, const SqlValue &value)
{
    // None is accepted for every kind here; assignField is what rejects it for a required field.
    if (std::holds_alternative<std::monostate>(value))
        return std::monostate{};
    switch (kind) {
    case ValueKind::text:
        if (auto v = std::get_if<QString>(&value))
            return *v;
        if (auto v = std::get_if<qint64>(&value))
            return QString::number(*v);
        // The shortest digits that read back as the same double, so 0.1 gives "0.1".
        if (auto v = std::get_if<double>(&value))
            return QString::number(*v, 'g', QLocale::FloatingPointShortest);
        return QString::fromUtf8(std::get<QByteArray>(value));
    case ValueKind::integer:
        return integerOf(value);
    case ValueKind::real:
        // Text holding digits is not parsed here, unlike in an integer column; it throws.
        if (auto v = std::get_if<double>(&value))
            return *v;
        if (auto v = std::get_if<qint64>(&value))
            return static_cast<double>(*v);
        throw RowReadError("Not a number in a real-number column");
    case ValueKind::truth:
        return integerOf(value) != 0;
    case ValueKind::dateTime:
        return dateTimeFromStoredSeconds(integerOf(value));
    }
    // Reached only when kind holds none of the enumerators.
    return std::monostate{};
}

QString dateTimeText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString fieldText(const FieldValue &value)
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(const QString &v) const { return v; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const
        {
            QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
            // 5.0 formats as "5", so ".0" is added to tell it from an integer. 1e+20 already shows
            // its kind by the exponent, and infinities and NaN stay as formatted.
            if (std::isfinite(v) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
                text += QStringLiteral(".0");
            return text;
        }
        QString operator()(bool v) const { return v ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(const QDateTime &v) const { return dateTimeText(v); }
    };
    return std::visit(Visitor{}, value);
}

nlohmann::ordered_json fieldJson(const FieldValue &value)
{
    struct Visitor
    {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(const QString &v) const { return v.toStdString(); }
        nlohmann::ordered_json operator()(qint64 v) const { return v; }
        nlohmann::ordered_json operator()(double v) const { return v; }
        nlohmann::ordered_json operator()(bool v) const { return v; }
        nlohmann::ordered_json operator()(const QDateTime &v) const { return v.toMSecsSinceEpoch(); }
    };
    return std::visit(Visitor{}, value);
}

FieldValue fieldFromJson(ValueKind kind, const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return std::monostate{};
    switch (kind) {
    case ValueKind::text:
        if (value.is_string())
            return QString::fromStdString(value.get<std::string>());
        break;
    case ValueKind::integer:
        // A JSON 5.0 is refused here, while a real column takes both 5 and 5.0.
        if (value.is_number_integer())
            return value.get<qint64>();
        break;
    case ValueKind::real:
        if (value.is_number())
            return value.get<double>();
        break;
    case ValueKind::truth:
        if (value.is_boolean())
            return value.get<bool>();
        break;
    case ValueKind::dateTime:
        if (value.is_number_integer()) {
            const auto ms = value.get<qint64>();
            if (ms > maxDateTimeMsecs || ms < -maxDateTimeMsecs)
                throw RowReadError("Date-time out of range");
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        }
        break;
    }
    // Every type mismatch above breaks out of the switch to end here.
    throw RowReadError("A JSON value of the wrong type: " + value.dump());
}

} // namespace quorvel
