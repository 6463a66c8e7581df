#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/notices/rank_change_classify.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Turns newly stored snapshots into rank-change batches for the user's own apps. A
// batch is held while a scan of its app's store is queued or running and goes out as
// one batch per app when those scans are over. Jobs (one per stored snapshot, one per
// ended task) run one at a time in the order their events arrived.
class RankChangeWatcher : public QObject
{
    Q_OBJECT

public:
    RankChangeWatcher(SnapshotsStore &snapshots, AppsRepository &apps, KeywordsStore &keywords, SettingsStore &settings,
                      TaskQueue &tasks, QObject *parent = nullptr);
    ~RankChangeWatcher() override;

    // Completes when every job queued so far has run.
    QCoro::Task<void> whenIdle();
    // The held batches in the order they were first held; none is held afterwards.
    QList<AppRankChanges> takeAllPending();
    const QList<AppRankChanges> &pendingBatches() const { return m_pending; }

    // Stops listening, waits for the jobs in hand, then hands out nothing more.
    QCoro::Task<void> dispose();
    bool isClosed() const { return m_closed; }

signals:
    void changes(const quorvel::AppRankChanges &batch);
    // A job that failed; the next job runs all the same.
    void failed(const QString &text);

private:
    using Job = std::function<QCoro::Task<void>()>;
    using KeywordIndex = QHash<QString, QList<TrackedApp>>;

    void enqueueJob(Job job);
    QCoro::Task<void> drainJobs();
    void invalidateIndex();
    QCoro::Task<KeywordIndex> ownAppsByPhrase();
    QCoro::Task<void> processSnapshot(DBSnapshotItem row, PreviousReading previous);
    void flush();
    QCoro::Task<void> flushJob();
    void holdChange(const TrackedApp &app, const ScanRankChange &change);

    SnapshotsStore &m_snapshots;
    AppsRepository &m_apps;
    KeywordsStore &m_keywords;
    SettingsStore &m_settings;
    TaskQueue &m_tasks;

    std::optional<KeywordIndex> m_keywordIndex;
    quint64 m_indexGeneration = 0;
    QList<AppRankChanges> m_pending; // in the order each app was first held
    std::deque<Job> m_jobs;
    bool m_draining = false;
    std::vector<std::shared_ptr<CancelToken>> m_idleWaiters;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_closed = false;
};

// The watcher as its users see it: the batches, the failures, idleness and the held
// batches. Cheap to make; made anew wherever it is needed.
class RankChangeFeed
{
public:
    explicit RankChangeFeed(RankChangeWatcher &watcher) : m_watcher(&watcher) {}

    QMetaObject::Connection onChanges(QObject *context, std::function<void(const AppRankChanges &)> listener) const;
    QMetaObject::Connection onErrors(QObject *context, std::function<void(const QString &)> listener) const;
    QCoro::Task<void> whenIdle() const { return m_watcher->whenIdle(); }
    QList<AppRankChanges> takeAllPending() const { return m_watcher->takeAllPending(); }

private:
    RankChangeWatcher *m_watcher;
};

// The held batches as the shutdown sends them: once the watcher is idle, every held
// batch as a notice for the given local time, taken so that they go once.
class PendingRankNoticesOfFeed : public PendingRankNotices
{
public:
    explicit PendingRankNoticesOfFeed(RankChangeFeed feed) : m_feed(feed) {}
    QCoro::Task<QList<SystemNotice>> takePendingNotices(QDateTime now) override;

private:
    RankChangeFeed m_feed;
};

} // namespace quorvel
