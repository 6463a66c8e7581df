/*
 * Turns a moment into an ISO date, local or shifted by the settings' boundary hour.
 */
#include "app/sources/routing/day_key.h"

namespace quorvel {

QString dayKeyForBoundaryHour(const QDateTime &moment, std::optional<int> hour)
{
    if (!hour)
        return moment.toLocalTime().date().toString(Qt::ISODate);
    // With hour 22, 23:00 UTC on 31 May becomes 01:00, and the added day names it 1 June.
    QDateTime shifted = moment.toUTC().addSecs(-qint64(*hour) * 3600);
    if (*hour > 11)
        shifted = shifted.addDays(1);
    return shifted.date().toString(Qt::ISODate);
}

QString dayKey(const AppSettings &settings, const QDateTime &moment)
{
    return dayKeyForBoundaryHour(moment, settings.dayStartUtcHour);
}

} // namespace quorvel
