/*
 * Joins each phrase's latest reading with the ranking before it, keyed by phrase and market, and
 * builds the SQL condition for a single latest reading. The asynchronous read does the joining
 * inside the worker's callback and passes the map out through shared memory.
 */
#include "app/keywords/finding/snapshot_pairs.h"

#include <memory>

namespace quorvel {

namespace {

QString pairKey(const QString &phrase, const QString &marketCode)
{
    return phrase + QLatin1Char('|') + marketCode;
}

} // namespace

std::map<QString, SnapshotPair> snapshotPairsOf(const DecodedSnapshots &snapshots)
{
    std::map<QString, SnapshotPair> pairs;
    for (const SearchSnapshot &latest : snapshots.latest)
        pairs[pairKey(latest.phrase, latest.marketCode)].latest = latest;
    // A previous ranking without a latest reading still creates its pair, with `latest` left
    // absent.
    for (const PreviousReading &previous : snapshots.previous)
        pairs[pairKey(previous.phrase, previous.marketCode)].previous = DayRanking{previous.day, previous.ranking};
    return pairs;
}

QCoro::Task<std::map<QString, SnapshotPair>> readLatestSnapshots(SnapshotsStore &snapshots, QStringList markets,
                                                                 QStringList phrases)
{
    // Filled on the worker; read here only after the worker's answer came back.
    auto pairs = std::make_shared<std::map<QString, SnapshotPair>>();
    // The callback holds its own share of the map, so the map stays alive for as long as the
    // callback does.
    SnapshotWork work = [pairs](const DecodedSnapshots &decoded) {
        *pairs = snapshotPairsOf(decoded);
        // The result travels through `pairs`, so the JSON answer is left empty.
        return nlohmann::ordered_json();
    };
    co_await runOnSnapshots(std::move(work), std::move(phrases), std::move(markets), snapshots);
    co_return std::move(*pairs);
}

SqlStatement latestSnapshotCondition(const QString &marketCode, const QString &source, const QString &phrase)
{
    // The three values are bound by position and must keep the order of the question marks.
    return {QStringLiteral("market_code = ? AND source = ? AND recency = 1 AND phrase = ?"),
            {SqlValue(marketCode), SqlValue(source), SqlValue(phrase)}};
}

} // namespace quorvel
