/*
 * Builds a complete app environment for tests: a fake store, a home folder with settings and a
 * store module, and the real service container on top. The constructor prepares the clock and the
 * files before it registers the services, and the destructor undoes this in reverse. The accessors
 * resolve services from that container, so they need a constructor that ran to its end.
 */
#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/keywords/apps/apps_world.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

// The python store module copied into the home, paced at a millisecond so the calls
// run on the real clock.
QString pacedStoreModule(const QString &home)
{
    const QDir fixture(fixtureModule(QStringLiteral("python-store")));
    const QString folder = QDir(home).filePath(QStringLiteral("python-store"));
    QDir().mkpath(folder);
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        QFile::copy(fixture.filePath(QString::fromLatin1(name)), QDir(folder).filePath(QString::fromLatin1(name)));
    QFile manifest(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
    manifest.open(QIODevice::ReadOnly);
    // A plain text replacement: it only takes effect while the manifest spells the entry with
    // exactly this spacing.
    const QByteArray text = manifest.readAll().replace("\"every\": 1", "\"every\": 0.001");
    manifest.close();
    // Reopened with Truncate so the new text replaces the old instead of following it.
    manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    manifest.write(text);
    return folder;
}

} // namespace

AppsWorld::AppsWorld(QStringList starterMarkets)
{
    if (!store.isRunning()) {
        ADD_FAILURE() << "the fake store did not start";
        // Leaves the container unset, which the destructor allows for.
        return;
    }
    setDesktopShell(nullptr);
    m_previousClock = setAppClock(clock);
    const QString folder = pacedStoreModule(home.path());
    AppSettings settings;
    settings = settingsWithModule(settings, {QStringLiteral("python-store"), folder, {}, std::nullopt},
                                  readModuleFolder(folder), QDateTime::currentDateTimeUtc());
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    // Points the module at the fake store's own address, so its requests can be answered and
    // recorded there.
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}};
    settings.starterMarkets = std::move(starterMarkets);
    QFile file(home.filePath(QStringLiteral("settings.json")));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    // Closing writes out what QFile still buffers, so the settings are complete on disk before the
    // services are registered.
    file.close();

    ServiceSeeds seeds;
    seeds.makeCredentialStore = [] { return test::emptyCredentialStore(); };
    addSourceSeeds(seeds);
    addTrackedAppRows(seeds);
    container = awaitTask(registerServices(seeds));
    // Can only be connected once the container exists, since listings() resolves from it; the
    // count starts here.
    QObject::connect(&listings(), &ListingsStore::listingSaved, [this] { ++listingSaves; });
}

AppsWorld::~AppsWorld()
{
    // Disposal comes before the old clock returns, so services shut down under the clock they ran
    // with. A test may already have disposed the container itself.
    if (container && !container->isDisposed())
        awaitTask(container->disposeAll());
    if (m_previousClock)
        setAppClock(m_previousClock);
}

QString AppsWorld::databasePath() const
{
    return container->resolve<LocalDatabase>().filePath();
}

AppsRepository &AppsWorld::apps() const
{
    return container->resolve<AppsRepository>();
}

ListingsStore &AppsWorld::listings() const
{
    return container->resolve<ListingsStore>();
}

QStringList AppsWorld::requestsTo(const QString &pathStart) const
{
    QStringList paths;
    // Keeps the order of the recorded requests, so tests can compare sequences; the paths include
    // the query.
    for (const auto &request : store.requests())
        if (request.path.startsWith(pathStart))
            paths << request.path;
    return paths;
}

nlohmann::json AppsWorld::rows(const QString &sql) const
{
    return pythonRows(databasePath(), sql);
}

bool AppsWorld::waitForListingSaves(int count) const
{
    // The count runs from construction, not from this call: after waiting for 2, waiting for two
    // more means passing 4.
    return spinUntil([&] { return listingSaves >= count; });
}

AppCard searchCard(const QString &id, const QString &name)
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.iconUrl = QStringLiteral("https://icons.test/%1.png").arg(id);
    card.ratings = 10;
    card.genre = QStringLiteral("Found genre");
    return card;
}

} // namespace quorvel::test
