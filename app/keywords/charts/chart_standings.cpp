/*
 * Condenses the placements of one app into one standing per chart. Placements are first gathered
 * by chart key, then each chart's list is sorted by day and read for its last place, the place
 * compared with, the best place and the 30-day trail. One cache of day numbers serves all the
 * charts of a call, as they tend to share days.
 */
#include "app/keywords/charts/chart_standings.h"

#include "app/keywords/charts/chart_view.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int trailDays = 30;

// Day keys as day numbers: a window holds few distinct days, so each is read once.
class DayNumbers
{
public:
    qint64 of(const QString &day)
    {
        auto found = m_numbers.constFind(day);
        if (found == m_numbers.constEnd())
            found = m_numbers.insert(day, QDate::fromString(day, Qt::ISODate).toJulianDay());
        return *found;
    }

private:
    QHash<QString, qint64> m_numbers;
};

// Needs at least one placement, since the last one is read without a check. The stable sort keeps
// readings of the same day in their given order, so the later one counts as last.
ChartStanding standingOf(std::vector<ChartPlacement> placements, int daysBack, DayNumbers &numbers)
{
    std::stable_sort(placements.begin(), placements.end(),
                     [](const ChartPlacement &a, const ChartPlacement &b) { return a.day < b.day; });
    std::vector<QString> days;
    for (const auto &p : placements)
        days.push_back(p.day);
    const ChartPlacement &last = placements.back();
    ChartStanding standing;
    standing.ref = last.ref;
    standing.day = last.day;
    standing.place = last.place;
    if (const auto compared = comparedReadingIndex(days, daysBack)) {
        standing.dayBefore = placements[*compared].day;
        standing.placeBefore = placements[*compared].place;
    }
    standing.daysRead = int(placements.size());
    const qint64 end = numbers.of(last.day);
    standing.trail.assign(trailDays, std::nullopt);
    for (const auto &p : placements) {
        if (!p.place)
            continue;
        ++standing.daysIn;
        if (!standing.best || *p.place < *standing.best)
            standing.best = p.place;
        // A later reading of the same day replaces the earlier place.
        const qint64 back = end - numbers.of(p.day);
        // The last day goes to index 29 and the day 29 days earlier to index 0; older places still
        // count for the best place and the days in.
        if (back >= 0 && back < trailDays)
            standing.trail[size_t(trailDays - 1 - back)] = p.place;
    }
    return standing;
}

} // namespace

std::vector<ChartStanding> chartStandingsOf(const std::vector<ChartPlacement> &placements, int daysBack)
{
    std::vector<QString> keys;
    QHash<QString, std::vector<ChartPlacement>> byKey;
    // Placements come in runs of one chart: the key of the run's chart is made once.
    const ChartRef *runRef = nullptr;
    std::vector<ChartPlacement> *run = nullptr;
    for (const auto &p : placements) {
        if (!runRef || !(p.ref == *runRef)) {
            const QString key = chartKeyOf(p.ref);
            auto found = byKey.find(key);
            if (found == byKey.end()) {
                keys.push_back(key);
                found = byKey.insert(key, {});
            }
            // Both pointers are set again after an insert, because inserting may move the hash's
            // values. The other one points into the caller's list, which does not change during
            // the loop.
            runRef = &p.ref;
            run = &*found;
        }
        run->push_back(p);
    }
    std::vector<ChartStanding> standings;
    standings.reserve(keys.size());
    DayNumbers numbers;
    for (const QString &key : keys)
        standings.push_back(standingOf(byKey.take(key), daysBack, numbers));
    return standings;
}

} // namespace quorvel
