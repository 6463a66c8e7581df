/*
 * Prepares the by-country view in two steps: groups are copied into phrases, then the phrases are
 * sorted into sections and flattened into lines. Lines refer to phrases by index, so they hold
 * only for the very vector they were made from, in the same order. The market columns are worked
 * out separately.
 */
#include "app/keywords/views/markets_lines.h"

namespace quorvel {

std::vector<MarketsPhrase> marketsPhrasesOf(const std::vector<KeywordGroup> &groups)
{
    std::vector<MarketsPhrase> phrases;
    phrases.reserve(groups.size());
    for (const KeywordGroup &group : groups) {
        MarketsPhrase phrase;
        phrase.phrase = group.phrase;
        for (const KeywordRow &row : group.rows) {
            phrase.shown.push_back(row);
            if (row.keyword.favorite)
                ++phrase.starred;
            // One brand row among the shown ones marks the whole phrase.
            phrase.brand = phrase.brand || row.keyword.brand;
        }
        // Null entries are dropped, so each entry in the copied map is a real row.
        for (const auto &[market, row] : group.byMarket)
            if (row)
                phrase.byMarket.emplace(market, *row);
        phrases.push_back(std::move(phrase));
    }
    return phrases;
}

std::vector<MarketsLine> marketsViewLines(const std::vector<MarketsPhrase> &phrases, bool favoritesFirst, bool idea)
{
    std::vector<int> starred;
    std::vector<int> inListing;
    std::vector<int> others;
    for (int i = 0; i < int(phrases.size()); ++i) {
        const MarketsPhrase &phrase = phrases[std::size_t(i)];
        // A starred phrase goes into this section alone, even if it is in the listing too, so no
        // phrase gets two lines.
        if (favoritesFirst && phrase.starred > 0) {
            starred.push_back(i);
            continue;
        }
        bool listed = false;
        // A listing spot in one market is enough, even one whose row is not among the shown ones.
        // An idea skips the test, so its phrases fall to the others.
        if (!idea)
            for (const auto &[market, row] : phrase.byMarket)
                listed = listed || row.spot != EListingSpot::none;
        (listed ? inListing : others).push_back(i);
    }
    std::vector<MarketsLine> lines;
    // An empty section adds neither title nor lines. Members keep the order of the phrases, as
    // their indices were collected in ascending order.
    auto addSection = [&](MarketsSection section, const std::vector<int> &members, bool titled) {
        if (members.empty())
            return;
        if (titled)
            lines.push_back({-1, section, int(members.size())});
        for (int member : members)
            lines.push_back({member, section, 0});
    };
    addSection(MarketsSection::starred, starred, true);
    addSection(MarketsSection::inListing, inListing, true);
    // An idea's phrases stand untitled unless the starred section stands above them.
    addSection(MarketsSection::others, others, !idea || !starred.empty());
    return lines;
}

QStringList marketColumnsOf(const QStringList &appMarkets, const std::optional<QString> &activeMarket)
{
    QStringList columns;
    if (activeMarket)
        columns << *activeMarket;
    // The active market is already in the list, so it is not added twice: b active with a, b, c
    // gives b, a, c.
    for (const QString &market : appMarkets)
        if (!columns.contains(market))
            columns << market;
    return columns;
}

} // namespace quorvel
