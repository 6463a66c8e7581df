/*
 * Looks a tracked app up by its store and store id in two steps: a database query yields the row's
 * own id, then the repository loads the app by that id.
 */
#include "app/keywords/apps/app_lookup.h"

#include "app/core/db/sql_condition.h"

#include <QCoroFuture>

namespace quorvel {

QCoro::Task<std::optional<TrackedApp>> findAppByStoreId(LocalDatabase &database, AppsRepository &apps, EStore store,
                                                        QString storeId)
{
    auto selecting = database.run([store, storeId](SqliteSession &s) -> std::optional<QString> {
        // Both columns must match, so an equal id in another store is not taken for this app.
        const auto row = s.selectOne<DBAppItem>(allOf({columnEquals(QStringLiteral("store"), enumName(store)),
                                                       columnEquals(QStringLiteral("store_id"), storeId)}));
        if (!row)
            return std::nullopt;
        return row->id;
    });
    const std::optional<QString> id = co_await selecting;
    if (!id)
        co_return std::nullopt;
    // Through the repository, so the app handed out is the one its cache holds.
    auto finding = apps.findAppById(*id);
    co_return co_await finding;
}

} // namespace quorvel
