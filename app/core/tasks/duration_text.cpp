/*
 * Writes a duration in milliseconds, seconds or minutes by integer division, with negative values
 * taken as 0.
 */
#include "app/core/tasks/duration_text.h"

namespace quorvel {

QString formatDuration(std::chrono::microseconds duration)
{
    using namespace std::chrono;
    const qint64 micros = std::max<qint64>(duration.count(), 0);
    if (micros < 1'000'000)
        return QString::number(micros / 1000) + QStringLiteral(" ms");
    if (micros < 60'000'000) {
        // 12'345'678 microseconds give 1234 hundredths, hence "12.34 s"; the padding to two digits
        // turns 5 hundredths into "05".
        const qint64 hundredths = micros / 10'000;
        return QStringLiteral("%1.%2 s").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    }
    const qint64 seconds = micros / 1'000'000;
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace quorvel
