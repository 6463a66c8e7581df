/*
 * Answers what the installed modules can read, which module each store tool is routed to and, when
 * asked, how a live check of them went. The action takes the modules' set-ups first, narrows them
 * to one source if it is named, runs the checks store by store, and only then reads the settings
 * for the names and roles. The small functions above it each turn one part into JSON: a set-up, a
 * mode, a check step or the table of roles. A stop during the checks ends the whole call with an
 * error, so no half-checked answer is given.
 */
#include "app/ai/actions/handlers/source_actions.h"

#include "app/ai/actions/module_check.h"
#include "app/ai/actions/module_lookups.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

using Json = ActionAnswer;

Json textsJson(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

// Whole milliseconds over 1000: 1.5 s shows 1.5.
Json secondsJson(std::chrono::microseconds pause)
{
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(pause).count();
    // Whole seconds go out as an integer, so 2000 ms shows 2 and not 2.0; parts under a
    // millisecond were cut off by the cast.
    if (millis % 1000 == 0)
        return Json(millis / 1000);
    return Json(double(millis) / 1000.0);
}

// The stores of its store tools and of its numbers, ideas and formula operations.
std::set<EStore> storesOfModule(const ModuleManifest &manifest)
{
    // This union is wider than the "stores" that sourceJson shows, which are those of readsStores
    // alone. A module that only gives numbers for a store is thus still checked and listed when
    // that store is asked for.
    std::set<EStore> stores = manifest.readsStores;
    if (manifest.numbers)
        stores.insert(manifest.numbers->scope.stores.begin(), manifest.numbers->scope.stores.end());
    if (manifest.ideas)
        stores.insert(manifest.ideas->stores.begin(), manifest.ideas->stores.end());
    if (manifest.formula)
        stores.insert(manifest.formula->stores.begin(), manifest.formula->stores.end());
    return stores;
}

Json modeJson(const ModuleSourceInfo &info)
{
    Json mode = Json::object();
    mode["id"] = info.id.toStdString();
    mode["name"] = info.title.toStdString();
    mode["tools"] = textsJson(storeToolNames(info.dataKinds));
    mode["pauseSeconds"] = secondsJson(info.pause.every);
    // Kinds with a pause of their own are listed apart, by tool name; without any the key is left
    // out, and pauseSeconds stands for all the tools of the mode.
    if (!info.pause.apart.empty()) {
        Json apart = Json::object();
        for (const auto &[kind, pause] : info.pause.apart)
            apart[storeToolName(kind).toStdString()] = secondsJson(pause);
        mode["apartSeconds"] = apart;
    }
    return mode;
}

Json sourceJson(const ModuleSetup &setup, const std::optional<Json> &check)
{
    Json source = Json::object();
    // Without a manifest there is no name, store or tool to show: the installed id serves as the
    // name too, and "problem" is present even when nothing is known, then as null. With a
    // manifest, "problem" appears only if there is one.
    if (!setup.manifest) {
        source["id"] = setup.installed.id.toStdString();
        source["name"] = setup.installed.id.toStdString();
        source["problem"] = setup.problem ? Json(setup.problem->toStdString()) : Json();
        if (check)
            source["check"] = *check;
        return source;
    }
    const ModuleManifest &manifest = *setup.manifest;
    source["id"] = manifest.id.toStdString();
    source["name"] = manifest.name.toStdString();
    source["module"] = enumName(manifest.run.kind).toStdString();
    if (!manifest.version.isEmpty())
        source["version"] = manifest.version.toStdString();
    if (manifest.spends)
        source["spends"] = true;
    Json stores = Json::array();
    for (EStore store : manifest.readsStores)
        stores.push_back(enumName(store).toStdString());
    source["stores"] = stores;
    if (manifest.readsMarkets)
        source["markets"] = textsJson(*manifest.readsMarkets);
    source["tools"] = textsJson(storeToolNames(manifest.operations));
    // Depth, card detail, batch size and modes describe store tools, so a module without any (one
    // for numbers or ideas, say) shows an empty "tools" and none of these keys.
    if (!manifest.operations.empty()) {
        source["resultsDepth"] = manifest.resultsDepth;
        source["resultsCards"] = enumName(manifest.resultsCards).toStdString();
        source["chartCards"] = enumName(manifest.chartCards).toStdString();
        source["chartsTogether"] = manifest.chartTogether;
        source["cardsPerRequest"] = manifest.cardsPerRequest;
        Json modes = Json::array();
        // The modes depend on the values set for the module as well as on its manifest, so they
        // are worked out per set-up.
        for (const ModuleSourceInfo &info : moduleSourceInfos(manifest, setup.values))
            modes.push_back(modeJson(info));
        source["modes"] = modes;
    }
    if (setup.problem)
        source["problem"] = setup.problem->toStdString();
    if (!setup.missing.empty()) {
        QStringList titles;
        // A setting without a title is named by its key, so that each missing one can be told
        // apart.
        for (const ManifestSetting &setting : setup.missing)
            titles.append(setting.title.isEmpty() ? setting.key : setting.title);
        source["missing"] = textsJson(titles);
    }
    if (check)
        source["check"] = *check;
    return source;
}

Json stepJson(const CheckStep &step)
{
    Json object = Json::object();
    if (step.tool)
        object["tool"] = storeToolName(*step.tool).toStdString();
    object["outcome"] = enumName(step.outcome).toStdString();
    object["text"] = step.text.toStdString();
    return object;
}

Json rolesJson(const ModuleManager &modules, const AppSettings &settings, const std::vector<EStore> &stores)
{
    Json roles = Json::object();
    for (EStore store : stores) {
        Json tools = Json::object();
        const auto routes = settings.sourceRoles.find(store);
        for (DataKind kind : enumMembers<DataKind>()) {
            // A role starts as JSON null and stays so when the store or the kind has no route.
            // Each store therefore lists all kinds of data, and a null tells that nothing is
            // chosen for that tool.
            Json role;
            if (routes != settings.sourceRoles.end()) {
                if (const auto route = routes->second.find(kind); route != routes->second.end()) {
                    role = Json::object();
                    role["id"] = route->second.source.toStdString();
                    role["name"] = sourceDisplayName(modules, settings, route->second.source).toStdString();
                    role["since"] = route->second.since.toStdString();
                }
            }
            tools[storeToolName(kind).toStdString()] = role;
        }
        roles[enumName(store).toStdString()] = tools;
    }
    return roles;
}

OperationError stoppedError()
{
    return OperationError(EActionFailure::stopped, texts::currentTranslations().agent().stopped());
}

} // namespace

QCoro::Task<ActionAnswer> sourceInfoAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const auto services = registry.servicesHandle();
    const ModuleManager &modules = services->resolve<ModuleManager>();
    const SettingsStore &settingsStore = services->resolve<SettingsStore>();

    const std::optional<EStore> store = toolArgChoice(enumMembers<EStore>(), QStringLiteral("store"), args);
    // The set-ups as they stand now: "sources" shows them, also after the checks reload.
    std::vector<ModuleSetup> setups = allModuleSetups(modules, settingsStore.current());
    // An empty source is treated as none given; the test for emptiness below decides between one
    // module and all of them.
    const QString source = toolArgOptionalText(args, QStringLiteral("source")).value_or(QString());
    if (!source.isEmpty()) {
        const auto found = std::find_if(setups.begin(), setups.end(),
                                        [&](const ModuleSetup &setup) { return setup.installed.id == source; });
        if (found == setups.end())
            throw OperationError(EActionFailure::notFound,
                                 texts::currentTranslations().agent().noSource({.source = source}),
                                 QStringLiteral("source_info without source lists the modules there are, with their "
                                                "ids."));
        // The braces copy the found set-up before the assignment replaces the vector, so the
        // iterator is read while it is still valid. From here on a named source means exactly one
        // set-up.
        setups = {*found};
    }
    const std::vector<EStore> asked = store
        ? std::vector<EStore>{*store}
        : std::vector<EStore>{EStore::appStore, EStore::googlePlay, EStore::ruStore};
    const bool check = toolArgBool(args, QStringLiteral("check"), false);

    std::map<QString, Json> checks;
    bool readsNoneAsked = false;
    if (check) {
        for (const ModuleSetup &setup : setups) {
            std::vector<EStore> toCheck;
            if (!setup.manifest) {
                // The stores of a module without a manifest are unknown, so it is checked once,
                // with the first store asked for: the App Store when the call names none. The
                // check can then tell what is wrong with it.
                toCheck.push_back(asked.front());
            } else {
                const std::set<EStore> reads = storesOfModule(*setup.manifest);
                for (EStore each : asked)
                    if (reads.contains(each))
                        toCheck.push_back(each);
            }
            // Each turn overwrites this value. It is used at the end only when a source is named,
            // and then the loop has a single turn, so the value belongs to that module.
            readsNoneAsked = toCheck.empty();
            const QString name = setup.manifest ? setup.manifest->name : setup.installed.id;
            Json byStore = Json::object();
            for (EStore each : toCheck) {
                Json steps = Json::array();
                auto stream = checkModule(services, setup.installed.id, each);
                // The stream is dropped at a stop: the check asks nothing more.
                for (auto step = co_await stream.begin(); step != stream.end(); co_await ++step) {
                    const CheckStep &taken = *step;
                    // Only a text is reported, without counts: the steps arrive one by one from
                    // the stream and their number isn't known ahead.
                    context.progress(std::nullopt, std::nullopt,
                                     name + QStringLiteral(" \u00B7 ") + storeDisplayName(each) +
                                         QStringLiteral(" \u00B7 ") + taken.text);
                    steps.push_back(stepJson(taken));
                    if (context.token->isCancelled())
                        throw stoppedError();
                }
                // A stop can also come while the next step is awaited and the stream then ends, or
                // before it gave any step. The test inside the loop doesn't see that, and the
                // steps so far would pass for a full check.
                if (context.token->isCancelled())
                    throw stoppedError();
                byStore[enumName(each).toStdString()] = steps;
            }
            // A module that reads none of the stores asked for gets no entry, so its JSON has no
            // "check" key rather than an empty one.
            if (!toCheck.empty())
                checks[setup.installed.id] = byStore;
        }
    }

    // The display names and roles are read after the checks.
    const AppSettings settings = settingsStore.current();
    Json sources = Json::array();
    for (const ModuleSetup &setup : setups) {
        // With a store filter, a module whose stores are unknown is left out of the general list,
        // but kept when the call names it: its problem is then what was asked about.
        if (!setup.manifest && store && source.isEmpty())
            continue;
        // This holds for a named source too: a module that doesn't read the store leaves "sources"
        // empty, and after a check the hint below explains why.
        if (setup.manifest && store && !storesOfModule(*setup.manifest).contains(*store))
            continue;
        const auto found = checks.find(setup.installed.id);
        sources.push_back(sourceJson(setup, found == checks.end() ? std::nullopt : std::optional<Json>(found->second)));
    }
    Json answer = Json::object();
    answer["sources"] = sources;
    answer["roles"] = rolesJson(modules, settings, asked);
    if (!source.isEmpty() && check && readsNoneAsked)
        answer["hint"] = "The module reads none of the stores asked for: leave store out.";
    co_return answer;
}

} // namespace quorvel
