#pragma once

#include "app/core/db/keyword_stores.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// The newest snapshot of each phrase and market and the reading before it, decoded.
struct DecodedSnapshots
{
    std::vector<SearchSnapshot> latest;
    std::vector<PreviousReading> previous;
    // Newer readings left out because they do not read, newest first per phrase.
    std::vector<UnreadReading> unreadable;
};

// Runs on the "snapshots" worker: it must not touch the main loop's state. Its result
// comes back as a copy. It may take the decoded readings over: nothing reads them after it.
using SnapshotWork = std::function<nlohmann::ordered_json(DecodedSnapshots &snapshots)>;

// Reads the phrases' newest snapshots in the markets in one transaction, then decodes
// them and runs `work` on the worker "snapshots". With no phrase or no market the worker
// still runs, on empty lists.
QCoro::Task<nlohmann::ordered_json> runOnSnapshots(SnapshotWork work, QStringList phrases, QStringList marketCodes,
                                                   SnapshotsStore &snapshots);

// The line the debug log gets: rows, size, and the time of each stage.
QString snapshotReadLine(const LatestSnapshotRows &rows, qint64 readMicros, qint64 handOverMicros, qint64 decodeMicros,
                         qint64 workMicros, qint64 backMicros);

} // namespace quorvel
