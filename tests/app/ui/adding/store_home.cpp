/*
 * Writes a home whose settings send store lookups to a copied Python module, and point that module
 * at a fake store. The constructor patches the module's files first, then writes settings.json,
 * then registers the services, so the services start over finished files. What the module asked
 * for comes back through the fake store's record of requests, which requestLines turns into text a
 * test can compare. Settings changes go through the registered services, so they need a home built
 * with them.
 */
#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/ui/adding/store_home.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/ui/adding/add_app_rows.h"
#include "app/ui/shell/shell_service_rows.h"

#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUrlQuery>

namespace quorvel::test {

namespace {

// The Python store module copied into the home, reading all three stores, paced at a
// millisecond and given `answerSeconds` to answer.
QString storeModuleOfAllStores(const QString &home, int answerSeconds)
{
    const QDir fixture(fixtureModule("python-store"));
    const QString folder = QDir(home).filePath("python-store");
    // QFile::copy does not create folders, so the target must exist before the loop.
    QDir().mkpath(folder);
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        QFile::copy(fixture.filePath(name), QDir(folder).filePath(name));
    QFile manifest(QDir(folder).filePath("quorvel-module.json"));
    manifest.open(QIODevice::ReadOnly);
    QByteArray text = manifest.readAll();
    manifest.close();
    // QByteArray::replace leaves the text as it is when a pattern is absent, so these patterns
    // must match the fixture's manifest to the blank. With answerSeconds 30, the answerLimit of 10
    // becomes 30.
    text.replace("\"every\": 1", "\"every\": 0.001")
        .replace("[\"appStore\", \"googlePlay\"]", "[\"appStore\", \"googlePlay\", \"ruStore\"]")
        .replace("\"answerLimit\": 10", "\"answerLimit\": " + QByteArray::number(answerSeconds));
    manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    manifest.write(text);
    manifest.close();
    // The module's own wait for the store's answer is never the shorter one.
    if (answerSeconds > 20) {
        QFile module(QDir(folder).filePath("store_module.py"));
        module.open(QIODevice::ReadOnly);
        QByteArray code = module.readAll();
        module.close();
        // With answerSeconds 60 the script waits 60 seconds too. At 20 or below its own 20 seconds
        // already cover the limit, so the script stays as copied.
        code.replace("timeout=20", "timeout=" + QByteArray::number(answerSeconds));
        module.open(QIODevice::WriteOnly | QIODevice::Truncate);
        module.write(code);
    }
    return folder;
}

} // namespace

// CatalogHome starts from these seeds and adds its own rows, so a row added here reaches both
// kinds of home.
ServiceSeeds storeHomeSeeds()
{
    ServiceSeeds seeds;
    seeds.makeCredentialStore = [] { return test::emptyCredentialStore(); };
    addSourceSeeds(seeds);
    addTrackedAppRows(seeds);
    addShellRows(seeds);
    addAddAppRows(seeds);
    return seeds;
}

// Without services m_container stays null, which isReady() accepts because m_withServices is
// false. container() and changeSettings() dereference the pointer, so they must not be called on
// such a home.
StoreHome::StoreHome(int answerSeconds, bool withServices) : m_withServices(withServices)
{
    // With no fake store running, nothing is written or registered and the container stays null.
    if (!m_store.isRunning())
        return;
    setDesktopShell(nullptr);
    const QString folder = storeModuleOfAllStores(m_home.path(), answerSeconds);
    // The folder is read after patching, so the settings are built from the manifest that already
    // names three stores.
    AppSettings settings = settingsWithModule(AppSettings{}, {"python-store", folder, {}, std::nullopt},
                                              readModuleFolder(folder), QDateTime::currentDateTimeUtc());
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    // The address is filed under the key that moduleSettingKey derives from a setting holding just
    // its name. The assignment replaces the whole map.
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), m_store.address()}};
    QFile file(m_home.filePath("settings.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    file.close();
    // The apps are set before the services start, so a request made during start-up already meets
    // them.
    m_store.setAnswers(QJsonObject{{"apps", storeAppsOfEachStore()}});

    if (withServices)
        m_container = awaitTask(registerServices(storeHomeSeeds()));
}

StoreHome::~StoreHome()
{
    // Members are destroyed after this body, so the fake store and the home still exist while the
    // services stop. A container the test has already disposed of is left alone.
    if (m_container && !m_container->isDisposed())
        awaitTask(m_container->disposeAll());
}

QStringList StoreHome::requestLines() const
{
    QStringList lines;
    for (const FakeStore::Request &request : m_store.requests()) {
        // The module encodes blanks as "+", which QUrlQuery keeps as it is.
        const QUrl url(QString(request.path).replace(QLatin1Char('+'), QLatin1String("%20")));
        const QUrlQuery query(url);
        // The path loses its leading slash: /search?term=dice+roller&country=us becomes "search
        // term=dice roller country=us". A real plus arrives as %2B, which the replacement above
        // does not touch.
        QString line = url.path().mid(1);
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            line += QLatin1Char(' ') + key + QLatin1Char('=') + value;
        lines.append(line);
    }
    return lines;
}

void StoreHome::changeSettings(const std::function<void(AppSettings &)> &change)
{
    auto &settings = m_container->resolve<SettingsStore>();
    auto &controller = m_container->resolve<SettingsController>();
    // The change works on a copy, so the store's current settings stay untouched until
    // saveSettings gets the result.
    AppSettings next = settings.current();
    change(next);
    awaitTask(settings.saveSettings(next));
    // The controller follows the store's announcement, which is queued.
    spinUntil([&] { return controller.settings().value().sourceRoles == next.sourceRoles; });
}

QJsonObject storeAppsOfEachStore()
{
    auto app = [](const char *name, const char *developer, const char *category, int ratings) {
        return QJsonObject{{"name", name},       {"developer", developer}, {"category", category},
                           {"ratings", ratings}, {"stars", 4.5},           {"subtitle", "From the test store"}};
    };
    return QJsonObject{
        {"12345", app("Dice Roller", "Table Top", "games", 5400)},
        {"com.a.b", app("Pocket Planner", "Plan Co", "productivity", 880)},
        {"ru.a.b", app("Ruble Notes", "Kopek Lab", "finance", 120)},
    };
}

} // namespace quorvel::test
