/*
 * Compares newly stored rankings with the previous ones and gathers the notable moves per app
 * until they can be told. Signals become jobs in one queue that drainJobs empties; a snapshot job
 * looks up the user's apps tracking the phrase, classifies their moves and holds them in
 * m_pending. From there a batch leaves either through flush, when no scan of its store is active,
 * or through takeAllPending, which the pending notices use after whenIdle. The phrase index is
 * cached and dropped when keywords or apps change.
 */
#include "app/keywords/notices/rank_change_watcher.h"

#include "app/core/util/clock.h"
#include "app/keywords/notices/rank_notice_text.h"
#include "app/sources/routing/day_key.h"

#include <algorithm>

namespace quorvel {

namespace {

QString indexKey(const QString &phrase, const QString &marketCode)
{
    return phrase + QLatin1Char('|') + marketCode;
}

std::optional<int> placeIn(const QStringList &ranking, const QString &storeId)
{
    // A place is the index plus one, so the first app of the list is at 1 and an app missing from
    // it has none.
    const qsizetype index = ranking.indexOf(storeId);
    return index < 0 ? std::nullopt : std::optional<int>(int(index) + 1);
}

} // namespace

RankChangeWatcher::RankChangeWatcher(SnapshotsStore &snapshots, AppsRepository &apps, KeywordsStore &keywords,
                                     SettingsStore &settings, TaskQueue &tasks, QObject *parent)
    : QObject(parent)
    , m_snapshots(snapshots)
    , m_apps(apps)
    , m_keywords(keywords)
    , m_settings(settings)
    , m_tasks(tasks)
{
    m_subscriptions << connect(&m_snapshots, &SnapshotsStore::rankMoved, this,
                               [this](const DBSnapshotItem &row, const PreviousReading &previous) {
                                   enqueueJob([this, row, previous]() { return processSnapshot(row, previous); });
                               });
    // Invalidation happens at once rather than as a job, so an index being read at that moment is
    // found stale.
    m_subscriptions << connect(&m_keywords, &KeywordsStore::keywordsChanged, this, [this] { invalidateIndex(); });
    m_subscriptions << connect(&m_apps, &AppsRepository::changed, this, [this] { invalidateIndex(); });
    // Queued behind the snapshots already waiting, so their moves join the batch before it is
    // sent.
    m_subscriptions << connect(&m_tasks, &TaskQueue::taskEnded, this,
                               [this] { enqueueJob([this]() { return flushJob(); }); });
}

RankChangeWatcher::~RankChangeWatcher()
{
    for (const auto &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
}

void RankChangeWatcher::enqueueJob(Job job)
{
    m_jobs.push_back(std::move(job));
    if (!m_draining)
        drainJobs();
}

QCoro::Task<void> RankChangeWatcher::drainJobs()
{
    // Set before the first wait, so a job enqueued meanwhile is just appended and no second drain
    // starts.
    m_draining = true;
    while (!m_jobs.empty()) {
        // The job is held here while it runs: its captures live as long as it does.
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        QString failure;
        try {
            co_await job();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure.isNull() && !m_closed)
            emit failed(failure);
    }
    m_draining = false;
    // The list is emptied before the waiters are woken, because resumed code may call whenIdle
    // again and add to it.
    auto waiters = std::move(m_idleWaiters);
    m_idleWaiters.clear();
    for (const auto &waiter : waiters)
        waiter->cancel();
}

QCoro::Task<void> RankChangeWatcher::whenIdle()
{
    if (!m_draining && m_jobs.empty())
        co_return;
    // The token serves as a one-time signal: cancelling it means idle. A job must not await
    // whenIdle, since the drain cannot finish until that job has.
    auto waiter = std::make_shared<CancelToken>();
    m_idleWaiters.push_back(waiter);
    co_await whenCancelled(waiter);
}

QList<AppRankChanges> RankChangeWatcher::takeAllPending()
{
    return std::exchange(m_pending, {});
}

QCoro::Task<void> RankChangeWatcher::dispose()
{
    for (const auto &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // m_closed is set after this wait, so jobs in hand can still send batches and failures; with
    // the signals already disconnected, no new jobs join them.
    co_await whenIdle();
    m_closed = true;
}

void RankChangeWatcher::invalidateIndex()
{
    m_keywordIndex.reset();
    ++m_indexGeneration;
}

QCoro::Task<RankChangeWatcher::KeywordIndex> RankChangeWatcher::ownAppsByPhrase()
{
    if (m_keywordIndex) {
        // A copy: the task's return would otherwise move the cache away.
        KeywordIndex cached = *m_keywordIndex;
        co_return cached;
    }
    // The generation is noted before the first wait; if invalidateIndex raises it during the
    // reads, the result may mix old and new data.
    const quint64 generation = m_indexGeneration;
    KeywordIndex index;
    auto loading = m_apps.loadAllApps();
    const std::vector<TrackedApp> apps = co_await loading;
    for (const TrackedApp &app : apps) {
        if (app.kind != EAppKind::mine || !app.storeId)
            continue;
        auto reading = m_keywords.loadAppKeywords(app.id);
        const std::vector<TrackedKeyword> keywords = co_await reading;
        for (const TrackedKeyword &keyword : keywords) {
            if (!keyword.muted)
                index[indexKey(keyword.phrase, keyword.marketCode)].append(app);
        }
    }
    // A change while the index was read makes it stale already: used once, not kept.
    if (generation == m_indexGeneration)
        m_keywordIndex = index;
    co_return index;
}

QCoro::Task<void> RankChangeWatcher::processSnapshot(DBSnapshotItem row, PreviousReading previous)
{
    const AppSettings settings = m_settings.current();
    if (!settings.notifyRanks)
        co_return;
    if (row.day != dayKey(settings, appClock().now()))
        co_return;
    const RankNoticeSettings noticeSettings = RankNoticeSettings::fromSettings(settings);
    const QStringList ranking = stringListFromJson(row.ranking);

    auto indexing = ownAppsByPhrase();
    const KeywordIndex index = co_await indexing;
    const QList<TrackedApp> apps = index.value(indexKey(row.phrase, row.marketCode));
    for (const TrackedApp &app : apps) {
        if (!app.storeId)
            continue;
        const std::optional<int> before = placeIn(previous.ranking, *app.storeId);
        const std::optional<int> after = placeIn(ranking, *app.storeId);
        const std::optional<RankChangeKind> kind = classifyRankChange(noticeSettings, before, after);
        if (kind)
            holdChange(app, ScanRankChange{row.phrase, row.marketCode, before, after, *kind});
    }
    // With no scan of the store under way the moves go out right here; otherwise they wait for the
    // job of an ended task.
    flush();
}

void RankChangeWatcher::holdChange(const TrackedApp &app, const ScanRankChange &change)
{
    for (AppRankChanges &batch : m_pending) {
        if (batch.app.id == app.id) {
            batch.changes.push_back(change);
            batch.app = app;
            return;
        }
    }
    m_pending.append(AppRankChanges{{change}, app});
}

void RankChangeWatcher::flush()
{
    if (m_closed)
        return;
    const QList<TaskRecord> tasks = m_tasks.currentTaskList();
    // A copy is walked, since m_pending shrinks inside the loop.
    const QList<AppRankChanges> batches = m_pending;
    for (const AppRankChanges &batch : batches) {
        const bool scanUnderWay = std::any_of(tasks.begin(), tasks.end(), [&](const TaskRecord &task) {
            return task.isActive() && task.kind == ETaskKind::scan && task.store == batch.app.store;
        });
        if (scanUnderWay)
            continue;
        // Taken out before the emit, so a listener that calls takeAllPending does not get the same
        // batch again.
        m_pending.removeIf([&](const AppRankChanges &held) { return held.app.id == batch.app.id; });
        emit changes(batch);
    }
}

QCoro::Task<void> RankChangeWatcher::flushJob()
{
    flush();
    co_return;
}

QMetaObject::Connection RankChangeFeed::onChanges(QObject *context,
                                                  std::function<void(const AppRankChanges &)> listener) const
{
    // Qt drops the connection when `context` is destroyed, so the listener may use what lives as
    // long as the context.
    return QObject::connect(m_watcher, &RankChangeWatcher::changes, context, std::move(listener));
}

QMetaObject::Connection RankChangeFeed::onErrors(QObject *context, std::function<void(const QString &)> listener) const
{
    return QObject::connect(m_watcher, &RankChangeWatcher::failed, context, std::move(listener));
}

QCoro::Task<QList<SystemNotice>> PendingRankNoticesOfFeed::takePendingNotices(QDateTime now)
{
    // Waiting first lets the queued snapshots add their moves; the take then also includes batches
    // that a running scan still holds back.
    co_await m_feed.whenIdle();
    QList<SystemNotice> notices;
    for (const AppRankChanges &batch : m_feed.takeAllPending())
        notices << systemNoticeOf(buildRankNotice(batch, now));
    co_return notices;
}

} // namespace quorvel
