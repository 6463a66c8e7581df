#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/records/domain_records.h"

#include <QDateTime>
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

} // namespace quorvel
