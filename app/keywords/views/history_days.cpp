/*
 * Works out the history view's columns and rank moves from plain widths, day keys and ranks. Day
 * keys are year-month-day texts, so the month and day are read by their position in the text.
 * daysEndingAt builds such keys, and the label and number functions take them apart again.
 */
#include "app/keywords/views/history_days.h"

#include <QDate>

#include <algorithm>

namespace quorvel {

int historyDayColumnCount(int width, int keywordWidth, int periodWidth)
{
    // With a width of 800, a keyword block of 300 and a period column of 100 the room is 400,
    // which holds 9 columns of 44.
    const int room = width - keywordWidth - periodWidth;
    const int fitting = room >= 0 ? room / HistoryDayColumns::dayWidth : 0;
    return std::clamp(fitting, 1, HistoryDayColumns::mostDays);
}

QStringList daysEndingAt(const QString &day, int count)
{
    QStringList days;
    const QDate last = QDate::fromString(day, Qt::ISODate);
    if (!last.isValid() || count <= 0)
        return days;
    // Counting back down to 0 puts the oldest day first; addDays carries over month and year ends.
    for (int back = count - 1; back >= 0; --back)
        days.append(last.addDays(-back).toString(Qt::ISODate));
    return days;
}

int dayOfMonth(const QString &dayKey)
{
    bool ok = false;
    const int day = dayKey.mid(8).toInt(&ok);
    return ok ? day : 0;
}

int monthOfDay(const QString &dayKey)
{
    bool ok = false;
    const int month = dayKey.mid(5, 2).toInt(&ok);
    return ok ? std::clamp(month, 1, 12) : 1;
}

QList<bool> monthLabelsShown(const QStringList &days)
{
    QList<bool> shown;
    for (qsizetype i = 0; i < days.size(); ++i)
        shown.append(i == 0 || days[i].left(7) != days[i - 1].left(7));
    return shown;
}

std::optional<HistoryEntry> previousEntryBefore(const DayPlaces &entries, const QString &day)
{
    return entries.lastBefore(day);
}

std::optional<DayRankChange> dayToDayChange(std::optional<int> before, std::optional<int> now)
{
    // Two missing ranks are equal too, so an app unranked both times has no change.
    if (before == now)
        return std::nullopt;
    if (!before)
        return DayRankChange{DayRankChange::Kind::entered, 0};
    if (!now)
        return DayRankChange{DayRankChange::Kind::droppedOut, 0};
    // A smaller rank is the better one: from 8 to 3 is up by 5 places.
    if (*now < *before)
        return DayRankChange{DayRankChange::Kind::up, *before - *now};
    return DayRankChange{DayRankChange::Kind::down, *now - *before};
}

} // namespace quorvel
