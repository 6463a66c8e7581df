/*
 * Works out which searches a scan has left, from values handed in alone. pendingPairsOf lists the
 * wanted pairs with scanPairsOfKeywords, drops those whose key is among searchedKeys or already
 * seen, and returns the rest. The seen set comes back grown by their keys, so passing it into a
 * next call yields only new pairs.
 */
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
        // An empty id set is still a limit and keeps no keyword; only an absent one falls back to
        // the muted flag.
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
        // Keywords with different uids may share a phrase in one market: "b", "a", "b" become "a",
        // "b", so each phrase is searched once.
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
    // Holds the route per market, none included, so routedResults is asked once per market however
    // many readings there are.
    QHash<QString, std::optional<QString>> routedOfMarket;
    QSet<QString> keys;
    for (const SnapshotKey &reading : readings) {
        auto routed = routedOfMarket.constFind(reading.marketCode);
        if (routed == routedOfMarket.constEnd())
            routed = routedOfMarket.insert(reading.marketCode, routedResults(reading.marketCode));
        // A reading from a source that is no longer routed does not count, so changing a market's
        // source makes its pairs pending again the same day.
        if (!*routed || **routed != reading.source)
            continue;
        if (since && reading.takenAt < *since)
            continue;
        keys.insert(ScanPair{reading.marketCode, reading.phrase}.key());
    }
    return keys;
}

PendingPairs pendingPairsOf(PendingPairsInput input)
{
    const QHash<QString, std::optional<QString>> &routed = input.routedResults;
    const QSet<QString> searched = searchedKeys(
        input.readingsOfToday, [&routed](const QString &market) { return routed.value(market); }, input.since);
    PendingPairs pending;
    pending.seen = std::move(input.seen);
    for (ScanPair &pair : scanPairsOfKeywords(input.app, input.keywords, input.markets, input.keywordIds)) {
        // Taken before the pair is moved into the result below, which may leave its strings empty.
        const QString key = pair.key();
        if (searched.contains(key) || pending.seen.contains(key))
            continue;
        pending.seen.insert(key);
        pending.pairs.push_back(std::move(pair));
    }
    return pending;
}

} // namespace quorvel
