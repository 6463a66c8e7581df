#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/scans/phrase_search.h"

#include <QObject>

#include <chrono>

namespace quorvel {

// What a scan is limited to. Only readings at or after `since` count as done today.
struct ScanRequest
{
    std::optional<QDateTime> since;
    std::optional<QStringList> markets;
    std::optional<QString> waitsFor;
    std::optional<QSet<QString>> keywordIds;
};

// Every scan of an app, daily or asked for: which pairs are left today, one search
// after another, each answer stored as it comes, refusals waited out.
class ScanEngine : public QObject
{
    Q_OBJECT

public:
    // Answers of one market that wait for cards before a cards request is made anyway.
    static constexpr int maxWaitingAnswers = 5;

    // Marks the engine working for as long as it lives (work of its own that reads or
    // queues, such as the daily tick).
    class WorkingMark
    {
    public:
        explicit WorkingMark(ScanEngine &engine) : m_engine(engine) { ++m_engine.m_runs; }
        ~WorkingMark() { --m_engine.m_runs; }
        WorkingMark(const WorkingMark &) = delete;
        WorkingMark &operator=(const WorkingMark &) = delete;

    private:
        ScanEngine &m_engine;
    };

    ScanEngine(AppsRepository &apps, KeywordsStore &keywords, SnapshotsStore &snapshots, AppCardsRepository &cards,
               TaskQueue &queue, ScanRouting routing, QObject *parent = nullptr);

    // The body of a scan task.
    QCoro::Task<TaskOutcome> runScan(TrackedApp app, TaskHandle handle, ScanRequest request);
    // Searches and stores each pair not yet searched today, in order, for other task
    // bodies: no back-off and no waiting for cards. A refusal, a bad key or an unusable
    // source is raised; other source trouble skips the pair; a cancel ends it quietly.
    // `progress` hears (done, total) before each pair and (total, total) at the end.
    QCoro::Task<void> probePhrases(std::vector<ScanPair> pairs, std::shared_ptr<CancelToken> cancel = nullptr,
                                   std::function<void(int done, int total)> progress = nullptr);
    // Queues a whole-app scan; `restart` stops the app's running one first and searches
    // everything again.
    TaskRecord scanApp(const TrackedApp &app, std::optional<QStringList> markets = std::nullopt, bool automatic = false,
                       bool restart = false, std::optional<QString> waitsFor = std::nullopt,
                       std::optional<EActionOrigin> origin = std::nullopt);
    // What a whole-app scan of the markets (none: all of the app's) would search now,
    // read before one is queued so that a scan with nothing to do is not queued at all.
    // Throws when the app is not tracked.
    QCoro::Task<EScanNeed> scanNeed(QString appId, std::optional<QStringList> markets);
    // Queues a scan of the keywords not already in an active scan of the app; none when
    // none is left.
    std::optional<TaskRecord> scanKeywords(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                           std::optional<EActionOrigin> origin = std::nullopt);

    // The pairs of the app not yet searched today and not in `seen`; those given are
    // added to `seen`. Throws when the app is not tracked.
    QCoro::Task<std::vector<ScanPair>> pendingScanPairs(QString appId, ScanRequest request,
                                                        std::shared_ptr<QSet<QString>> seen);
    QCoro::Task<QSet<QString>> searchedTodayKeys(std::optional<QDateTime> since);
    // Waits out a refusal; false when the task was stopped meanwhile.
    QCoro::Task<bool> waitBeforeRetry(TaskHandle handle, std::chrono::microseconds wait);

    PhraseSearch &search() { return m_search; }
    const PhraseSearch &search() const { return m_search; }
    TaskQueue &queue() { return m_queue; }
    const TaskQueue &queue() const { return m_queue; }
    // A run is doing something other than waiting for a moment (a manual clock is
    // moved only while none is).
    bool isWorking() const { return m_runs > m_waitingRuns; }
    QString todayKey() const;

signals:
    // A run that was not stopped ended: the app, the keyword uids it was limited to and
    // the keys ("phrase|market") of the pairs it searched.
    void scanFinished(const quorvel::TrackedApp &app, const QStringList &keywordIds, const QStringList &searchedKeys);

private:
    // Whether the waiting answers are asked for before `next` (none: no pair left).
    bool shouldFlushCards(const CardQueue &queue, const ScanPair *next) const;
    QCoro::Task<std::vector<ScanPair>> scanPairsOfApp(QString appId, ScanRequest request);
    // Stores one row; the failure's message, or none.
    QCoro::Task<std::optional<QString>> commitRow(SearchSnapshot snapshot);
    static void countCommit(TaskOutcome &outcome, const std::optional<QString> &failure);
    QCoro::Task<void> waitForTaskOrKeywords(QString appId, QString taskId, std::shared_ptr<CancelToken> token);

    AppsRepository &m_apps;
    KeywordsStore &m_keywords;
    SnapshotsStore &m_snapshots;
    TaskQueue &m_queue;
    PhraseSearch m_search;
    int m_runs = 0;
    int m_waitingRuns = 0;
};

} // namespace quorvel
