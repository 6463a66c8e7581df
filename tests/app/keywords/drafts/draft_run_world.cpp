#include "tests/app/keywords/drafts/draft_run_world.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/drafts/draft_rows.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace quorvel::test {

namespace {

constexpr int foldersStoreRow = 101;

// Throws when the body has no named JSON schema, so this world serves only requests that carry
// one; asked and requestsOf rely on the same.
QString schemaOf(const AiStandIn::Request &request)
{
    const auto body = request.json();
    return QString::fromStdString(body.at("response_format").at("json_schema").at("name").get<std::string>());
}

AiStandIn::Reply modelSays(const nlohmann::ordered_json &content)
{
    // The content is JSON put into a string, as a chat reply carries it: {"a":1} goes out as
    // "{\"a\":1}" and has to be parsed a second time.
    return AiStandIn::json(nlohmann::ordered_json{
        {"choices", nlohmann::ordered_json::array({{{"message", {{"content", content.dump()}}}}})}});
}

} // namespace

// The ask lambda keeps a plain pointer to the gateway, so the result must not be used after the
// container is disposed.
DraftAi draftAiOfGateway(ServiceContainer &services)
{
    DraftAi ai;
    AiGateway *gateway = &services.resolve<AiGateway>();
    ai.ask = [gateway](AiJsonRequest request, std::shared_ptr<CancelToken> stop) {
        return askAiJson(*gateway, std::move(request), std::move(stop));
    };
    ai.failed = [](const QString &message) { return std::make_exception_ptr(AiError(AiErrorKind::failed, message)); };
    // An exception_ptr is examined by throwing it again, so it must not be null. The message comes
    // back for an AI failure; a stop and errors of other types give nothing.
    ai.troubleOf = [](std::exception_ptr failure) -> std::optional<QString> {
        try {
            std::rethrow_exception(failure);
        } catch (const AiError &error) {
            if (error.kind() == AiErrorKind::stopped)
                return std::nullopt;
            return error.message();
        } catch (...) {
            return std::nullopt;
        }
    };
    return ai;
}

DraftRunWorld::DraftRunWorld(Start start)
{
    setDesktopShell(nullptr);
    ai.setScenario([this](const AiStandIn::Request &request) {
        const QString schema = schemaOf(request);
        // take removes the hook before it runs, so it fires once. It may set answers for this very
        // request, since they are looked up after it.
        if (const std::function<void()> hook = m_hooks.take(schema))
            hook();
        // A refusal goes before words, and words before answers; the setters below clear what
        // would hide the new reply.
        if (const auto refusal = m_refusals.find(schema); refusal != m_refusals.end())
            return AiStandIn::json(nlohmann::ordered_json{{"error", {{"message", "refused"}}}}, refusal.value());
        if (const auto words = m_words.find(schema); words != m_words.end())
            return AiStandIn::json(nlohmann::ordered_json{
                {"choices", nlohmann::ordered_json::array({{{"message", {{"content", words->toStdString()}}}}})}});
        const std::vector<Json> &answers = m_answers[schema];
        if (answers.empty())
            return AiStandIn::json(nlohmann::ordered_json{{"error", {{"message", "no answer"}}}}, 500);
        // The last answer repeats: with two answers, three requests get indexes 0, 1 and 1.
        const int served = m_served[schema]++;
        return modelSays(answers[size_t(std::min<int>(served, int(answers.size()) - 1))]);
    });
    EXPECT_TRUE(store.isRunning());
    store.setAnswers(QJsonDocument::fromJson(QByteArray::fromStdString(start.storeAnswers.dump())).object());
    const QDir fixture(fixtureModule(QStringLiteral("python-store")));
    const QString folder = home.filePath(QStringLiteral("python-store"));
    QDir().mkpath(folder);
    EXPECT_TRUE(QFile::copy(fixture.filePath(QStringLiteral("store_module.py")),
                            QDir(folder).filePath(QStringLiteral("store_module.py"))));
    // The manifest is read and written anew, not copied, because its limit is replaced. It is
    // closed before readModuleFolder reads the folder.
    QFile manifestIn(fixture.filePath(QStringLiteral("quorvel-module.json")));
    EXPECT_TRUE(manifestIn.open(QIODevice::ReadOnly));
    nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(manifestIn.readAll().toStdString());
    manifest["limit"] = nlohmann::ordered_json{{"every", 0.001}};
    QFile manifestOut(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
    EXPECT_TRUE(manifestOut.open(QIODevice::WriteOnly));
    manifestOut.write(QByteArray::fromStdString(manifest.dump()));
    manifestOut.close();

    AppSettings settings;
    settings = settingsWithModule(settings, {QStringLiteral("python-store"), folder, {}, std::nullopt},
                                  readModuleFolder(folder), QDateTime::currentDateTimeUtc());
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}};
    // Without start.ai no connection is added. With it, aiSmart names the connection by id, so
    // both must say main.
    if (start.ai) {
        AiConnection connection;
        connection.id = QStringLiteral("main");
        connection.service = EAiService::otherService;
        connection.name = QStringLiteral("Stand-in");
        connection.address = ai.address();
        connection.context = 16384;
        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
    }
    QFile file(home.filePath(QStringLiteral("settings.json")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    file.close();

    ServiceSeeds seeds;
    addKeywordServiceRows(seeds);
    addSourceSeeds(seeds);
    addTrackedAppRows(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addScanRows(seeds);
    addAiRows(seeds);
    addDraftRows(seeds);
    // The function is passed and not a ready DraftAi, because the gateway can be resolved only
    // once the container is built.
    addDraftRunRows(seeds, DraftRunHooks{&draftAiOfGateway, {}});
    seeds.makeCredentialStore = [] {
        CredentialEntryOps ops;
        ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
        ops.write = [](const QString &, const QByteArray &, const QString &) {};
        ops.remove = [](const QString &) { return false; };
        return std::make_shared<CredentialStore>(ops);
    };
    seeds.areaRows[foldersStoreRow] = [](ServiceContainer &c) {
        c.registerSingleton<FoldersRepository>(
            [](ServiceContainer &c) { return std::make_shared<FoldersRepository>(c.resolve<LocalDatabase>()); });
    };
    services = awaitTask(registerServices(std::move(seeds)));
    // The store module may not be ready the moment registration ends; waiting here lets a test
    // start a run at once.
    EXPECT_TRUE(spinUntil([this] {
        return canServeHints(services->resolve<ModuleManager>(),
                             services->resolve<SettingsStore>().current().sourceRoles, EStore::appStore);
    }));
}

DraftRunWorld::~DraftRunWorld()
{
    if (services)
        awaitTask(services->disposeAll());
}

void DraftRunWorld::answer(const QString &schemaName, std::vector<Json> contents)
{
    // Starts the schema afresh: counting begins again at the first answer, and earlier words or
    // refusals no longer come before it. A waiting hook stays.
    m_answers[schemaName] = std::move(contents);
    m_served[schemaName] = 0;
    m_words.remove(schemaName);
    m_refusals.remove(schemaName);
}

void DraftRunWorld::answerInWords(const QString &schemaName, const QString &words)
{
    // Sent as they are, so they need not be JSON. Earlier answers stay stored but hidden until
    // answer is called again.
    m_words[schemaName] = words;
    m_refusals.remove(schemaName);
}

void DraftRunWorld::whenAsked(const QString &schemaName, std::function<void()> hook)
{
    m_hooks[schemaName] = std::move(hook);
}

void DraftRunWorld::refuse(const QString &schemaName, int status)
{
    m_refusals[schemaName] = status;
}

QStringList DraftRunWorld::asked() const
{
    QStringList names;
    for (const AiStandIn::Request &request : ai.requests())
        names << schemaOf(request);
    return names;
}

std::vector<DraftRunWorld::Json> DraftRunWorld::requestsOf(const QString &schemaName) const
{
    std::vector<Json> bodies;
    for (const AiStandIn::Request &request : ai.requests())
        if (schemaOf(request) == schemaName)
            bodies.push_back(request.json());
    return bodies;
}

TrackedApp DraftRunWorld::addApp(QStringList markets, EAppKind kind)
{
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.storeId = kind == EAppKind::idea ? std::nullopt : std::optional<QString>(QStringLiteral("1006"));
    // The store follows the first market and is worked out before the list is moved away below.
    app.store = storeOfMarketCode(markets.value(0));
    app.name = QStringLiteral("Budget Buddy");
    app.developer = QStringLiteral("Money Mind");
    app.kind = kind;
    app.markets = std::move(markets);
    app.about = QStringLiteral("Plan a monthly budget and track spending");
    app.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    awaitTask(services->resolve<AppsRepository>().addApp(app));
    return app;
}

void DraftRunWorld::addKeyword(const TrackedApp &app, const QString &market, const QString &phrase)
{
    TrackedKeyword keyword;
    // The uid is built from market and phrase, so us and budget give k-us-budget, and the same
    // pair gives the same uid again.
    keyword.uid = QStringLiteral("k-") + market + QLatin1Char('-') + phrase;
    keyword.appId = app.id;
    keyword.marketCode = market;
    keyword.phrase = phrase;
    keyword.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    std::vector<TrackedKeyword> rows{keyword};
    awaitTask(services->resolve<KeywordsStore>().addKeywordRows(std::move(rows)));
}

QByteArray DraftRunWorld::storedPayload(const TrackedApp &app, const QString &market)
{
    // Looked up by listing key, so another market of the same language finds the same row. No row
    // gives an empty array.
    const std::optional<DBProposalItem> row =
        awaitTask(services->resolve<DraftStore>().findDraftRow(app.id, listingKeyOfMarket(market)));
    return row ? row->payload.toUtf8() : QByteArray();
}

} // namespace quorvel::test
