#include "app/core/exchange/delimited_text.h"

#include <algorithm>

namespace quorvel {

namespace {

// "yyyy-MM-dd" of a day from year 1 to 9999, written digit by digit: the exports write one
// for every day of every keyword.
QString isoDayText(const QDate &day)
{
    const int year = day.year();
    if (!day.isValid() || year < 1 || year > 9999)
        return day.toString(Qt::ISODate);
    const char16_t digits[10] = {char16_t(u'0' + year / 1000),
                                 char16_t(u'0' + year / 100 % 10),
                                 char16_t(u'0' + year / 10 % 10),
                                 char16_t(u'0' + year % 10),
                                 u'-',
                                 char16_t(u'0' + day.month() / 10),
                                 char16_t(u'0' + day.month() % 10),
                                 u'-',
                                 char16_t(u'0' + day.day() / 10),
                                 char16_t(u'0' + day.day() % 10)};
    return QString(reinterpret_cast<const QChar *>(digits), 10);
}

QString plainCellText(const SheetValue &value)
{
    if (const auto *text = std::get_if<QString>(&value)) {
        static const QString formulaStarts = QStringLiteral("=+-@");
        if (!text->isEmpty() && formulaStarts.contains(text->front()))
            return QLatin1Char('\'') + *text;
        return *text;
    }
    if (const auto *whole = std::get_if<qint64>(&value))
        return QString::number(*whole);
    if (const auto *real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 15);
    if (const auto *day = std::get_if<QDate>(&value))
        return isoDayText(*day);
    return {};
}

} // namespace

QString delimitedCellText(const SheetValue &value, QChar separator)
{
    QString text = plainCellText(value);
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [separator](QChar c) {
        return c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    if (quoted)
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QString delimitedTableText(const SheetTable &table, QChar separator)
{
    QString out;
    const auto appendLine = [&out, separator](const auto &cells) {
        bool first = true;
        for (const auto &cell : cells) {
            if (!first)
                out += separator;
            first = false;
            out += delimitedCellText(cell, separator);
        }
        out += QLatin1String("\r\n");
    };
    appendLine(table.heads);
    for (const auto &row : table.rows)
        appendLine(row);
    return out;
}

QByteArray csvFileBytes(const SheetTable &table)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + delimitedTableText(table, QLatin1Char(',')).toUtf8();
}

} // namespace quorvel
