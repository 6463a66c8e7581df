#include "app/keywords/scans/scan_pairs.h"

#include <QHash>

#include <algorithm>

namespace quorvel {

std::vector<ScanPair> scanPairsOfKeywords(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                          const std::optional<QStringList> &markets,
                                          const std::optional<QSet<QString>> &keywordIds)
{
    QHash<QString, QStringList> phrasesOfMarket;
    for (const TrackedKeyword &keyword : keywords) {
        const bool kept = keywordIds ? keywordIds->contains(keyword.uid) : !keyword.muted;
        if (kept)
            phrasesOfMarket[keyword.marketCode] << keyword.phrase;
    }
    std::vector<ScanPair> pairs;
    QSet<QString> marketsSeen;
    for (const QString &market : markets ? *markets : app.markets) {
        if (marketsSeen.contains(market))
            continue;
        marketsSeen.insert(market);
        QStringList phrases = phrasesOfMarket.value(market);
        phrases.removeDuplicates();
        std::sort(phrases.begin(), phrases.end());
        for (const QString &phrase : phrases)
            pairs.push_back(ScanPair{market, phrase});
    }
    return pairs;
}

QSet<QString> searchedKeys(const std::vector<SnapshotKey> &readings,
                           const std::function<std::optional<QString>(const QString &marketCode)> &routedResults,
                           const std::optional<QDateTime> &since)
{
    QHash<QString, std::optional<QString>> routedOfMarket;
    QSet<QString> keys;
    for (const SnapshotKey &reading : readings) {
        auto routed = routedOfMarket.constFind(reading.marketCode);
        if (routed == routedOfMarket.constEnd())
            routed = routedOfMarket.insert(reading.marketCode, routedResults(reading.marketCode));
        if (!*routed || **routed != reading.source)
            continue;
        if (since && reading.takenAt < *since)
            continue;
        keys.insert(ScanPair{reading.marketCode, reading.phrase}.key());
    }
    return keys;
}

} // namespace quorvel
