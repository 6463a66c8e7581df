/*
 * Queues scans of the eligible apps on a timer and folds the end of each into the stored record of
 * its day. A tick puts an app and day key into m_startedKeys and files the task id with that key
 * in m_pendingTasks. When the queue reports the task ended, the id is dropped, and the key too if
 * the work is unfinished, so that a later tick can start the app again. isDailyScanNeeded looks at
 * the searches really made today, while isDailyScanComplete looks at those two collections.
 */
#include "app/keywords/scans/daily_scan.h"

#include "app/core/util/clock.h"
#include "app/sources/calls/wait_clock.h"

namespace quorvel {

bool isDailyScanHourReached(const AppSettings &settings, const QDateTime &moment)
{
    // With the hour set to 9, 8:59 local time gives false, and 9:00 until midnight gives true.
    return settings.autoScan && moment.toLocalTime().time().hour() >= settings.autoScanHour;
}

DailyScan::DailyScan(ScanEngine &engine, AppsRepository &apps, KeywordsStore &keywords, PreferencesAccess &preferences,
                     std::shared_ptr<DailyChartReads> charts, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_apps(apps)
    , m_keywords(keywords)
    , m_preferences(preferences)
    , m_charts(std::move(charts))
{
    m_ended = connect(&engine.queue(), &TaskQueue::taskEnded, this,
                      [this](const TaskRecord &task) { onDailyTaskEnded(task); });
    WaitClock &clock = waitClock();
    // The id is cleared first because this wait has already fired, and cancelTimers must not
    // cancel it again.
    m_firstTick = clock.schedule(clock.nowMicros() + firstTickMicros, [this] {
        m_firstTick.reset();
        startDueDailyScans();
    });
    scheduleTick(tickMicros);
}

DailyScan::~DailyScan()
{
    cancelTimers();
}

void DailyScan::scheduleTick(qint64 afterMicros)
{
    WaitClock &clock = waitClock();
    // The next wait is set before the work starts, and the work is not awaited, so a slow tick
    // does not delay the one after it.
    m_periodicTick = clock.schedule(clock.nowMicros() + afterMicros, [this] {
        scheduleTick(tickMicros);
        startDueDailyScans();
    });
}

void DailyScan::cancelTimers()
{
    if (m_firstTick)
        waitClock().cancel(*m_firstTick);
    if (m_periodicTick)
        waitClock().cancel(*m_periodicTick);
    m_firstTick.reset();
    m_periodicTick.reset();
}

QCoro::Task<void> DailyScan::stopScanning()
{
    // Cancelling timers cannot reach a tick that is suspended while loading the apps; that tick
    // sees this flag when it resumes and queues nothing more.
    m_stopped = true;
    cancelTimers();
    disconnect(m_ended);
    co_return;
}

bool DailyScan::isEligible(const TrackedApp &app) const
{
    return app.kind != EAppKind::idea && m_engine.search().routing().storeResultsSourceId(app.store).has_value();
}

QCoro::Task<bool> DailyScan::isDailyScanNeeded()
{
    if (!isDailyScanHourReached(m_engine.search().routing().settings(), appClock().now()))
        co_return false;
    const QSet<QString> searched = co_await m_engine.searchedTodayKeys(std::nullopt);
    const std::vector<TrackedApp> apps = co_await m_apps.loadAllApps();
    for (const TrackedApp &app : apps) {
        if (!isEligible(app))
            continue;
        const std::vector<TrackedKeyword> keywords = co_await m_keywords.loadAppKeywords(app.id);
        // One pair not searched today is enough, so the answer comes without reading the remaining
        // apps.
        for (const ScanPair &pair : scanPairsOfKeywords(app, keywords, std::nullopt, std::nullopt))
            if (!searched.contains(pair.key()))
                co_return true;
        if (co_await chartReadDue(app))
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> DailyScan::chartReadDue(TrackedApp app)
{
    if (!m_charts || !m_charts->servesCharts(app))
        co_return false;
    // Without categories a read learns them, given the app's id in its store.
    if (app.categories.isEmpty())
        co_return app.storeId.has_value();
    const QStringList due = co_await m_charts->chartReadsDue(app, m_engine.todayKey());
    co_return !due.isEmpty();
}

QCoro::Task<void> DailyScan::startDueDailyScans()
{
    if (m_stopped || !isDailyScanHourReached(m_engine.search().routing().settings(), appClock().now()))
        co_return;
    const QString today = m_engine.todayKey();
    // A count rather than a flag, since a second tick can begin while the first still waits for
    // the apps. The catch below swallows failures, so the count is lowered after them too.
    ++m_ticking;
    const ScanEngine::WorkingMark working(m_engine);
    try {
        const std::vector<TrackedApp> apps = co_await m_apps.loadAllApps();
        for (const TrackedApp &app : apps) {
            if (m_stopped || !isEligible(app))
                continue;
            // The day is part of the key, so an app started yesterday is due again today without
            // clearing the set.
            const QString key = app.id + QLatin1Char('|') + today;
            if (m_startedKeys.contains(key))
                continue;
            m_startedKeys.insert(key);
            if (m_charts && m_charts->servesCharts(app))
                m_charts->queueChartRead(app, today);
            const TaskRecord task = m_engine.scanApp(app, std::nullopt, true);
            m_pendingTasks.insert(task.id, key);
        }
    } catch (...) {
        // The next tick tries again from the app that failed.
    }
    --m_ticking;
}

void DailyScan::onDailyTaskEnded(const TaskRecord &task)
{
    // The queue reports every ended task; those not filed by a tick are ignored here.
    const auto pending = m_pendingTasks.constFind(task.id);
    if (pending == m_pendingTasks.constEnd())
        return;
    // Copied before the erase, which invalidates the iterator.
    const QString key = *pending;
    m_pendingTasks.erase(pending);
    // The same rule lists the app as unfinished in the day's record below.
    if (isDailyTaskUnfinished(task))
        m_startedKeys.remove(key);

    // The day comes from the key and not the clock, so a scan queued before midnight and ended
    // after it counts for the day it was started. Taking the last section keeps this right even if
    // an app id contains the separator.
    const QString day = key.section(QLatin1Char('|'), -1);
    std::optional<DailyScanRecord> stored;
    try {
        stored = readDailyScanRecord(m_preferences);
    } catch (...) {
        stored.reset(); // unreadable: a fresh record of the day
    }
    const DailyScanRecord record = recordAfterDailyTask(stored, day, task, appClock().now());
    try {
        saveDailyScanRecord(m_preferences, record);
    } catch (...) {
        return; // the stored record stays; the next ended task writes again
    }
    // Reached only after the save succeeded, so listeners are not told of a record that was not
    // stored.
    emit dailyScanRecorded(record);
}

QCoro::Task<bool> DailyScan::isDailyScanComplete()
{
    // Before the hour, or with the daily scan off, nothing is owed yet, so this counts as
    // complete.
    if (!isDailyScanHourReached(m_engine.search().routing().settings(), appClock().now()))
        co_return true;
    // Tasks of an earlier day count here too, as the map is not filtered by day.
    if (!m_pendingTasks.isEmpty())
        co_return false;
    const QString today = m_engine.todayKey();
    const std::vector<TrackedApp> apps = co_await m_apps.loadAllApps();
    for (const TrackedApp &app : apps)
        if (isEligible(app) && !m_startedKeys.contains(app.id + QLatin1Char('|') + today))
            co_return false;
    co_return true;
}

} // namespace quorvel
