#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/records/domain_records.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// One search of a scan: a phrase in a market.
struct ScanPair
{
    QString marketCode;
    QString phrase;
    // phrase "|" market code
    QString key() const { return phrase + QLatin1Char('|') + marketCode; }
    bool operator==(const ScanPair &) const = default;
};

// The pairs of an app's keywords: for each market (none: the app's own, in their
// order), the phrases in text order. With `keywordIds` only those keywords, muted
// ones included; otherwise every keyword that is not muted.
std::vector<ScanPair> scanPairsOfKeywords(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                          const std::optional<QStringList> &markets,
                                          const std::optional<QSet<QString>> &keywordIds);

// The keys of the day's readings that count as done: taken by the results source now
// routed for their market and, with `since`, at or after it.
QSet<QString> searchedKeys(const std::vector<SnapshotKey> &readings,
                           const std::function<std::optional<QString>(const QString &marketCode)> &routedResults,
                           const std::optional<QDateTime> &since);

// What a scan still has to search, worked out from its reads alone (no store, no
// routing) so it may run on any thread.
struct PendingPairsInput
{
    TrackedApp app;
    std::vector<TrackedKeyword> keywords;
    std::optional<QStringList> markets;
    std::optional<QSet<QString>> keywordIds;
    std::vector<SnapshotKey> readingsOfToday;
    // The results source routed now for each market of the scan (none: unrouted).
    QHash<QString, std::optional<QString>> routedResults;
    std::optional<QDateTime> since;
    // Keys already handed to the run.
    QSet<QString> seen;
};

struct PendingPairs
{
    std::vector<ScanPair> pairs;
    // `seen` with the keys of `pairs` added.
    QSet<QString> seen;
};

// The scan's pairs without a counting reading today and not already seen.
PendingPairs pendingPairsOf(PendingPairsInput input);

} // namespace quorvel
