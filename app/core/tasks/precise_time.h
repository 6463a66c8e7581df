#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// A moment to the microsecond. QDateTime stops at milliseconds, so the microseconds
// beyond them ride along.
struct PreciseTime
{
    QDateTime time; // to the millisecond, in its own time zone or offset
    int extraMicroseconds = 0; // 0 to 999, beyond the milliseconds of `time`

    static PreciseTime fromDateTime(const QDateTime &moment) { return {moment, 0}; }
    qint64 microsecondsSinceEpoch() const { return time.toMSecsSinceEpoch() * 1000 + extraMicroseconds; }

    bool operator==(const PreciseTime &other) const
    {
        return microsecondsSinceEpoch() == other.microsecondsSinceEpoch();
    }
};

// "2026-03-02T09:15:40.123456+01:00": six decimals and the moment's UTC offset ("Z" at UTC+0
// is written as "+00:00"), a form that ISO 8601 readers such as Python's accept.
QString preciseIsoText(const PreciseTime &moment);
// Reads an ISO 8601 date and time with up to six decimals and an optional offset or "Z"
// (local time without one). Nothing when the text is not of that form.
std::optional<PreciseTime> parsePreciseIso(const QString &text);

} // namespace quorvel
