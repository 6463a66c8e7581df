/*
 * Tallies, over the searched rows, the apps found among the first ten leaders and ranks those that
 * stand above the tracked app. One pass gathers places and score per store id; a second drops the
 * weak ones, sorts and cuts.
 */
#include "app/keywords/directions/top_rivals.h"

#include "app/keywords/directions/directions_report.h"

#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

struct RivalTally
{
    AppCard card;
    std::vector<int> places;
    int aboveYou = 0;
    double score = 0;
};

// Takes a copy, so sorting leaves the tally alone: 9, 2, 5 give 5, and 1, 4 give 2.5.
double medianOfPlaces(std::vector<int> places)
{
    if (places.empty())
        return 0;
    std::sort(places.begin(), places.end());
    const std::size_t middle = places.size() / 2;
    return places.size() % 2 ? places[middle] : (places[middle - 1] + places[middle]) / 2.0;
}

} // namespace

std::vector<TopRival> topRivalsFromResults(int count, const std::vector<KeywordRow> &rows,
                                           const QSet<QString> &excludedIds, const QString &developer)
{
    const QString ownDeveloper = developer.trimmed().toLower();
    QHash<QString, RivalTally> byId;
    // QHash has no defined order; the order of first meeting keeps full ties the same between
    // runs.
    QStringList order;
    for (const auto &row : rows) {
        if (!row.day())
            continue;
        // A missing or zero volume weighs 1, so such a row still adds to the score.
        const double weight = std::max(rowVolumeNumber(row).value_or(0), 1);
        const std::size_t shown = std::min<std::size_t>(row.leaders().size(), 10);
        for (std::size_t i = 0; i < shown; ++i) {
            const int place = int(i) + 1;
            if (row.rank() && *row.rank() == place)
                continue;
            const AppCard &card = row.leaders()[i];
            if (card.id.isEmpty() || excludedIds.contains(card.id))
                continue;
            // Compared in place: a copy per leader and keyword would cost more than the tally.
            if (!ownDeveloper.isEmpty() &&
                QStringView(card.developer).trimmed().compare(ownDeveloper, Qt::CaseInsensitive) == 0)
                continue;
            auto found = byId.find(card.id);
            if (found == byId.end()) {
                order.append(card.id);
                found = byId.insert(card.id, RivalTally{});
            }
            RivalTally &tally = *found;
            // The first card is taken whatever its ratings, as a fresh tally has an empty id.
            if (tally.card.id.isEmpty() || card.ratings > tally.card.ratings)
                tally.card = card;
            tally.places.push_back(place);
            // With the app at 4 and volume 30, a rival at 2 adds 30 / 2 = 15; one at 6 adds just
            // its place, which still counts in the median.
            if (!row.rank() || place < *row.rank()) {
                ++tally.aboveYou;
                tally.score += weight / place;
            }
        }
    }
    std::vector<TopRival> rivals;
    for (const QString &id : order) {
        const RivalTally &tally = byId[id];
        if (tally.aboveYou < 2)
            continue;
        rivals.push_back(
            {tally.card, int(tally.places.size()), tally.aboveYou, medianOfPlaces(tally.places), tally.score});
    }
    std::stable_sort(rivals.begin(), rivals.end(), [](const TopRival &a, const TopRival &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.aboveYou != b.aboveYou)
            return a.aboveYou > b.aboveYou;
        return a.card.name.compare(b.card.name) < 0;
    });
    // A negative count is read as 0 and gives an empty list.
    if (rivals.size() > std::size_t(std::max(count, 0)))
        rivals.resize(std::max(count, 0));
    return rivals;
}

} // namespace quorvel
