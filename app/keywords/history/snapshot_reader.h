#pragma once

#include "app/core/db/local_database.h"
#include "app/core/db/sql_condition.h"
#include "app/core/records/row_records.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quorvel {

// One statement's share of a snapshot read: a market and at most 400 of its phrases.
struct SnapshotChunk
{
    std::optional<QString> firstDay; // none: every stored day
    QString marketCode;
    QStringList phrases;
};

// The condition of one chunk's query on "d_b_snapshot_items": the market, the phrases
// and, with a first day, the days on or after it (day keys sort as dates).
SqlCondition snapshotChunkFilter(const SnapshotChunk &chunk);

// The chunks a read of the phrases is cut into, 400 phrases each, in order.
std::vector<SnapshotChunk> snapshotChunks(const std::optional<QString> &firstDay, const QString &marketCode,
                                          const QStringList &phrases);

// The stored snapshots of the phrases in the market (from the first day on, when one is
// given), one query per chunk in one read transaction, and of each phrase and day the
// one taken last.
QCoro::Task<std::vector<DBSnapshotItem>> readSnapshotsOfPhrases(LocalDatabase &database,
                                                                std::optional<QString> firstDay, QString marketCode,
                                                                QStringList phrases);

} // namespace quorvel
