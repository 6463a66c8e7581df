/*
 * Runs rival reads and writes as database jobs and, after a write, tells listeners which tracked
 * app changed. The writing coroutines await their job before emitting, so a write that throws
 * sends no signal and a listener that reads again finds the new state.
 */
#include "app/core/db/rivals_store.h"

#include "app/core/db/record_queries.h"
#include "app/core/records/domain_records.h"

#include <QCoroFuture>

namespace quorvel {

RivalsStore::RivalsStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

QCoro::Task<std::vector<DBRivalItem>> RivalsStore::rivalsOfApp(QString appId)
{
    // The job runs on the database thread, so it captures its own copy of the id and not a
    // reference into this coroutine.
    auto reading = m_database.run([appId](SqliteSession &s) { return queries::rivalRowsOfApp(s, appId); });
    co_return co_await reading;
}

QCoro::Task<void> RivalsStore::saveRival(DBRivalItem rival)
{
    auto writing = m_database.run([rival](SqliteSession &s) { queries::saveRivalRow(s, rival); });
    co_await writing;
    emit rivalsChanged(rival.forAppId);
}

QCoro::Task<void> RivalsStore::removeRival(QString forAppId, QString rivalAppId)
{
    auto deleting =
        m_database.run([forAppId, rivalAppId](SqliteSession &s) { queries::deleteRival(s, forAppId, rivalAppId); });
    co_await deleting;
    emit rivalsChanged(forAppId);
}

QCoro::Task<void> RivalsStore::setRivalCategories(QString forAppId, QString rivalAppId, QStringList categories)
{
    const QString json = stringListToJson(categories);
    auto writing = m_database.run([forAppId, rivalAppId, json](SqliteSession &s) {
        return queries::updateRivalCategories(s, forAppId, rivalAppId, json);
    });
    // The count is 0 when no row has this pair of ids, and then nothing is announced.
    if (co_await writing > 0)
        emit rivalsChanged(forAppId);
}

} // namespace quorvel
