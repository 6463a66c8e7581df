#pragma once
// The day columns of the history view: how many fit, which days they are, where a month
// label goes, and how a day's rank moved from the keyword's entry before it.
#include "app/keywords/history/keyword_history.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace quorvel {

struct HistoryDayColumns
{
    static constexpr int dayWidth = 44;
    static constexpr int mostDays = 30;
};

// One column per 44 px of the room the keyword block and the period column leave, held
// between 1 and 30.
int historyDayColumnCount(int width, int keywordWidth, int periodWidth);
// The n calendar days that end at the day (a year-month-day key), oldest first.
QStringList daysEndingAt(const QString &day, int count);
// The number from the key's ninth character on; 0 when it is none.
int dayOfMonth(const QString &dayKey);
// The month of the key, 1 when it is not a number, held between 1 and 12.
int monthOfDay(const QString &dayKey);
// Per column whether its month is labelled: the first column and each whose year and
// month differ from its left neighbour's.
QList<bool> monthLabelsShown(const QStringList &days);

// The keyword's entry with the greatest day before the day: its day and its rank (none:
// searched, not ranked).
std::optional<HistoryEntry> previousEntryBefore(const DayPlaces &entries, const QString &day);

// A rank's move from one entry to the next: none for equal ranks.
struct DayRankChange
{
    enum class Kind { up, down, entered, droppedOut };
    Kind kind = Kind::up;
    int places = 0;
    bool operator==(const DayRankChange &) const = default;
};
std::optional<DayRankChange> dayToDayChange(std::optional<int> before, std::optional<int> now);

} // namespace quorvel
