#pragma once

#include "app/core/db/sqlite_session.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/scans/snapshot_worker.h"

#include <map>

namespace quorvel {

// The pairs of decoded readings by phrase "|" market: the latest reading and the day's
// ranking before it, either absent.
std::map<QString, SnapshotPair> snapshotPairsOf(const DecodedSnapshots &snapshots);

// The latest readings of the phrases in the markets with the ranking before each, read
// in one transaction and decoded on the "snapshots" worker.
QCoro::Task<std::map<QString, SnapshotPair>> readLatestSnapshots(SnapshotsStore &snapshots, QStringList markets,
                                                                 QStringList phrases);

// The condition that selects the latest stored reading of a phrase in a market from a
// source; the values are bound, never written into the text.
SqlStatement latestSnapshotCondition(const QString &marketCode, const QString &source, const QString &phrase);

} // namespace quorvel
