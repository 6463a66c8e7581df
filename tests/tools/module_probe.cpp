// module_probe [--home DIR] [--secrets FILE] [--log] SETTINGS MARKET KIND [ARG...]
//
// Reads a settings document (the app's own strict reader), loads its modules
// through the module manager, routes KIND (findApps, cards, results, hints,
// listing) for MARKET and prints what the call gave as JSON (exit 0), or
// {"error": {"kind", "message", "retryAfterMs"}} (exit 1). ARG: the term,
// phrase or app id; for cards, the ids. --secrets reads a JSON object from
// credential entry ("module/ID/KEY") to secret; --log copies module log lines
// to standard error.
#include "app/core/settings/settings_json.h"
#include "app/core/util/operation_error.h"
#include "app/sources/dava_modules/dava_instance_factory.h"
#include "platform/json/bounded_json.h"
#include "app/sources/routing/operation_calls.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/program_search.h"

#include <QCoreApplication>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <iostream>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// Cards from findApps, cards and results all pass through here, so they print in one shape; the
// cards branch then adds categories to it.
json cardJson(const AppCard &card)
{
    return compactAppCardJson(card);
}

// The parameters are taken by value so that they live in the coroutine's frame across each
// co_await. Failures leave as exceptions, which run turns into the error JSON.
QCoro::Task<json> probe(ResolvedSource source, EModuleCall kind, QString market, QStringList arguments)
{
    // QStringList::value gives an empty string when no ARG was passed, so a missing term reaches
    // the source call as empty instead of reading out of range.
    const QString first = arguments.value(0);
    switch (kind) {
    case EModuleCall::findApps: {
        json apps = json::array();
        for (const AppCard &card : co_await findAppsFromSource(source, first, market))
            apps.push_back(cardJson(card));
        co_return apps;
    }
    case EModuleCall::cards: {
        const CardsAnswer answer = co_await cardsFromSource(source, arguments, market);
        // Keyed by id in id order: modules differ in the order they write objects.
        std::map<QString, json> byId;
        for (const auto &[id, details] : answer.cards) {
            json card = cardJson(details.card);
            // Modules that report no categories leave the key out, while an empty list prints as
            // [], so the two answers stay distinguishable.
            if (details.categories) {
                json categories = json::array();
                for (const QString &category : *details.categories)
                    categories.push_back(category.toStdString());
                card["categories"] = categories;
            }
            byId[id] = card;
        }
        json cards = json::object();
        // ordered_json keeps insertion order, so filling it from the sorted map is what makes the
        // printed order repeatable.
        for (const auto &[id, card] : byId)
            cards[id.toStdString()] = card;
        co_return json{{"cards", cards}, {"subtitles", answer.subtitles}};
    }
    case EModuleCall::results: {
        const ResultsAnswer answer = co_await resultsFromSource(source, first, market);
        json ranking = json::array();
        // The ranking keeps the order of the answer, because the order is the result; only the
        // apps below are sorted by id.
        for (const QString &id : answer.ranking)
            ranking.push_back(id.toStdString());
        std::map<QString, json> byId;
        for (const auto &[id, card] : answer.apps)
            byId[id] = cardJson(card);
        json apps = json::object();
        for (const auto &[id, card] : byId)
            apps[id.toStdString()] = card;
        co_return json{{"ranking", ranking}, {"apps", apps}, {"subtitles", answer.subtitles}};
    }
    case EModuleCall::hints: {
        json hints = json::array();
        for (const QString &hint : co_await hintsFromSource(source, first, market))
            hints.push_back(hint.toStdString());
        co_return hints;
    }
    case EModuleCall::listing: {
        const auto listing = co_await listingFromSource(source, first, market);
        // No listing is a successful answer: it prints null with exit code 0, not an error.
        if (!listing)
            co_return json(nullptr);
        json out = json::object();
        // Writes a field only when it has a value: a listing with just a name and keywords prints
        // those two keys, and a present but empty text still prints as "".
        auto put = [&](const char *key, const std::optional<QString> &value) {
            if (value)
                out[key] = value->toStdString();
        };
        put("name", listing->name);
        put("subtitle", listing->subtitle);
        put("description", listing->description);
        put("keywords", listing->keywords);
        co_return out;
    }
    default:
        break;
    }
    // Reached by a kind whose name is known to both enums in run but which has no case above.
    throw OperationError(EActionFailure::invalid,
                         QStringLiteral("module_probe reads findApps, cards, results, hints or listing"));
}

json errorJson(const OperationError &error)
{
    json body{{"kind", wireCode(error.kind()).toStdString()}, {"message", error.message().toStdString()}};
    // The key is present in every error, as null until run replaces it with a number.
    body["retryAfterMs"] = nullptr;
    return json{{"error", body}};
}

// Returns the exit code: 0 with the answer on standard output, 1 with the error JSON there too, 2
// for a bad option, an unreadable secrets file or too few arguments.
QCoro::Task<int> run(QStringList arguments)
{
    std::map<QString, QString> secrets;
    bool log = false;
    // Options count only before the first argument without "--". One that needs a value but comes
    // last fails its isEmpty test and ends in the unknown option branch.
    while (!arguments.isEmpty() && arguments.front().startsWith("--")) {
        const QString option = arguments.takeFirst();
        if (option == "--log") {
            log = true;
        } else if (option == "--home" && !arguments.isEmpty()) {
            // Set while the options are read, so it is in the environment before the settings are
            // parsed and the manager is built.
            qputenv("QUORVEL_HOME", arguments.takeFirst().toUtf8());
        } else if (option == "--secrets" && !arguments.isEmpty()) {
            QFile file(arguments.takeFirst());
            if (!file.open(QIODevice::ReadOnly)) {
                std::cerr << "module_probe: cannot read the secrets file\n";
                co_return 2;
            }
            // Held in a name: iterating items() of a temporary reads a destroyed document.
            const auto secretsFile = parseBoundedJson(file.readAll(), 1024 * 1024);
            for (const auto &[key, value] : secretsFile.items())
                secrets[QString::fromStdString(key)] = QString::fromStdString(value.get<std::string>());
        } else {
            std::cerr << "module_probe: unknown option " << option.toStdString() << "\n";
            co_return 2;
        }
    }
    if (arguments.size() < 3) {
        std::cerr << "usage: module_probe [--home DIR] [--secrets FILE] [--log] SETTINGS MARKET KIND [ARG...]\n";
        co_return 2;
    }
    const QString settingsPath = arguments.takeFirst();
    const QString market = arguments.takeFirst();
    const QString kindName = arguments.takeFirst();
    try {
        QFile file(settingsPath);
        if (!file.open(QIODevice::ReadOnly))
            throw OperationError(EActionFailure::notFound, "No settings file " + settingsPath);
        const AppSettings settings = settingsFromJson(parseBoundedJson(file.readAll(), 8 * 1024 * 1024));
        const auto kind = tryEnumFromName<EModuleCall>(kindName);
        const auto dataKind = tryEnumFromName<DataKind>(kindName);
        // One name is looked up in two enums: EModuleCall picks the branch in probe, DataKind
        // picks the route to a source. Both must know it.
        if (!kind || !dataKind)
            throw OperationError(EActionFailure::invalid, "No kind " + kindName);
        ModuleManager manager(
            [secrets](QString entry) -> QCoro::Task<std::optional<QString>> {
                // Looks in the lambda's own copy of the map. An entry that is not there gives
                // nullopt, which differs from a secret that is empty.
                auto found = secrets.find(entry);
                co_return found == secrets.end() ? std::nullopt : std::optional<QString>(found->second);
            },
            launch::searchFolders(qEnvironmentVariable("PATH")));
        // The factory and the log connection must be in place before applySettings, which loads
        // the modules.
        manager.setDavaInstanceFactory(davaInstanceFactory());
        if (log)
            QObject::connect(&manager, &ModuleManager::moduleLog, [](const QString &text, const QString &id) {
                // Standard error keeps the log apart from the JSON, so standard output can be
                // parsed whole.
                std::cerr << id.toStdString() << ": " << text.toStdString() << "\n";
            });
        co_await manager.applySettings(settings.modules, settings.moduleSettings);
        std::optional<json> output;
        std::optional<OperationError> failure;
        // C++ allows no co_await inside a catch handler, so the failure is stored here and the
        // modules are disposed of after the block, on success and failure alike. Resolving the
        // source sits inside too, so a routing failure also gets there.
        try {
            output = co_await probe(resolveDataSource(manager, settings.sourceRoles, market, *dataKind), *kind, market,
                                    arguments);
        } catch (const std::exception &error) {
            failure = toOperationError(error);
            // OperationError carries a QDateTime, so the delay travels as milliseconds since the
            // epoch: 1500 ms becomes 1.5 s after it, and the outer catch reads it back with
            // toMSecsSinceEpoch.
            if (const auto *source = dynamic_cast<const SourceError *>(&error); source && source->retryAfter())
                failure = OperationError(failure->kind(), failure->message(), std::nullopt,
                                         QDateTime::fromMSecsSinceEpoch(source->retryAfter()->count()));
        }
        co_await manager.disposeModules();
        // Thrown again so that the outer catch prints it like a settings or kind error. Past this
        // point output is set.
        if (failure)
            throw *failure;
        std::cout << output->dump() << "\n";
        co_return 0;
    } catch (const std::exception &error) {
        const OperationError failure = toOperationError(error);
        json out = errorJson(failure);
        // The advice as it came: milliseconds, not a moment.
        if (failure.retryAfter())
            out["error"]["retryAfterMs"] = failure.retryAfter()->toMSecsSinceEpoch();
        std::cout << out.dump() << "\n";
        co_return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // waitFor runs an event loop until the coroutine ends, so app.exec is not needed. killAll
    // follows for each of the codes run returns.
    const int code = QCoro::waitFor(run(app.arguments().mid(1)));
    launch::ChildJob::killAll();
    return code;
}
