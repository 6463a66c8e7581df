/*
 * Writes and reads ISO 8601 times to the microsecond, splitting the six decimals between
 * QDateTime's milliseconds and the extra microseconds.
 */
#include "app/core/tasks/precise_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quorvel {

QString preciseIsoText(const PreciseTime &moment)
{
    const QDateTime &time = moment.time;
    // 123 ms and 456 extra microseconds join to 123456.
    const int micros = time.time().msec() * 1000 + moment.extraMicroseconds;
    const int offset = time.offsetFromUtc();
    // The sign is written separately, so the split works on the absolute value: -19800 s gives 330
    // minutes and "-05:30".
    const int offsetMinutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
        QStringLiteral(".%1").arg(micros, 6, 10, QLatin1Char('0')) +
        (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
        QStringLiteral("%1:%2")
            .arg(offsetMinutes / 60, 2, 10, QLatin1Char('0'))
            .arg(offsetMinutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<PreciseTime> parsePreciseIso(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,6}))?(Z|[+-]\\d{2}:\\d{2})?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    const QString zone = match.captured(3);
    if (!zone.isEmpty()) {
        int offset = 0;
        if (zone != QLatin1String("Z")) {
            offset = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
            if (zone.startsWith(QLatin1Char('-')))
                offset = -offset;
        }
        // Rebuilding from date and time keeps the clock reading and only attaches the offset; a
        // conversion would shift the hours.
        time = QDateTime(time.date(), time.time(), QTimeZone(offset));
    }
    // Padding on the right keeps the decimal value: ".5" becomes 500000, so 500 ms and 0 extra.
    // Missing decimals become 0.
    const int micros = match.captured(2).leftJustified(6, QLatin1Char('0')).toInt();
    return PreciseTime{time.addMSecs(micros / 1000), micros % 1000};
}

} // namespace quorvel
