/*
 * Builds the service container the workspace tests run on, with its own wait clock, and fills it
 * with apps, keywords and readings. A test adds an app, tracks phrases and then opens a
 * controller, which comes back once its loads have ended. The writing helpers wait for their write
 * and let its announcements through before they return. WorkspaceLog works apart from this: while
 * it lives, it takes over Qt's message handler and keeps the workspace's lines.
 */
#include "tests/app/keywords/workspace/workspace_world.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/source_service_rows.h"

#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

// A Qt message handler is a plain function with no object behind it, so the lines live here, and
// the mutex guards them because messages can come from any thread.
QMutex logMutex;
QStringList logged;

void keepWorkspaceLines(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Other messages are dropped, not passed on to the previous handler.
    if (!message.startsWith(QLatin1String("Workspace: ")))
        return;
    QMutexLocker lock(&logMutex);
    logged << message;
}

} // namespace

WorkspaceLog::WorkspaceLog()
{
    QMutexLocker lock(&logMutex);
    // Lines of an earlier log are dropped before the handler goes in, so counts start at zero.
    logged.clear();
    m_previous = qInstallMessageHandler(keepWorkspaceLines);
}

WorkspaceLog::~WorkspaceLog()
{
    qInstallMessageHandler(m_previous);
}

int WorkspaceLog::count(const QString &part) const
{
    QMutexLocker lock(&logMutex);
    // Counts lines, not matches: a line that holds the part twice adds one.
    return int(std::count_if(logged.begin(), logged.end(), [&](const QString &line) { return line.contains(part); }));
}

QStringList WorkspaceLog::lines() const
{
    QMutexLocker lock(&logMutex);
    return logged;
}

WorkspaceWorld::WorkspaceWorld(const QString &databaseToCopy)
{
    // Done before the services are registered, so that they find the copy at the default path.
    // QFile::copy() does not overwrite, so a file already there fails the expectation.
    if (!databaseToCopy.isEmpty()) {
        const QString target = LocalDatabase::defaultFilePath();
        QDir().mkpath(QFileInfo(target).path());
        EXPECT_TRUE(QFile::copy(databaseToCopy, target)) << databaseToCopy.toStdString();
    }
    // Replaced before registration, so services never see the former clock; it is kept for the
    // destructor.
    previousClock = setWaitClock(clock);
    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordHistoryRows(seeds);
    addKeywordServiceRows(seeds);
    addScanRows(seeds);
    addWorkspaceRows(seeds);
    // The screen-context holder is the shell's row; the chat's side of it is all a test needs.
    addScreenContextRow(seeds);
    container = awaitTask(registerServices(seeds));
}

WorkspaceWorld::~WorkspaceWorld()
{
    // The services are disposed of while the test's clock is still in place, and only then does
    // the former one return.
    awaitTask(container->disposeAll());
    setWaitClock(previousClock);
}

TrackedApp WorkspaceWorld::addApp(const QString &id, QStringList markets, EAppKind kind, EStore store)
{
    TrackedApp app;
    app.id = id;
    // An idea gets no store id; any other app gets one from its id, so app becomes store.app.
    app.storeId = kind == EAppKind::idea ? std::nullopt : std::optional<QString>(QStringLiteral("store.") + id);
    app.store = store;
    app.kind = kind;
    app.name = QStringLiteral("App ") + id;
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    awaitTask(container->resolve<AppsRepository>().addApp(app));
    deliverAnnouncements();
    return app;
}

void WorkspaceWorld::track(const QString &appId, const QString &market, const QStringList &phrases)
{
    std::vector<TrackedKeyword> keywords;
    for (const QString &phrase : phrases) {
        TrackedKeyword keyword;
        // For example app:chess:us, the form in which tests select, pick and mute rows.
        keyword.uid = appId + QLatin1Char(':') + phrase + QLatin1Char(':') + market;
        keyword.appId = appId;
        keyword.marketCode = market;
        keyword.phrase = phrase;
        keyword.since = QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC);
        keywords.push_back(std::move(keyword));
    }
    awaitTask(container->resolve<KeywordsStore>().addKeywordRows(std::move(keywords)));
    deliverAnnouncements();
}

void WorkspaceWorld::storeReading(const QString &phrase, const QString &market)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = market;
    snapshot.source = QStringLiteral("apple");
    snapshot.day = QStringLiteral("2026-12-30");
    // x is first and y second for any phrase stored this way; the standings test counts on it.
    snapshot.ranking = {QStringLiteral("x"), QStringLiteral("y")};
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    auto &snapshots = container->resolve<SnapshotsStore>();
    // Listens before the write starts, so the signal cannot be missed; it may arrive after the
    // task has ended, hence the wait below.
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
}

std::shared_ptr<WorkspaceController> WorkspaceWorld::open(const TrackedApp &app)
{
    TrackedApp opened = app;
    auto controller = container->makeWith<WorkspaceController>(opened);
    // Waits for the keywords and the history, for up to 60 seconds. A timeout marks the test as
    // failed but still returns the controller, so the caller runs on.
    EXPECT_TRUE(spinUntil(
        [&] {
            return !controller->keywordsLoading.value() && !controller->keywordsLoadRunning() &&
                !controller->historyLoadRunning();
        },
        std::chrono::seconds(60)));
    return controller;
}

QString WorkspaceWorld::databaseFile() const
{
    return container->resolve<LocalDatabase>().filePath();
}

void WorkspaceWorld::deliverAnnouncements()
{
    // Hands out the events already queued, so listeners have heard of a write before the helper
    // returns; it does not wait for later ones.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace quorvel::test
