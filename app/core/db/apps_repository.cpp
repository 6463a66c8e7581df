/*
 * Stores the tracked apps, keeps copies of them in memory by id and announces changes through
 * queued events. Adding and updating read the row back in the same database run, and only then
 * touch the cache and send the event, so both carry what was stored. Saving an order or linking an
 * idea also loads all apps again to announce the new placements. Deleting goes table by table and
 * clears the cache at the end. The free functions at the end prepare names, notes and linked apps
 * without touching the database.
 */
#include "app/core/db/apps_repository.h"

#include "app/core/db/folder_statements.h"
#include "app/core/db/record_queries.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QSet>

#include <tuple>

namespace quorvel {

namespace {

std::vector<TrackedApp> appsOfRows(const std::vector<DBAppItem> &rows)
{
    std::vector<TrackedApp> apps;
    apps.reserve(rows.size());
    for (const auto &row : rows)
        apps.push_back(convertStoredRow(row, trackedAppFromRow));
    return apps;
}

std::vector<TrackedApp> readAllApps(SqliteSession &s)
{
    return appsOfRows(queries::allAppRows(s));
}

} // namespace

// Takes the session rather than starting a run of its own, so the writes below can read the row
// back inside their own closure or transaction.
std::optional<TrackedApp> readApp(SqliteSession &s, const QString &id)
{
    auto row = s.selectOne<DBAppItem>(columnEquals(QStringLiteral("id"), id));
    if (!row)
        return std::nullopt;
    return convertStoredRow(*row, trackedAppFromRow);
}

AppsRepository::AppsRepository(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

void AppsRepository::cache(const TrackedApp &app)
{
    // A load caches every app again: only a new or renamed one drops the names.
    const auto it = m_cache.constFind(app.id);
    if (it == m_cache.constEnd() || it->name != app.name)
        m_names.invalidate();
    // Must follow the comparison above, which needs the name cached before.
    m_cache.insert(app.id, app);
}

const std::vector<QString> &AppsRepository::loweredNames(const std::vector<TrackedApp> &apps) const
{
    return m_names.loweredNames(apps);
}

std::optional<TrackedApp> AppsRepository::cached(const QString &id) const
{
    const auto it = m_cache.constFind(id);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

void AppsRepository::emitLater(ChangeKind kind, const TrackedApp &app)
{
    // Queued, so listeners run from the event loop and not in the middle of the method that made
    // the change. The event holds its own copy of the app, and destroying the repository drops the
    // calls still waiting.
    QMetaObject::invokeMethod(
        this, [this, event = AppChangeEvent{kind, app}]() { emit changed(event); }, Qt::QueuedConnection);
}

QCoro::Task<std::vector<TrackedApp>> AppsRepository::loadAllApps()
{
    auto pending1 = m_database.run(readAllApps);
    auto apps = co_await pending1;
    // Adds and overwrites entries but removes none; deleteAppRows is what takes an app out.
    for (const auto &app : apps)
        cache(app);
    co_return apps;
}

QCoro::Task<std::optional<TrackedApp>> AppsRepository::findAppById(QString id)
{
    // A cached app is answered without the database. An id that is not found is not remembered, so
    // the next call reads again.
    if (auto hit = cached(id))
        co_return hit;
    auto pending2 = m_database.run([id](SqliteSession &s) { return readApp(s, id); });
    auto app = co_await pending2;
    if (app)
        cache(*app);
    co_return app;
}

QCoro::Task<void> AppsRepository::addApp(TrackedApp app, std::function<void(SqliteSession &)> alongside)
{
    const auto row = trackedAppToRow(app);
    auto pending3 = m_database.run([row, alongside](SqliteSession &s) {
        // A single replace needs no transaction. With alongside, the app's row and the caller's
        // extra writes are kept or undone together.
        if (!alongside) {
            s.replaceRow(row);
            return readApp(s, row.id);
        }
        return s.transaction([&] {
            s.replaceRow(row);
            alongside(s);
            return readApp(s, row.id);
        });
    });
    // The cache and the event carry the row as stored, read back from the file.
    const auto stored = co_await pending3;
    // No row was read back, so there is nothing to cache or announce.
    if (!stored)
        co_return;
    cache(*stored);
    emitLater(ChangeKind::added, *stored);
}

QCoro::Task<void> AppsRepository::updateApp(TrackedApp app)
{
    const auto row = trackedAppToRow(app);
    auto pending4 = m_database.run([row, markets = app.markets](SqliteSession &s) {
        // Read before the row is refreshed, because the old markets are needed to see which ones
        // were dropped. With us, de and fr stored and us and fr in the new app, only the idea
        // reports of de are deleted. When no row is stored, no reports are touched.
        auto before = s.selectOne<DBAppItem>(columnEquals(QStringLiteral("id"), row.id));
        if (before) {
            QStringList dropped;
            for (const auto &market : convertStoredRow(*before, trackedAppFromRow).markets)
                if (!markets.contains(market))
                    dropped << market;
            if (!dropped.isEmpty())
                queries::deleteIdeaReports(s, row.id, dropped);
        }
        queries::refreshAppRowFacts(s, row);
        return readApp(s, row.id);
    });
    auto stored = co_await pending4;
    if (!stored)
        co_return;
    cache(*stored);
    emitLater(ChangeKind::updated, *stored);
}

QCoro::Task<AppDataSummary> AppsRepository::deleteAppRows(TrackedApp app)
{
    const QString id = app.id;
    AppDataSummary removed;
    qint64 appRows = 0;
    // One statement after the other and no transaction: a failure stops the
    // sequence, and deleting again finishes the removal.
    const std::vector<std::tuple<const TableSchema *, const char *, qint64 *>> steps = {
        {&keywordsTableSchema(), "app_id", &removed.keywords},
        {&listingsTableSchema(), "app_id", &removed.listings},
        {&rivalsTableSchema(), "for_app_id", &removed.rivals},
        {&proposalsTableSchema(), "app_id", &removed.drafts},
        {&ideaReportsTableSchema(), "app_id", &removed.ideaReports},
        {&appsTableSchema(), "id", &appRows}};
    for (const auto &[table, column, count] : steps) {
        auto pending5 = m_database.run([table, column = QString::fromLatin1(column), id](SqliteSession &s) {
            return s.deleteRows(*table, columnEquals(column, id));
        });
        *count = co_await pending5;
    }
    // False when the app's row was already gone; the deleted event is sent all the same.
    removed.appRow = appRows > 0;
    // Reached only after every step succeeded: a failed delete leaves the cache as it was and
    // sends no event.
    m_cache.remove(id);
    m_names.invalidate();
    emitLater(ChangeKind::deleted, app);
    co_return removed;
}

QCoro::Task<AppDataSummary> AppsRepository::removeAppData(TrackedApp app,
                                                          std::function<void(const QString &)> stopTasks)
{
    // Comes before the deletes, since a task still working for the app could write rows into a
    // table already emptied.
    if (stopTasks)
        stopTasks(app.id);
    auto deleting = deleteAppRows(app);
    co_return co_await deleting;
}

QCoro::Task<void> AppsRepository::deleteApp(TrackedApp app, std::function<void(const QString &)> stopTasks)
{
    auto removing = removeAppData(std::move(app), std::move(stopTasks));
    co_await removing;
}

QCoro::Task<void> AppsRepository::saveAppOrder(std::vector<TrackedApp> apps,
                                               std::function<void(SqliteSession &)> alongside)
{
    // An empty list still goes on when alongside is given, as its writes must be made even if no
    // app moved.
    if (apps.empty() && !alongside)
        co_return;
    std::vector<DBAppItem> rows;
    QSet<QString> ids;
    for (const auto &app : apps) {
        rows.push_back(trackedAppToRow(app));
        ids.insert(app.id);
    }
    auto pending6 =
        m_database.run([rows, alongside](SqliteSession &s) { queries::writeAppPlacements(s, rows, alongside); });
    co_await pending6;
    if (ids.isEmpty())
        co_return;
    // Loaded again so the cache and the events carry the placements as stored. Only the apps
    // passed in are announced, in the order of the load rather than that of the list.
    auto loading = loadAllApps();
    const auto loaded = co_await loading;
    for (const auto &app : loaded)
        if (ids.contains(app.id))
            emitLater(ChangeKind::updatedOrder, app);
}

QCoro::Task<void> AppsRepository::storeLinkedIdea(TrackedApp app, std::vector<TrackedApp> reordered)
{
    const auto row = trackedAppToRow(app);
    std::vector<DBAppItem> placements;
    QSet<QString> ids;
    for (const auto &other : reordered) {
        placements.push_back(trackedAppToRow(other));
        ids.insert(other.id);
    }
    auto pending7 = m_database.run([row, placements](SqliteSession &s) {
        // The linked row is handed over as the alongside step, so it is written in the same run as
        // the placements. All idea reports of the app go, whatever their market, unlike in
        // updateApp, which deletes only those of dropped markets.
        queries::writeAppPlacements(s, placements, [&row](SqliteSession &s) {
            s.replaceRow(row);
            s.deleteRows(ideaReportsTableSchema(), columnEquals(QStringLiteral("app_id"), row.id));
        });
        return readApp(s, row.id);
    });
    const auto stored = co_await pending7;
    if (!stored)
        co_return;
    cache(*stored);
    // Queued ahead of the order events, so listeners hear of the linked app first. If it is among
    // the reordered apps as well, it gets both events.
    emitLater(ChangeKind::updated, *stored);
    if (ids.isEmpty())
        co_return;
    auto loading = loadAllApps();
    const auto loaded = co_await loading;
    for (const auto &other : loaded)
        if (ids.contains(other.id))
            emitLater(ChangeKind::updatedOrder, other);
}

QCoro::Task<std::vector<TrackedApp>> AppsRepository::otherAppsWithStore(QString currentAppId)
{
    // A full load, not a look into the cache, so the cache is refreshed on the way and the result
    // keeps the load's order.
    auto loading = loadAllApps();
    const auto apps = co_await loading;
    std::vector<TrackedApp> others;
    for (const auto &app : apps)
        if (app.id != currentAppId)
            others.push_back(app);
    co_return others;
}

// Makes a title of at most four words. For "track – my daily water, please" the lone dash is
// skipped without being counted, the comma after "water" is cut, and the fourth word ends the
// loop, giving "Track my daily water".
QString titleFromWords(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression wordy(QStringLiteral("[\\p{L}\\p{N}]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Matches only at the two ends of a piece, so signs inside a word stay: "(well-known)" becomes
    // "well-known".
    static const QRegularExpression edges(QStringLiteral("^[^\\p{L}\\p{N}]+|[^\\p{L}\\p{N}]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (const auto &piece : text.split(spaces, Qt::SkipEmptyParts)) {
        if (!piece.contains(wordy))
            continue;
        words << QString(piece).remove(edges);
        if (words.size() == 4)
            break;
    }
    QString title = words.join(QLatin1Char(' '));
    // Text without a letter or digit leaves no words, and an empty title has no first character to
    // raise.
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}

QString cardUnreadNote(const QString &why)
{
    return QStringLiteral("Its card could not be read, so its developer and genre are not known: ") + why;
}

TrackedApp linkedIdeaApp(const TrackedApp &idea, const AppCard &card, const QString &storeId, const QString &storeLink)
{
    // Starting from the idea keeps its id, markets and other fields, so a row made from the result
    // replaces the idea's row instead of adding a second app.
    TrackedApp app = idea;
    app.storeId = storeId;
    app.storeUrl = storeLink;
    app.name = card.name;
    app.developer = card.developer;
    app.iconUrl = card.iconUrl;
    app.genre = card.genre;
    // The idea's own categories are dropped; the genre now comes from the store card.
    app.categories = {};
    return app;
}

} // namespace quorvel
