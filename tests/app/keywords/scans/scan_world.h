#pragma once

#include "app/core/util/clock.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/calls/wait_clock.h"
#include "tests/tools/scan_run/scan_clock.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace quorvel::test {

// A database, the python store module reading the fake store on loopback, the queue and
// the engine, on the twin clock.
class ScanWorld
{
public:
    // The python store module, or the phrase module (whose key is `phraseModuleKey`).
    enum class Module { pythonStore, phraseModule };
    static constexpr const char *phraseModuleKey = "sekret-value-42";

    // `manifestPatch` replaces top-level sections of the module's manifest.
    explicit ScanWorld(const QDateTime &start = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC),
                       Module module = Module::pythonStore, const QJsonObject &manifestPatch = {});
    ~ScanWorld();

    TrackedApp addApp(const QString &id, const QStringList &markets, const QStringList &phrases);
    // Runs the event loop until `done`, moving the clock to the earliest wait whenever no
    // source call is under way (and during one, to a pacer's slot up to 6 s away).
    // False when `done` did not come within a minute of real time.
    bool runUntil(const std::function<bool()> &done);
    std::optional<TaskRecord> finished(const QString &taskId) const;
    // Runs the task to its end and gives its final record.
    TaskRecord runTask(const TaskRecord &queued);

    // The waits the clock was moved through while no call was under way, in seconds.
    QList<double> waits;
    // The waits for a pacer's slot.
    QList<double> paces;

    QStringList storePaths() const;

    ScopedHome home;
    TwinClock clock;
    FakeStore store;
    QTemporaryDir moduleFolder;
    AppSettings settings;
    LocalDatabase database;
    AppsRepository apps;
    KeywordsStore keywords;
    SnapshotsStore snapshots;
    AppCardsRepository cards;
    TaskQueue queue;
    std::unique_ptr<ModuleManager> modules;
    std::unique_ptr<ScanEngine> engine;
    QList<TaskRecord> ended;
    // Source calls under way outside the engine (chart reads).
    std::function<int()> otherCallsInFlight;
};

} // namespace quorvel::test
