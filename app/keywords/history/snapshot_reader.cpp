/*
 * Turns a market, a phrase list and an optional first day into stored snapshots. The phrases are
 * cut into chunks, each chunk becomes one SQL condition, and the rows of all chunks are gathered
 * before one pass picks a snapshot per phrase and day.
 */
#include "app/keywords/history/snapshot_reader.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/db/sqlite_session.h"

#include <QCoroFuture>

namespace quorvel {

SqlCondition snapshotChunkFilter(const SnapshotChunk &chunk)
{
    SqlCondition market = columnEquals(QStringLiteral("market_code"), chunk.marketCode);
    SqlCondition phrases = columnIn(QStringLiteral("phrase"), chunk.phrases);
    if (!chunk.firstDay)
        return allOf({market, phrases});
    return allOf({market, phrases, columnAtLeast(QStringLiteral("day"), *chunk.firstDay)});
}

// Each chunk repeats the market and first day, so its filter needs nothing else: 900 phrases give
// chunks of 400, 400 and 100, so three queries.
std::vector<SnapshotChunk> snapshotChunks(const std::optional<QString> &firstDay, const QString &marketCode,
                                          const QStringList &phrases)
{
    std::vector<SnapshotChunk> chunks;
    for (const QStringList &batch : keyBatches(phrases))
        chunks.push_back(SnapshotChunk{firstDay, marketCode, batch});
    return chunks;
}

QCoro::Task<std::vector<DBSnapshotItem>> readSnapshotsOfPhrases(LocalDatabase &database,
                                                                std::optional<QString> firstDay, QString marketCode,
                                                                QStringList phrases)
{
    const std::vector<SnapshotChunk> chunks = snapshotChunks(firstDay, marketCode, phrases);
    if (chunks.empty())
        co_return std::vector<DBSnapshotItem>{};
    auto reading = database.run([chunks](SqliteSession &s) {
        return s.transaction([&] {
            std::vector<DBSnapshotItem> rows;
            for (const SnapshotChunk &chunk : chunks) {
                auto found = s.selectRows<DBSnapshotItem>(snapshotChunkFilter(chunk));
                rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
            }
            // Picking runs after the loop, over the rows of all chunks, so a phrase that landed in
            // two batches still yields one snapshot per day.
            return latestSnapshotPerPhraseDay(rows);
        });
    });
    co_return co_await reading;
}

} // namespace quorvel
