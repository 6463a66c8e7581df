/*
 * Sets up a whole scan environment for tests: a module copied into a temporary folder, a database
 * under a scoped home, and an engine whose sources are routed to that module. Tests add apps and
 * keywords, queue a task and call runTask, which drives the twin clock until the task's record
 * turns up among the ended ones. The store's requests and the recorded waits can then be examined.
 * The constructor order matters, since the engine's routing refers to the module manager and the
 * settings.
 */
#include "tests/app/keywords/scans/scan_world.h"

#include "app/core/settings/module_setting.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace quorvel::test {

ScanWorld::ScanWorld(const QDateTime &start, Module module, const QJsonObject &manifestPatch)
    : clock(start)
    , database(home.filePath(QStringLiteral("db.sqlite")))
    , apps(database)
    , keywords(database)
    , snapshots(database)
    , cards(database)
{
    const bool phrases = module == Module::phraseModule;
    const QString id = phrases ? QStringLiteral("phrase-module") : QStringLiteral("python-store");
    const QDir fixture(phrases ? fixturePath(QStringLiteral("scans/phrase-module")) : fixtureModule(id));
    // The module runs from a copy, so a manifest patch changes this world only and not the shared
    // fixture.
    for (const QString &name : fixture.entryList(QDir::Files))
        QFile::copy(fixture.filePath(name), moduleFolder.filePath(name));
    if (!manifestPatch.isEmpty()) {
        QFile manifest(moduleFolder.filePath(QStringLiteral("quorvel-module.json")));
        // QFile::copy carries the permissions over, so a copy of a read-only fixture would refuse
        // the write below without this bit.
        manifest.setPermissions(manifest.permissions() | QFileDevice::WriteOwner);
        manifest.open(QIODevice::ReadOnly);
        QJsonObject document = QJsonDocument::fromJson(manifest.readAll()).object();
        manifest.close();
        // Insert replaces a top-level value whole and merges nothing below it, so a patched
        // section must carry each of its keys that the module still needs.
        for (auto it = manifestPatch.begin(); it != manifestPatch.end(); ++it)
            document.insert(it.key(), it.value());
        manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
        manifest.write(QJsonDocument(document).toJson());
    }
    modules = std::make_unique<ModuleManager>(
        [](QString entry) -> QCoro::Task<std::optional<QString>> {
            // The lookup matches the end of the entry's name only; other entries get nullopt,
            // which stands for no stored secret.
            if (entry.endsWith(QStringLiteral("/apiKey")))
                co_return QString::fromLatin1(phraseModuleKey);
            co_return std::nullopt;
        },
        launch::searchFolders(qEnvironmentVariable("PATH")));
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    const QStringList secretKeys = phrases ? QStringList{QStringLiteral("apiKey")} : QStringList{};
    awaitTask(modules->applySettings({{id, moduleFolder.path(), secretKeys, std::nullopt}},
                                     ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}}));
    // Each data kind of the App Store is routed to the one module under test.
    for (DataKind kind : enumMembers<DataKind>())
        settings.sourceRoles = replaceStoreRoutes(settings.sourceRoles, EStore::appStore, kind, SourceRoute{id, "d"});
    settings.dayStartUtcHour = 0;
    // The routing asks for the settings through a lambda, so a test may change them after
    // construction and later lookups see the new values.
    engine = std::make_unique<ScanEngine>(apps, keywords, snapshots, cards, queue,
                                          moduleScanRouting(*modules, [this] { return settings; }));
    QObject::connect(&queue, &TaskQueue::taskEnded, [this](const TaskRecord &task) { ended << task; });
}

ScanWorld::~ScanWorld()
{
    // Draining comes first: work still queued may call the modules, and its taskEnded signal
    // appends to the list of ended tasks, which is destroyed before the queue is.
    awaitTask(queue.drainTaskQueue());
    awaitTask(modules->disposeModules());
}

TrackedApp ScanWorld::addApp(const QString &id, const QStringList &markets, const QStringList &phrases)
{
    TrackedApp app;
    app.id = id;
    app.name = QStringLiteral("App ") + id;
    app.markets = markets;
    app.since = QDateTime::fromSecsSinceEpoch(1);
    awaitTask(apps.addApp(app));
    std::vector<TrackedKeyword> rows;
    int n = 0;
    for (const QString &market : markets)
        for (const QString &phrase : phrases) {
            TrackedKeyword keyword;
            // The counter runs on across markets: app "a" with two markets and two phrases gets
            // a-0 to a-3. It starts at 0 on each call, so add an app id once per world to keep the
            // uids unique.
            keyword.uid = id + QLatin1Char('-') + QString::number(n++);
            keyword.appId = id;
            keyword.marketCode = market;
            keyword.phrase = phrase;
            keyword.since = QDateTime::fromSecsSinceEpoch(1);
            rows.push_back(keyword);
        }
    awaitTask(keywords.addKeywordRows(rows));
    return app;
}

bool ScanWorld::runUntil(const std::function<bool()> &done)
{
    return driveClockUntil(
        clock, *engine, done, [this](double seconds) { waits << seconds; },
        [this](double seconds) { paces << seconds; }, 60000, otherCallsInFlight);
}

std::optional<TaskRecord> ScanWorld::finished(const QString &taskId) const
{
    for (const TaskRecord &task : ended)
        if (task.id == taskId)
            return task;
    return std::nullopt;
}

TaskRecord ScanWorld::runTask(const TaskRecord &queued)
{
    // On a timeout the caller gets the queued record back unchanged, so its assertions fail on the
    // state instead of an empty optional being dereferenced.
    if (!runUntil([&] { return finished(queued.id).has_value(); }))
        return queued;
    return *finished(queued.id);
}

QStringList ScanWorld::storePaths() const
{
    QStringList paths;
    for (const auto &request : store.requests())
        paths << request.path;
    return paths;
}

} // namespace quorvel::test
