/*
 * Answers two calls that only read: one gives the tracked apps with their folders, active tasks
 * and daily scan, the other the settings. Both build ordered JSON, so keys come out in the order
 * in which the code first adds them. Small helpers turn texts and optional values into JSON, where
 * a missing value becomes null under its key or, in a few places, leaves the key out. The app list
 * starts its database reads first and takes its copy of the settings after they have finished.
 */
#include "app/ai/actions/handlers/app_list_actions.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/tasks/daily_scan_record.h"
#include "app/core/tasks/task_json.h"
#include "app/core/tasks/task_queue.h"

#include <QHash>

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

Json text(const QString &value)
{
    return value.toStdString();
}

// An empty optional gives null rather than a zero, so an hour of 0 can be told from an hour that
// is not set.
template <typename T>
Json optionalNumber(const std::optional<T> &value)
{
    return value ? Json(*value) : Json();
}

// A role that is not set gives null; one that is set has all three keys, even when a text is
// empty.
Json roleJson(const std::optional<AiRoleChoice> &role)
{
    if (!role)
        return Json();
    Json json = Json::object();
    json["connection"] = text(role->connectionId);
    json["model"] = text(role->model);
    json["effort"] = text(enumName(role->effort));
    return json;
}

// Without a record the key for the last scan is left out, not set to null.
Json dailyScanJson(const AppSettings &settings, const std::optional<DailyScanRecord> &last)
{
    Json json = Json::object();
    json["on"] = settings.autoScan;
    json["hour"] = settings.autoScanHour;
    if (last)
        json["last"] = dailyScanToJson(*last);
    return json;
}

} // namespace

std::vector<TrackedApp> listStoreApps(std::vector<TrackedApp> apps)
{
    // Kinds compare by the numeric value of their enumerators, so reordering EAppKind would
    // reorder this list. Apps equal in kind and order keep their incoming order, as the sort is
    // stable: orders 2, 1, 1 within one kind come out as the second, third and first app.
    std::stable_sort(apps.begin(), apps.end(), [](const TrackedApp &a, const TrackedApp &b) {
        if (a.kind != b.kind)
            return int(a.kind) < int(b.kind);
        return a.order < b.order;
    });
    return apps;
}

QCoro::Task<ActionAnswer> appsListAction(const ActionRegistry &registry, ToolArgs, ActionCallContext)
{
    const auto services = registry.servicesHandle();
    // Both reads are asked for at once: the database runs them back to back.
    auto loadingApps = registry.trackedApps();
    auto loadingFolders = services->resolve<FoldersRepository>().loadFolders();
    const std::vector<TrackedApp> apps = listStoreApps(co_await loadingApps);
    const std::vector<FolderRecord> folders = co_await loadingFolders;
    QHash<QString, QString> folderNames;
    for (const auto &folder : folders)
        folderNames.insert(folder.id, folder.name);
    const AppSettings settings = registry.currentSettings();

    ActionAnswer answer = ActionAnswer::object();
    // An ordered object copies its members whenever it grows: room for all four first,
    // so the list of apps is not copied as the others come.
    answer.get_ref<ActionAnswer::object_t &>().reserve(4);
    answer["apps"] = ActionAnswer::array();
    for (const auto &app : apps) {
        Json item = appSummaryJson(app);
        item["markets"] = Json::array();
        for (const QString &market : app.markets)
            item["markets"].push_back(text(market));
        // A folder id whose folder is gone shows as null: the app still claims it.
        if (app.folderId)
            item["folder"] = folderNames.contains(*app.folderId) ? text(folderNames.value(*app.folderId)) : Json();
        if (!app.developer.isEmpty())
            item["developer"] = text(app.developer);
        answer["apps"].push_back(std::move(item));
    }
    // Folders are also listed on their own, so one that holds no app still shows.
    answer["folders"] = Json::array();
    for (const auto &folder : folders)
        answer["folders"].push_back(text(folder.name));
    answer["tasks"] = Json::array();
    for (const auto &task : services->resolve<TaskQueue>().currentTaskList())
        if (task.isActive())
            answer["tasks"].push_back(taskToJson(task));
    // The services may hold no preferences; last then stays empty and the daily scan shows only
    // its switch and hour.
    std::optional<DailyScanRecord> last;
    if (const auto *preferences = services->find<PreferencesAccess>())
        last = readDailyScanRecord(*preferences);
    answer["dailyScan"] = dailyScanJson(settings, last);
    co_return answer;
}

QCoro::Task<ActionAnswer> settingsReadAction(const ActionRegistry &registry, ToolArgs, ActionCallContext)
{
    const AppSettings s = registry.currentSettings();
    ActionAnswer answer = ActionAnswer::object();
    answer["language"] = s.language ? text(*s.language) : Json();
    answer["theme"] = text(enumName(s.themeMode));
    // Unlike the other optional settings here, an unset look is written as a text and not as null.
    answer["look"] = s.look ? text(enumName(*s.look)) : Json("auto");
    answer["autoScan"] = s.autoScan;
    answer["autoScanHour"] = s.autoScanHour;
    answer["scanAfterQuit"] = s.scanAfterQuit;
    answer["dayStartUtcHour"] = optionalNumber(s.dayStartUtcHour);
    answer["cardDays"] = s.cardDays;
    answer["starterMarkets"] = Json::array();
    for (const QString &market : s.starterMarkets)
        answer["starterMarkets"].push_back(text(market));
    answer["marketLanguages"] = Json::object();
    for (const auto &[market, language] : s.marketLanguages)
        answer["marketLanguages"][market.toStdString()] = text(language);
    answer["meaningLanguage"] = text(s.meaningLanguage);
    answer["minDemand"] = s.verdictBars.solidDemand;
    answer["copySeparator"] = text(enumName(s.copySeparator));
    answer["notifyRanks"] = s.notifyRanks;
    answer["notifyTop3"] = s.notifyTop3;
    answer["notifyShift"] = optionalNumber(s.notifyShift);
    answer["notifyShiftWithin"] = s.notifyShiftWithin;
    answer["aiMode"] = text(enumName(s.aiMode));
    // AI counts as enabled only when a connection is found for the smart purpose and its model is
    // not empty.
    const auto smart = aiConnectionFor(s, AiPurpose::smart);
    answer["aiEnabled"] = smart.has_value() && !smart->model.isEmpty();
    // Addresses and keys never leave: only when a key was saved.
    answer["aiConnections"] = Json::array();
    for (const auto &connection : s.aiConnections) {
        Json item = Json::object();
        item["id"] = text(connection.id);
        item["service"] = text(enumName(connection.service));
        item["name"] = text(connection.name);
        // The value is the time at which the key was saved, not a flag, and null when there is no
        // such time.
        item["keySaved"] = connection.keySavedAt ? text(isoUtcMillis(*connection.keySavedAt)) : Json();
        answer["aiConnections"].push_back(std::move(item));
    }
    answer["aiSmart"] = roleJson(s.aiSmart);
    answer["aiTranslation"] = roleJson(s.aiTranslation);
    answer["aiFallback"] = roleJson(s.aiFallback);
    co_return answer;
}

} // namespace quorvel
