/*
 * Folds the stored cards of one app, one entry per market, into a single summary that can be set
 * beside another app's. rivalCardSummary looks the cards up by market and hands them to
 * summariseCards, which does the folding; starsCompareNumber turns the resulting average into a
 * whole number.
 */
#include "app/keywords/rivals/rival_card_summary.h"

#include "app/keywords/rivals/rival_chart_groups.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

RivalCardSummary summariseCards(EStore store, const std::vector<std::optional<StoredAppCard>> &entries)
{
    RivalCardSummary summary;
    summary.missing = int(std::count(entries.begin(), entries.end(), std::nullopt));
    std::vector<const StoredAppCard *> named;
    for (const auto &entry : entries)
        if (entry && !entry->card.name.isEmpty())
            named.push_back(&*entry);
    if (named.empty()) {
        // Cards without a name lead to absent, not unasked: of three markets, three empty entries
        // give unasked, two empty and one nameless give absent. An empty list gives unasked, as 0
        // equals 0.
        summary.state = summary.missing == int(entries.size()) ? CardSummaryState::unasked : CardSummaryState::absent;
        return summary;
    }
    std::vector<double> stars;
    for (const StoredAppCard *entry : named) {
        const AppCard &card = entry->card;
        summary.ratings =
            store == EStore::googlePlay ? std::max(summary.ratings, card.ratings) : summary.ratings + card.ratings;
        if (card.installs)
            summary.installs = std::max(summary.installs.value_or(*card.installs), *card.installs);
        if (entry->released) {
            const QDate day = entry->released->date();
            summary.released = summary.released ? std::min(*summary.released, day) : day;
        }
        // Unknown or zero stars are left out so they don't pull the average down: 4.0, 0 and 4.5
        // give 4.25.
        if (card.stars && *card.stars > 0)
            stars.push_back(*card.stars);
    }
    if (!stars.empty()) {
        summary.starsLow = *std::min_element(stars.begin(), stars.end());
        summary.starsHigh = *std::max_element(stars.begin(), stars.end());
        double sum = 0;
        for (double value : stars)
            sum += value;
        summary.starsAverage = sum / double(stars.size());
    }
    // Tests the markets asked, not the cards named: two markets with one named card give no price.
    if (entries.size() == 1)
        summary.price = named.front()->price;
    summary.state = CardSummaryState::known;
    return summary;
}

RivalCardSummary rivalCardSummary(EStore store, const RivalChartPlaces &places, const QString &storeId,
                                  const QStringList &markets)
{
    std::vector<std::optional<StoredAppCard>> entries;
    for (const QString &market : markets) {
        std::optional<StoredAppCard> entry;
        if (const auto cards = places.cardsByMarket.find(market); cards != places.cardsByMarket.end())
            if (const auto card = cards->second.find(storeId); card != cards->second.end())
                entry = card->second;
        // An empty entry is pushed too, since summariseCards compares the gaps with the number of
        // markets.
        entries.push_back(std::move(entry));
    }
    return summariseCards(store, entries);
}

std::optional<int> starsCompareNumber(const RivalCardSummary &summary)
{
    if (!summary.starsAverage)
        return std::nullopt;
    // An average of 4.25 gives 42.5 and so 43.
    return int(std::round(*summary.starsAverage * 10));
}

} // namespace quorvel
