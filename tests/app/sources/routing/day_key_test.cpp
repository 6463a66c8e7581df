/*
 * Checks dayKeyForBoundaryHour against dates that Python's zoneinfo works out on its own. For each
 * zone a python3 child prints one line per moment, and the C++ keys are joined into a line of the
 * same shape and compared. TZ is switched per zone and put back at the end.
 */
#include "app/sources/routing/day_key.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <ctime>

using namespace quorvel;

namespace {

// Must match the hours in the Python script, in order, since whole lines are compared.
const int boundaryHours[] = {0, 5, 11, 12, 23};

// The days python's zoneinfo gives for each moment: the local date in the
// zone, then the date under each boundary hour, one line per moment.
QStringList pythonDays(const QList<qint64> &moments, const QString &zone)
{
    // Hours above 11 also add a day. For 2026-01-01 00:00 UTC, hour 5 gives 2025-12-31 19:00, so
    // 2025-12-31; hour 12 gives noon that day plus one day, so 2026-01-01.
    const QString script =
        QStringLiteral("import sys, datetime as d, zoneinfo as z\n"
                       "for s in map(int, sys.argv[2:]):\n"
                       "    days = [d.datetime.fromtimestamp(s, z.ZoneInfo(sys.argv[1])).date().isoformat()]\n"
                       "    for h in (0, 5, 11, 12, 23):\n"
                       "        m = d.datetime.fromtimestamp(s, d.timezone.utc) - d.timedelta(hours=h)\n"
                       "        days.append((m + d.timedelta(days=1 if h > 11 else 0)).date().isoformat())\n"
                       "    print(' '.join(days))\n");
    QStringList arguments{"-c", script, zone};
    for (qint64 moment : moments)
        arguments << QString::number(moment);
    QProcess python;
    python.start("python3", arguments);
    python.waitForFinished(20000);
    // With no output this is still one empty string, so the caller's size check fails before the
    // lines are indexed.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n');
}

TEST(DayKey, MatchesZoneinfoAcrossZonesAndBoundaryHours)
{
    const QByteArray previous = qgetenv("TZ");
    // Around a new year, noon, a spring change of clocks and an autumn one.
    const QList<qint64> moments{1767225600 - 1, 1767225600, 1767268800 + 3600 * 11, 1711846800, 1730000000,
                                1743300000,     1761440000};
    for (const char *zone : {"UTC", "Europe/Moscow", "America/Los_Angeles", "Asia/Kolkata", "Pacific/Kiritimati"}) {
        const QStringList expected = pythonDays(moments, zone);
        ASSERT_EQ(expected.size(), moments.size()) << zone;
        qputenv("TZ", zone);
        // The key without a boundary hour follows the local zone, so the C library has to take up
        // the new TZ first.
        tzset();
        for (qsizetype i = 0; i < moments.size(); ++i) {
            const QDateTime moment = QDateTime::fromSecsSinceEpoch(moments[i], Qt::UTC);
            QStringList days{dayKeyForBoundaryHour(moment, std::nullopt)};
            for (int hour : boundaryHours)
                days << dayKeyForBoundaryHour(moment, hour);
            EXPECT_EQ(days.join(' '), expected[i]) << zone << " " << moments[i];
        }
    }
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

} // namespace
