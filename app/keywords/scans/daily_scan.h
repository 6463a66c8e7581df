#pragma once

#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/service_ports.h"
#include "app/core/tasks/daily_scan_record.h"
#include "app/keywords/scans/daily_chart_reads.h"
#include "app/keywords/scans/scan_engine.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace quorvel {

// True when the daily scan is on and the local hour of `moment` is at least its hour.
bool isDailyScanHourReached(const AppSettings &settings, const QDateTime &moment);

// The daily scan: a tick 40 s after start and every 600 s after that queues a scan of
// each eligible app not yet started today, and each such scan's end is folded into the
// day's record ("dailyScan").
class DailyScan : public QObject, public DailyScanCheck, public DailyScanCompletion, public ScanEngineHandle
{
    Q_OBJECT

public:
    static constexpr qint64 firstTickMicros = 40'000'000;
    static constexpr qint64 tickMicros = 600'000'000;

    // Without `charts` no source serves charts and the tick reads none.
    DailyScan(ScanEngine &engine, AppsRepository &apps, KeywordsStore &keywords, PreferencesAccess &preferences,
              std::shared_ptr<DailyChartReads> charts = nullptr, QObject *parent = nullptr);
    ~DailyScan() override;

    QCoro::Task<bool> isDailyScanNeeded() override;
    QCoro::Task<bool> isDailyScanComplete() override;
    QCoro::Task<void> stopScanning() override;

    QCoro::Task<void> startDueDailyScans();
    void onDailyTaskEnded(const TaskRecord &task);
    // The app's charts still need reading today.
    QCoro::Task<bool> chartReadDue(TrackedApp app);
    // A tick is still reading the apps and queuing their scans.
    bool isTicking() const { return m_ticking > 0; }

signals:
    void dailyScanRecorded(const quorvel::DailyScanRecord &record);

private:
    // Not an idea, and its store has a results source.
    bool isEligible(const TrackedApp &app) const;
    void scheduleTick(qint64 afterMicros);
    void cancelTimers();

    ScanEngine &m_engine;
    AppsRepository &m_apps;
    KeywordsStore &m_keywords;
    PreferencesAccess &m_preferences;
    std::shared_ptr<DailyChartReads> m_charts;
    QSet<QString> m_startedKeys;
    QHash<QString, QString> m_pendingTasks; // task id -> started key
    std::optional<qint64> m_firstTick;
    std::optional<qint64> m_periodicTick;
    QMetaObject::Connection m_ended;
    bool m_stopped = false;
    int m_ticking = 0;
};

} // namespace quorvel
