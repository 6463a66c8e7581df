#pragma once

#include "app/core/db/app_name_index.h"

#include "app/core/db/local_database.h"
#include "app/core/records/change_event.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

using AppChangeEvent = ChangeEvent<TrackedApp>;

// The rows an app's removal took with it, by table.
struct AppDataSummary
{
    qint64 keywords = 0;
    qint64 listings = 0;
    qint64 rivals = 0; // the apps it followed as competitors
    qint64 drafts = 0;
    qint64 ideaReports = 0;
    bool appRow = false; // false when the app was stored no more

    bool operator==(const AppDataSummary &) const = default;
};

// The one place where tracked apps are read and written. Keeps the apps it
// handed out by id and announces every change; the cache is updated before the
// event goes out, and events reach listeners only after the writer returned
// to the event loop.
class AppsRepository : public QObject
{
    Q_OBJECT
public:
    explicit AppsRepository(LocalDatabase &database, QObject *parent = nullptr);

    // Every app ordered by `order`, then `since`; each is cached.
    QCoro::Task<std::vector<TrackedApp>> loadAllApps();
    // From the cache when it holds the id, else from the file; none when not stored.
    QCoro::Task<std::optional<TrackedApp>> findAppById(QString id);
    // Insert, or replace every column of the row with the same id; emits `added`.
    // What `alongside` writes (the app's first rows elsewhere) commits or fails with it,
    // and nothing is cached or announced when it fails.
    QCoro::Task<void> addApp(TrackedApp app, std::function<void(SqliteSession &)> alongside = nullptr);
    // Refreshes the app's facts (name ... about); drops idea reports of markets it
    // no longer lists; emits `updated` with the row read back.
    QCoro::Task<void> updateApp(TrackedApp app);
    // Deletes the app's keywords, listings, rivals, drafts, idea reports and row,
    // one statement after the other; emits `deleted`. Gives how many rows of each went.
    QCoro::Task<AppDataSummary> deleteAppRows(TrackedApp app);
    // Stops the app's tasks through `stopTasks`, then deletes its rows; gives what went.
    QCoro::Task<AppDataSummary> removeAppData(TrackedApp app, std::function<void(const QString &appId)> stopTasks = {});
    // The same removal, for callers that need no summary.
    QCoro::Task<void> deleteApp(TrackedApp app, std::function<void(const QString &appId)> stopTasks = {});
    // Writes kind, folder and order of each app in one transaction; emits `updatedOrder`.
    // What `alongside` writes (a folder's delete) commits or fails with them.
    QCoro::Task<void> saveAppOrder(std::vector<TrackedApp> apps, std::function<void(SqliteSession &)> alongside = {});
    // Writes an idea linked to its store app and drops its idea reports; emits `updated`.
    // The kind, folder and order of `reordered` (the apps its kind change moved) are
    // written in the same transaction; each of them is announced as `updatedOrder`.
    // The row is written in place of the idea's: a store id another app has already
    // fails the apps' unique (store, store id) key, and nothing is written.
    QCoro::Task<void> storeLinkedIdea(TrackedApp app, std::vector<TrackedApp> reordered = {});
    // Apps of the three stores other than the current one, in the loaded order.
    QCoro::Task<std::vector<TrackedApp>> otherAppsWithStore(QString currentAppId);

    // What the cache holds for the id (no database read).
    std::optional<TrackedApp> cached(const QString &id) const;
    // The lower-case names of the apps of a list (as loadAllApps gives it), kept with
    // the cache and dropped with it.
    const std::vector<QString> &loweredNames(const std::vector<TrackedApp> &apps) const;

signals:
    void changed(const quorvel::AppChangeEvent &event);

private:
    void cache(const TrackedApp &app);
    void emitLater(ChangeKind kind, const TrackedApp &app);

    LocalDatabase &m_database;
    QHash<QString, TrackedApp> m_cache;
    AppNameIndex m_names;
};

// The first four words of a free text, as an idea's title.
QString titleFromWords(const QString &text);
// Why an app's developer and genre are unknown.
QString cardUnreadNote(const QString &why);
// The tracked app an idea becomes once linked to its published store app.
TrackedApp linkedIdeaApp(const TrackedApp &idea, const AppCard &card, const QString &storeId, const QString &storeLink);

// The stored app of the id on the database worker's session; none when not stored.
std::optional<TrackedApp> readApp(SqliteSession &s, const QString &id);

} // namespace quorvel
