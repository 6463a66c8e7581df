/*
 * Parses dates and URIs strictly, throwing FormatError, and offers each parser again through
 * parseOrNull, which turns that exception into an empty result.
 */
#include "app/core/util/parse_functions.h"

#include <QRegularExpression>

namespace quorvel {

QDateTime parseIsoDateTime(const QString &text)
{
    // A date, optionally a time after "T" or one space, optionally a zone.
    static const QRegularExpression shape(QStringLiteral(
        R"(^[+-]?\d{4,6}-\d{2}-\d{2}(?:[T ]\d{2}(?::\d{2}(?::\d{2}(?:[.,]\d{1,9})?)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QString trimmed = text.trimmed();
    if (!shape.match(trimmed).hasMatch())
        throw FormatError("Invalid date format: " + text.toStdString());
    // Brought to one form for Qt: index 10 follows "2024-05-01", so a space there becomes "T", and
    // a decimal comma becomes a point.
    QString iso = trimmed;
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    iso.replace(QLatin1Char(','), QLatin1Char('.'));
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    // The pattern checks only the digits' layout: "2024-02-30" matches it but is no real date and
    // is refused here.
    if (!parsed.isValid())
        throw FormatError("Invalid date: " + text.toStdString());
    return parsed;
}

QUrl parseUri(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw FormatError("Invalid URI: " + text.toStdString());
    return url;
}

std::optional<QDateTime> parseDateTimeOrNull(const QString &text)
{
    return parseOrNull(&parseIsoDateTime, text);
}

std::optional<QUrl> parseUriOrNull(const QString &text)
{
    return parseOrNull(&parseUri, text);
}

} // namespace quorvel
