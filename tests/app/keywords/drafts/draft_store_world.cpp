/*
 * Lets draft tests look at the database from outside the store, as raw bytes or shell rows, and
 * put in a row that the draft writer would not produce.
 */
#include "tests/app/keywords/drafts/draft_store_world.h"

#include "app/core/db/sqlite_session.h"
#include "app/sources/markets/listing_locales.h"

#include "tests/support/await_task.h"

#include <QCoroFuture>
#include <QFile>

namespace quorvel::test {

DraftStoreWorld::DraftStoreWorld()
{
    installMarketLanguageLookup();
}

QByteArray DraftStoreWorld::fileBytes() const
{
    QByteArray bytes;
    // A recent commit may stand in the log alone, so both files are read; one that does not open
    // adds nothing.
    for (const QString &path : {databaseFile(), databaseFile() + QStringLiteral("-wal")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

QStringList DraftStoreWorld::shellRows() const
{
    return sqliteShellLines(databaseFile(),
                            QStringLiteral("SELECT app_id, listing, market_code, created_at, payload FROM "
                                           "d_b_proposal_items ORDER BY app_id, listing;"));
}

void DraftStoreWorld::putRawRow(const DBProposalItem &row)
{
    // Waits, so the row is there for the next read.
    database.run([row](SqliteSession &s) { s.upsertRow(row); }).waitForFinished();
}

} // namespace quorvel::test
