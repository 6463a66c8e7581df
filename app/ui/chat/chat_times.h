#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace quorvel {

// The chat list's age groups.
enum class ChatAge { today = 0, yesterday = 1, earlier = 2 };

// By calendar days between the local dates of the moment and of now: a day that a clock
// change made 23 or 25 hours long still counts as one. A moment after now is today.
ChatAge dayAgeGroup(const QDateTime &moment, const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

// "14:05" for a moment of today's local date, else its day and month ("28 Mar").
QString chatTimeText(const QDateTime &moment, const QDateTime &now,
                     const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace quorvel
