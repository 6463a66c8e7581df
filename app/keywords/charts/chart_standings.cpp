#include "app/keywords/charts/chart_standings.h"

#include "app/keywords/charts/chart_view.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int trailDays = 30;

ChartStanding standingOf(std::vector<ChartPlacement> placements, int daysBack)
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
    QHash<QString, int> placeOfDay;
    for (const auto &p : placements) {
        if (!p.place)
            continue;
        ++standing.daysIn;
        if (!standing.best || *p.place < *standing.best)
            standing.best = p.place;
        placeOfDay.insert(p.day, *p.place);
    }
    const QDate end = QDate::fromString(last.day, Qt::ISODate);
    for (int back = trailDays - 1; back >= 0; --back) {
        const QString day = end.addDays(-back).toString(Qt::ISODate);
        const auto found = placeOfDay.constFind(day);
        standing.trail.push_back(found == placeOfDay.constEnd() ? std::nullopt : std::optional<int>(*found));
    }
    return standing;
}

} // namespace

std::vector<ChartStanding> chartStandingsOf(const std::vector<ChartPlacement> &placements, int daysBack)
{
    std::vector<QString> keys;
    QHash<QString, std::vector<ChartPlacement>> byKey;
    for (const auto &p : placements) {
        const QString key = chartKeyOf(p.ref);
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            keys.push_back(key);
            found = byKey.insert(key, {});
        }
        found->push_back(p);
    }
    std::vector<ChartStanding> standings;
    for (const QString &key : keys)
        standings.push_back(standingOf(byKey.value(key), daysBack));
    return standings;
}

} // namespace quorvel
