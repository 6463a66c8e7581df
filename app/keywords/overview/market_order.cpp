/*
 * Orders an app's markets for a table by one of its columns. sortMarkets asks marketSortValue for
 * a number per market and sorts on those numbers, while the country column needs no numbers and
 * works on the given order alone. The top three and top ten values are added up from the band
 * counts.
 */
#include "app/keywords/overview/market_order.h"

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

int bandCount(const BandCounts &bands, ERankBand band)
{
    const auto found = bands.find(band);
    return found == bands.end() ? 0 : found->second;
}

} // namespace

int topThreeCount(const BandCounts &bands)
{
    return bandCount(bands, ERankBand::first) + bandCount(bands, ERankBand::topThree);
}

// The bands do not overlap, so they are added: 2 in first, 3 in topThree and 4 in topTen make 5
// for the top three and 9 here.
int topTenCount(const BandCounts &bands)
{
    return topThreeCount(bands) + bandCount(bands, ERankBand::topTen);
}

std::optional<double> marketSortValue(EMarketColumn column, const HistorySummary &summary, int position)
{
    const bool scanned = summary.scanned > 0;
    switch (column) {
    case EMarketColumn::country:
        return position;
    case EMarketColumn::keywords:
        return summary.keywords;
    case EMarketColumn::topThree:
        return topThreeCount(summary.bands);
    case EMarketColumn::topTen:
        return topTenCount(summary.bands);
    case EMarketColumn::visibility:
        return scanned ? std::optional<double>(summary.visibility) : std::nullopt;
    case EMarketColumn::moved:
        // The net movement, which can be negative: 5 climbed and 8 slipped give -3.
        return scanned ? std::optional<double>(summary.climbed - summary.slipped) : std::nullopt;
    case EMarketColumn::scanned: {
        if (!summary.lastScan)
            return std::nullopt;
        bool ok = false;
        // Without its dashes a day key reads as one number that grows with later days. A key that
        // is not a number then gives none.
        const qlonglong day = QString(*summary.lastScan).remove(QLatin1Char('-')).toLongLong(&ok);
        return ok ? std::optional<double>(double(day)) : std::nullopt;
    }
    }
    return std::nullopt;
}

QStringList sortMarkets(const QStringList &markets, const std::map<QString, HistorySummary> &summaries,
                        EMarketColumn column, bool ascending)
{
    if (column == EMarketColumn::country) {
        QStringList order = markets;
        if (!ascending)
            std::reverse(order.begin(), order.end());
        return order;
    }
    struct Entry
    {
        QString market;
        int position;
        std::optional<double> value;
    };
    std::vector<Entry> entries;
    const HistorySummary none;
    for (int i = 0; i < markets.size(); ++i) {
        const auto found = summaries.find(markets[i]);
        entries.push_back({markets[i], i, marketSortValue(column, found == summaries.end() ? none : found->second, i)});
    }
    std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry &a, const Entry &b) {
        // This test comes before the direction is looked at, which keeps markets without a value
        // last both ways. Equal values, or two missing ones, fall to the position, which is not
        // reversed either.
        if (a.value.has_value() != b.value.has_value())
            return a.value.has_value();
        if (a.value && *a.value != *b.value)
            return ascending ? *a.value < *b.value : *a.value > *b.value;
        return a.position < b.position;
    });
    QStringList order;
    for (const Entry &entry : entries)
        order << entry.market;
    return order;
}

bool startsAscending(EMarketColumn column)
{
    return column == EMarketColumn::country;
}

} // namespace quorvel
