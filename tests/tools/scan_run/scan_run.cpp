// scan_run --seed FILE --store URL --module DIR --at ISO-MOMENT [--app ID] [--restart] [--daily]
//
// Opens the database under QUORVEL_HOME, adds the apps and keywords of the seed file
// ({"apps": [{"id", "name", "storeId", "store", "markets", "keywords": [{"uid",
// "market", "phrase", "brand"}]}]}; "store" an EStore name, App Store when left out),
// routes the App Store and Google Play markets to the command module in DIR reading the
// store at URL, and runs one scan of the app on a manual clock starting at the moment.
// Keywords already stored stay as they are, so a seed that gains a keyword adds it on
// the day of that run. Prints "wait S" for each wait the clock is moved through,
// "stored PHRASE|MARKET DAY" as each row commits, and last the task's final record as
// one JSON line. Exit 0 when the task ended done, else 1. With --daily the daily scan
// is on from hour 0 and its ticks queue the scan; the record is that of the app's first
// daily scan to end.

#include "app/core/settings/module_setting.h"
#include "app/core/prefs/preference_store.h"
#include "app/keywords/scans/daily_scan.h"
#include "platform/desktop/support_folder.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/tools/scan_run/scan_clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <variant>

using namespace quorvel;

namespace {

void printLine(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonObject recordJson(const TaskRecord &task)
{
    return QJsonObject{{"id", task.id},
                       {"appId", task.appId},
                       {"state", enumName(task.state)},
                       {"done", task.done},
                       {"total", task.total},
                       {"count", task.count},
                       {"issues", task.issues},
                       {"issue", optionalText(task.issue)},
                       {"error", optionalText(task.error)},
                       {"refused", task.refused}};
}

template <typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

int fail(const QString &message)
{
    std::fputs((QStringLiteral("scan_run: ") + message + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return 1;
}

struct SeedApp
{
    TrackedApp app;
    std::vector<TrackedKeyword> keywords;
};

// The seed's apps and keywords, or the first fault of the seed; read whole before
// anything is written, so a bad seed leaves the database as it was.
std::variant<std::vector<SeedApp>, QString> readSeed(const QJsonArray &seedApps, const QDateTime &since)
{
    std::vector<SeedApp> read;
    for (const QJsonValue &value : seedApps) {
        const QJsonObject seed = value.toObject();
        SeedApp entry;
        TrackedApp &app = entry.app;
        app.id = seed.value("id").toString();
        if (app.id.isEmpty())
            return QStringLiteral("an app of the seed has no id");
        app.name = seed.value("name").toString(app.id);
        if (seed.contains("storeId"))
            app.storeId = seed.value("storeId").toString();
        if (seed.contains("store")) {
            const std::optional<EStore> store = tryEnumFromName<EStore>(seed.value("store").toString());
            if (!store)
                return QStringLiteral("unknown store \u201c%1\u201d in the seed").arg(seed.value("store").toString());
            app.store = *store;
        }
        for (const QJsonValue &market : seed.value("markets").toArray())
            app.markets << market.toString();
        app.since = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
        for (const QJsonValue &value : seed.value("keywords").toArray()) {
            const QJsonObject k = value.toObject();
            TrackedKeyword keyword;
            keyword.uid = k.value("uid").toString();
            keyword.appId = app.id;
            keyword.marketCode = k.value("market").toString();
            keyword.phrase = k.value("phrase").toString();
            if (keyword.uid.isEmpty() || keyword.marketCode.isEmpty() || keyword.phrase.isEmpty())
                return QStringLiteral("a keyword of \u201c%1\u201d lacks its uid, market or phrase").arg(app.id);
            keyword.brand = k.value("brand").toBool();
            keyword.since = since;
            entry.keywords.push_back(keyword);
        }
        read.push_back(std::move(entry));
    }
    return read;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"seed", "apps and keywords", "file"},
                       {"store", "store address", "url"},
                       {"module", "module folder", "dir"},
                       {"at", "clock start (ISO 8601)", "moment"},
                       {"app", "the app to scan", "id"},
                       {"restart", "search everything again"},
                       {"daily", "let the daily scan's ticks queue the scan"}});
    parser.process(application);
    const QDateTime start = QDateTime::fromString(parser.value("at"), Qt::ISODate);
    if (!start.isValid())
        return fail(QStringLiteral("--at needs an ISO 8601 moment"));
    QFile seedFile(parser.value("seed"));
    if (!seedFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the seed file"));
    const QJsonArray seedApps = QJsonDocument::fromJson(seedFile.readAll()).object().value("apps").toArray();
    if (seedApps.isEmpty())
        return fail(QStringLiteral("the seed file names no app"));
    const auto seeded = readSeed(seedApps, start.toUTC());
    if (const QString *fault = std::get_if<QString>(&seeded))
        return fail(*fault);
    const std::vector<SeedApp> &seedEntries = std::get<std::vector<SeedApp>>(seeded);
    std::optional<TrackedApp> chosen;
    for (const SeedApp &entry : seedEntries)
        if (!chosen && (!parser.isSet("app") || parser.value("app") == entry.app.id))
            chosen = entry.app;
    if (!chosen)
        return fail(QStringLiteral("no such app in the seed file"));

    test::TwinClock clock(start.toUTC());
    LocalDatabase database(LocalDatabase::defaultFilePath());
    AppsRepository apps(database);
    KeywordsStore keywords(database);
    SnapshotsStore snapshots(database);
    AppCardsRepository cards(database);
    TaskQueue queue;
    ModuleManager modules([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                          launch::searchFolders(qEnvironmentVariable("PATH")));
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    wait(modules.applySettings({{"python-store", parser.value("module"), {}, std::nullopt}},
                               ModuleSettingsMap{{moduleSettingKey(storeUrl), parser.value("store")}}));
    AppSettings settings;
    settings.dayStartUtcHour = 0;
    settings.autoScan = true;
    settings.autoScanHour = 0;
    for (EStore store : {EStore::appStore, EStore::googlePlay})
        for (DataKind kind : enumMembers<DataKind>())
            settings.sourceRoles =
                replaceStoreRoutes(settings.sourceRoles, store, kind, SourceRoute{"python-store", "d"});
    ScanEngine engine(apps, keywords, snapshots, cards, queue, moduleScanRouting(modules, [&] { return settings; }));

    for (const SeedApp &entry : seedEntries) {
        wait(apps.addApp(entry.app));
        wait(keywords.addKeywordRows(entry.keywords));
    }

    QObject::connect(&snapshots, &SnapshotsStore::snapshotStored, [](const DBSnapshotItem &row) {
        printLine(QStringLiteral("stored ") + row.phrase + QLatin1Char('|') + row.marketCode + QLatin1Char(' ') +
                  row.day);
    });
    std::optional<TaskRecord> ended;
    std::optional<QString> queuedId;
    std::unique_ptr<PreferencesAccess> preferences;
    std::unique_ptr<DailyScan> daily;
    if (parser.isSet("daily")) {
        preferences = std::make_unique<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(desktop::supportFilePath(QString::fromLatin1(PreferenceStore::fileName)))));
        daily = std::make_unique<DailyScan>(engine, apps, keywords, *preferences);
    } else {
        queuedId = engine.scanApp(*chosen, std::nullopt, false, parser.isSet("restart")).id;
    }
    QObject::connect(&queue, &TaskQueue::taskEnded, [&](const TaskRecord &task) {
        const bool ours = queuedId ? task.id == *queuedId : task.automatic && task.appId == chosen->id;
        if (ours && !ended)
            ended = task;
    });
    const bool finished = test::driveClockUntil(
        clock, engine, [&] { return ended.has_value(); },
        [](double seconds) { printLine(QStringLiteral("wait ") + QString::number(seconds, 'f', 3)); }, {},
        24LL * 3600 * 1000);
    if (daily)
        wait(daily->stopScanning());
    wait(modules.disposeModules());
    if (!finished)
        return fail(QStringLiteral("the scan did not end"));
    printLine(QString::fromUtf8(QJsonDocument(recordJson(*ended)).toJson(QJsonDocument::Compact)));
    return ended->state == ETaskState::done ? 0 : 1;
}
