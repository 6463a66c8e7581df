/*
 * Builds the board of one chart from its readings: the latest ranking with each app's earlier
 * place, and the apps that have dropped out since the reading compared with. Readings are sorted
 * by day first, because choosing the reading to compare relies on oldest-first order. Places are
 * positions in a ranking counted from 1, and a repeated id keeps its first position.
 */
#include "app/keywords/charts/chart_view.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

QHash<QString, int> placesOf(const QStringList &ranking)
{
    QHash<QString, int> places;
    places.reserve(ranking.size());
    for (qsizetype i = 0; i < ranking.size(); ++i)
        if (!places.contains(ranking.at(i)))
            places.insert(ranking.at(i), int(i) + 1);
    return places;
}

} // namespace

// With readings on days 1, 3, 8 and 10 and seven days back, day 8 is too recent and day 3 is
// exactly seven days older, so index 1 is returned.
std::optional<size_t> comparedReadingIndex(const std::vector<QString> &daysInOrder, int daysBack)
{
    if (daysInOrder.size() < 2)
        return std::nullopt;
    const size_t last = daysInOrder.size() - 1;
    if (daysBack <= 0)
        return last - 1;
    const QDate latest = QDate::fromString(daysInOrder[last], Qt::ISODate);
    // The test lowers the index before the body runs, so the search starts one before the latest
    // and ends after index 0 without the unsigned value wrapping inside the loop.
    for (size_t i = last; i-- > 0;)
        if (QDate::fromString(daysInOrder[i], Qt::ISODate).daysTo(latest) >= daysBack)
            return i;
    // Nothing read that long ago: the oldest reading is the nearest.
    return 0;
}

std::optional<ChartView> chartViewOf(std::vector<ChartSnapshot> readings, const std::optional<ChartSnapshot> &grossing,
                                     int daysBack)
{
    if (readings.empty())
        return std::nullopt;
    std::stable_sort(readings.begin(), readings.end(),
                     [](const ChartSnapshot &a, const ChartSnapshot &b) { return a.day < b.day; });
    std::vector<QString> days;
    for (const auto &reading : readings)
        days.push_back(reading.day);
    const ChartSnapshot &latest = readings.back();
    const std::optional<size_t> compared = comparedReadingIndex(days, daysBack);

    // Per id, the readings that hold it, and the last of them: an id twice in one
    // reading counts once, without a set per reading.
    struct Seen
    {
        // Starts at -1 so that the first reading, number 0, is counted too.
        int lastReading = -1;
        int count = 0;
    };
    QHash<QString, Seen> seenIn;
    seenIn.reserve(latest.ranking.size() * 2);
    for (int r = 0; r < int(readings.size()); ++r)
        for (const QString &id : readings[size_t(r)].ranking) {
            Seen &seen = seenIn[id];
            if (seen.lastReading != r) {
                seen.lastReading = r;
                ++seen.count;
            }
        }
    const auto daysInOf = [&](const QString &id) { return seenIn.value(id).count; };
    const QHash<QString, int> before = compared ? placesOf(readings[*compared].ranking) : QHash<QString, int>{};
    const QHash<QString, int> grossingPlaces = grossing ? placesOf(grossing->ranking) : QHash<QString, int>{};

    ChartView view;
    view.ref = latest.ref;
    view.day = latest.day;
    if (compared)
        view.dayBefore = readings[*compared].day;
    view.daysRead = int(readings.size());
    QSet<QString> inLatest;
    for (qsizetype i = 0; i < latest.ranking.size(); ++i) {
        const QString &id = latest.ranking.at(i);
        // A repeated id is skipped but still takes up its position: A, B, A, C gives places 1, 2
        // and 4.
        if (inLatest.contains(id))
            continue;
        inLatest.insert(id);
        ChartEntry entry;
        entry.storeId = id;
        entry.place = int(i) + 1;
        if (const auto found = before.constFind(id); found != before.constEnd())
            entry.placeBefore = *found;
        // An empty earlier place alone does not mean entered; there must also be a reading to
        // compare with.
        entry.entered = compared && !before.contains(id);
        entry.daysIn = daysInOf(id);
        if (const auto found = grossingPlaces.constFind(id); found != grossingPlaces.constEnd())
            entry.grossingPlace = *found;
        view.entries.push_back(std::move(entry));
    }
    if (compared) {
        QSet<QString> fell;
        // Walking the older ranking puts the dropped apps in the order of their former places.
        for (const QString &id : readings[*compared].ranking) {
            if (inLatest.contains(id) || fell.contains(id))
                continue;
            fell.insert(id);
            ChartEntry entry;
            entry.storeId = id;
            entry.placeBefore = before.value(id);
            entry.daysIn = daysInOf(id);
            view.fellOut.push_back(std::move(entry));
        }
    }
    return view;
}

} // namespace quorvel
