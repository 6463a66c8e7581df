/*
 * Sorts moments into age groups and words their time, comparing local dates in the given zone.
 */
#include "app/ui/chat/chat_times.h"

#include "app/core/util/text_utils.h"
#include "app/ui/keywords/history_sparkline.h"

namespace quorvel {

ChatAge dayAgeGroup(const QDateTime &moment, const QDateTime &now, const QTimeZone &zone)
{
    // Both moments move to the zone before their dates are taken: 23:50 against 00:10 counts one
    // day, though 20 minutes passed.
    const qint64 days = moment.toTimeZone(zone).date().daysTo(now.toTimeZone(zone).date());
    if (days < 1)
        return ChatAge::today;
    return days == 1 ? ChatAge::yesterday : ChatAge::earlier;
}

QString chatTimeText(const QDateTime &moment, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = moment.toTimeZone(zone);
    if (local.date() == now.toTimeZone(zone).date())
        return timeOfDayText(local);
    return dayAndMonthText(local.date().toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace quorvel
