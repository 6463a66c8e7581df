/*
 * Runs a table of moments through dayAgeGroup and chatTimeText and checks the age group and the
 * displayed text of each row. A row carries its own moment, now and zone, so the result does not
 * depend on the machine's clock or local zone. The rows sit around midnight, the turn of the year
 * and the clock changes, because age is the difference between two calendar dates in the given
 * zone, not the hours between them: two minutes across midnight already make "yesterday".
 */
#include "app/ui/chat/chat_times.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

QDateTime at(const QTimeZone &zone, int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

} // namespace

TEST(ChatTimes, AgesAndTimesCountCalendarDays)
{
    const QTimeZone berlin("Europe/Berlin");
    // QTimeZone is invalid when the system's zone database lacks the name, and the Berlin rows
    // would then mean nothing, so the test stops here.
    ASSERT_TRUE(berlin.isValid());
    const QTimeZone utc = QTimeZone::utc();
    const struct
    {
        QTimeZone zone;
        QDateTime moment;
        QDateTime now;
        // A moment on a later date than now still groups as today, although its text is a date: 11
        // March seen from 10 March gives "11 Mar".
        ChatAge age;
        QString text;
    } cases[] = {
        {utc, at(utc, 2027, 3, 10, 9, 5), at(utc, 2027, 3, 10, 18, 0), ChatAge::today, "09:05"},
        {utc, at(utc, 2027, 3, 10, 0, 0), at(utc, 2027, 3, 10, 0, 1), ChatAge::today, "00:00"},
        {utc, at(utc, 2027, 3, 9, 23, 59), at(utc, 2027, 3, 10, 0, 1), ChatAge::yesterday, "9 Mar"},
        {utc, at(utc, 2027, 3, 9, 0, 0), at(utc, 2027, 3, 10, 23, 59), ChatAge::yesterday, "9 Mar"},
        {utc, at(utc, 2027, 3, 8, 23, 59), at(utc, 2027, 3, 10, 0, 1), ChatAge::earlier, "8 Mar"},
        {utc, at(utc, 2026, 12, 31, 12, 0), at(utc, 2027, 1, 1, 8, 0), ChatAge::yesterday, "31 Dec"},
        {utc, at(utc, 2027, 3, 11, 9, 0), at(utc, 2027, 3, 10, 9, 0), ChatAge::today, "11 Mar"},
        // The day after the clocks went forward had 23 hours between its midnights.
        {berlin, at(berlin, 2027, 3, 28, 12, 0), at(berlin, 2027, 3, 29, 10, 0), ChatAge::yesterday, "28 Mar"},
        {berlin, at(berlin, 2027, 3, 28, 0, 30), at(berlin, 2027, 3, 29, 0, 10), ChatAge::yesterday, "28 Mar"},
        // The local date counts, not the date in UTC: 00:30 in Berlin is the evening before there.
        {berlin, at(utc, 2027, 3, 9, 23, 30), at(berlin, 2027, 3, 10, 9, 0), ChatAge::today, "00:30"},
        {berlin, at(berlin, 2027, 10, 31, 12, 0), at(berlin, 2027, 11, 1, 0, 0), ChatAge::yesterday, "31 Oct"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dayAgeGroup(c.moment, c.now, c.zone), c.age) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(chatTimeText(c.moment, c.now, c.zone), c.text) << c.moment.toString(Qt::ISODate).toStdString();
    }
}
