// The golden table of actions: each row runs one call through runAction, as an agent,
// on a fresh copy of a seeded database file under the real services, and compares the
// answer or error, what the argument checks say, the rows python3's sqlite3 reads from
// the file afterwards and the change events.
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/actions/argument_checks.h"
#include "app/ai/actions/chart_rows.h"
#include "app/ai/actions/keyword_finder_rows.h"
#include "app/ai/actions/meanings_task.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/ai/actions/run_action.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/rivals_store.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/clock.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/sources/calls/wait_clock.h"
#include "app/keywords/meanings/keyword_task_rows.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_request_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/texts/translation_settings.h"
#include "tests/app/ai/actions/keyword_action_seeds.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/ai/clients/standin_program.h"
#include "tests/app/keywords/meanings/schema_peers.h"
#include "tests/app/core/settings/log_capture.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <QDir>
#include <QDirIterator>
#include <QUrl>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The row of the list where the folders store is registered.
constexpr int foldersStoreRow = 101;

// A secret that the run knows: it may leave no action unmasked.
const QString knownSecret = QStringLiteral("sk-live-secret-77");

nlohmann::ordered_json runPython(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().toStdString();
        return nlohmann::ordered_json();
    }
    const QByteArray output = python.readAllStandardOutput().trimmed();
    return output.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(output.toStdString());
}

nlohmann::ordered_json pythonRows(const QString &path, const QString &sql)
{
    return runPython(
        {QStringLiteral("-c"),
         QStringLiteral("import json, sqlite3, sys\n"
                        "c = sqlite3.connect(sys.argv[1])\n"
                        "c.row_factory = sqlite3.Row\n"
                        "print(json.dumps([dict(r) for r in c.execute(sys.argv[2])], ensure_ascii=False))\n"),
         path, sql});
}

void pythonScript(const QString &path, const QString &scriptFile)
{
    runPython({QStringLiteral("-c"),
               QStringLiteral("import sqlite3, sys\n"
                              "c = sqlite3.connect(sys.argv[1])\n"
                              "c.executescript(open(sys.argv[2], encoding='utf-8').read())\n"
                              "c.commit()\n"),
               path, scriptFile});
}

const QString uuid4Pattern = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// An expected text "<uuid>" stands for any version-4 UUID the call made.
bool matches(const nlohmann::ordered_json &expected, const nlohmann::ordered_json &actual)
{
    static const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    if (expected.is_string() && expected.get<std::string>() == "<uuid>")
        return actual.is_string() && uuid4.match(QString::fromStdString(actual.get<std::string>())).hasMatch();
    // "<day>" stands for a day key the run made ("2026-03-02").
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (expected.is_string() && expected.get<std::string>() == "<day>")
        return actual.is_string() && day.match(QString::fromStdString(actual.get<std::string>())).hasMatch();
    // "<s>" inside a text stands for the seconds an answer took ("0.4").
    if (expected.is_string() && actual.is_string() && expected.get<std::string>().find("<s>") != std::string::npos) {
        QStringList escaped;
        for (const QString &part : QString::fromStdString(expected.get<std::string>()).split(QStringLiteral("<s>")))
            escaped.append(QRegularExpression::escape(part));
        const QRegularExpression pattern(QStringLiteral("^") + escaped.join(QStringLiteral("\\d+\\.\\d")) +
                                         QStringLiteral("$"));
        return pattern.match(QString::fromStdString(actual.get<std::string>())).hasMatch();
    }
    // An event names the new id inside its text: "app added <uuid>".
    if (expected.is_string() && actual.is_string() &&
        expected.get<std::string>().find(" <uuid>") != std::string::npos) {
        const QStringList parts = QString::fromStdString(expected.get<std::string>()).split(QStringLiteral("<uuid>"));
        QStringList escaped;
        for (const QString &part : parts)
            escaped.append(QRegularExpression::escape(part));
        const QRegularExpression pattern(QStringLiteral("^") + escaped.join(uuid4Pattern) + QStringLiteral("$"));
        return pattern.match(QString::fromStdString(actual.get<std::string>())).hasMatch();
    }
    // "<any>" stands for a value these rows do not work out by hand (the built-in numbers).
    if (expected.is_string() && expected.get<std::string>() == "<any>")
        return true;
    // "<contains:…>" stands for a text that varies around a part that does not (a path).
    if (expected.is_string() && expected.get<std::string>().rfind("<contains:", 0) == 0) {
        const std::string &pattern = expected.get_ref<const std::string &>();
        const std::string part = pattern.substr(10, pattern.size() - 11);
        return actual.is_string() && actual.get<std::string>().find(part) != std::string::npos;
    }
    if (expected.is_object()) {
        if (!actual.is_object() || expected.size() != actual.size())
            return false;
        auto e = expected.begin();
        auto a = actual.begin();
        for (; e != expected.end(); ++e, ++a)
            if (e.key() != a.key() || !matches(e.value(), a.value()))
                return false;
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array() || expected.size() != actual.size())
            return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!matches(expected[i], actual[i]))
                return false;
        return true;
    }
    return expected == actual;
}

// Both sides keep their key order: the answers' order is part of what agents read.
const nlohmann::ordered_json &keepingOrder(const nlohmann::ordered_json &value)
{
    return value;
}

// Which of the keyword work's questions an AI request is, by the words of its task.
std::string aiQuestionOf(const AiStandIn::Request &request)
{
    const std::string system = request.json().at("messages").at(0).at("content").get<std::string>();
    // The directions' rules speak of the search box too: their task is told first.
    if (system.find("narrower directions") != std::string::npos)
        return "other";
    if (system.find("Task: propose search keywords") != std::string::npos)
        return "ideas";
    if (system.find("search box suggests") != std::string::npos)
        return "choice";
    if (system.find("type when they look for the same thing") != std::string::npos)
        return "adapted";
    return "other";
}

// A row with "ai" has the AI on, played by an OpenAI-style stand-in on loopback that
// answers each question with the row's answer for it ({"ideas", "choice", "adapted"}).
struct AiOfRow
{
    AiStandIn standIn;
    std::vector<std::string> asked;

    explicit AiOfRow(const nlohmann::ordered_json &answers)
    {
        standIn.setScenario([this, answers](const AiStandIn::Request &request) {
            const std::string question = aiQuestionOf(request);
            asked.push_back(question);
            const auto answer =
                answers.value(question, nlohmann::ordered_json{{"keywords", nlohmann::ordered_json::array()}});
            return AiStandIn::json(nlohmann::ordered_json{
                {"choices", nlohmann::ordered_json::array({{{"message", {{"content", answer.dump()}}}}})}});
        });
    }
};

struct Row
{
    nlohmann::ordered_json golden;
    std::string label() const { return golden.value("name", golden.value("call", std::string("?"))); }
};

std::vector<Row> readTable(const QString &name)
{
    QFile file(fixturePath(QStringLiteral("actions/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Row> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith("//"))
            continue;
        rows.push_back({nlohmann::ordered_json::parse(trimmed.toStdString())});
    }
    return rows;
}

// The change events of the stores, in the order they arrived.
struct EventLog
{
    std::vector<std::string> events;

    void listen(ServiceContainer &services)
    {
        QObject::connect(&services.resolve<KeywordsStore>(), &KeywordsStore::keywordsChanged,
                         [this](const QString &appId, bool phrasesChanged) {
                             events.push_back("keywords " + appId.toStdString() +
                                              (phrasesChanged ? " phrases" : " marks"));
                         });
        QObject::connect(&services.resolve<FoldersRepository>(), &FoldersRepository::changed,
                         [this](const FolderChangeEvent &event) {
                             for (const auto &folder : event.folders)
                                 events.push_back("folder " + enumName(event.kind).toStdString() + " " +
                                                  folder.name.toStdString());
                         });
        if (auto *rivals = services.find<RivalsStore>())
            QObject::connect(rivals, &RivalsStore::rivalsChanged,
                             [this](const QString &appId) { events.push_back("rivals " + appId.toStdString()); });
        QObject::connect(
            &services.resolve<AppsRepository>(), &AppsRepository::changed, [this](const AppChangeEvent &event) {
                events.push_back("app " + enumName(event.kind).toStdString() + " " + event.value.id.toStdString());
            });
        QObject::connect(&services.resolve<TaskQueue>(), &TaskQueue::taskListChanged,
                         [this](const QList<TaskRecord> &tasks) {
                             for (const auto &task : tasks)
                                 noteTaskStep(task);
                         });
    }

    // Each task's kind, state and progress ("meanings running 40/95"), each change once.
    std::vector<std::string> taskSteps;
    std::map<std::string, std::string> lastStepOf;

    void noteTaskStep(const TaskRecord &task)
    {
        const std::string step = enumName(task.kind).toStdString() + " " + enumName(task.state).toStdString() + " " +
            std::to_string(task.done) + "/" + std::to_string(task.total);
        std::string &last = lastStepOf[task.id.toStdString()];
        if (last == step)
            return;
        last = step;
        taskSteps.push_back(step);
    }
};

// What the AI stand-in was asked, one object a request: the path, the schema's name, the
// number of listed items ("- " lines) of the question and the answer's status.
nlohmann::ordered_json aiRequestsOf(const StandInProgram &standIn)
{
    nlohmann::ordered_json asked = nlohmann::ordered_json::array();
    for (const auto &request : standIn.requests()) {
        const auto &body = request.at("body");
        nlohmann::ordered_json summary = {{"path", request.at("path")}};
        if (body.is_object() && body.contains("response_format"))
            summary["schema"] = body["response_format"]
                                    .value("json_schema", nlohmann::ordered_json::object())
                                    .value("name", std::string());
        int items = 0;
        if (body.is_object() && body.contains("messages"))
            for (const auto &message : body["messages"])
                if (message.value("role", std::string()) == "user")
                    for (const QString &line :
                         QString::fromStdString(message.value("content", std::string())).split(QLatin1Char('\n')))
                        items += line.startsWith(QStringLiteral("- ")) ? 1 : 0;
        summary["items"] = items;
        summary["status"] = request.at("status");
        asked.push_back(summary);
    }
    return asked;
}

// The settings of a row whose AI is the stand-in: the smart and translation roles on one
// OpenAI-style connection of it.
AppSettings withStandInAi(AppSettings settings, const QString &address)
{
    settings.aiMode = EAiMode::ai;
    AiConnection connection;
    connection.id = QStringLiteral("standin");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Stand-in");
    connection.address = address;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("standin"), QStringLiteral("m-1"), EAiEffort::auto_};
    settings.aiTranslation = AiRoleChoice{QStringLiteral("standin"), QStringLiteral("m-1"), EAiEffort::auto_};
    return settings;
}

class GoldenActions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The stores' reads go through the python store module to this fake store.
        setDesktopShell(nullptr);
        s_store = new FakeStore;
        // The app writes the empty file with its tables; python3 fills it with the seed.
        s_seedHome = new ScopedHome;
        auto services = awaitTask(registerServices(seedsWithKeywords()));
        // The file and its tables are made at the first read.
        awaitTask(services->resolve<AppsRepository>().loadAllApps());
        awaitTask(services->disposeAll());
        services.reset();
        s_seedPath = s_seedHome->filePath(QStringLiteral("seed.sqlite"));
        ASSERT_TRUE(QFile::copy(LocalDatabase::defaultFilePath(), s_seedPath));
        pythonScript(s_seedPath, fixturePath(QStringLiteral("actions/stage1_seed.sql")));
        // Stage two's seed adds apps of the fake store's ids, rivals and snapshots.
        s_stage2SeedPath = s_seedHome->filePath(QStringLiteral("seed2.sqlite"));
        ASSERT_TRUE(QFile::copy(s_seedPath, s_stage2SeedPath));
        pythonScript(s_stage2SeedPath, fixturePath(QStringLiteral("actions/stage2_seed.sql")));
        s_keywordsSeedPath = s_seedHome->filePath(QStringLiteral("stage2_keywords.sqlite"));
        ASSERT_TRUE(QFile::copy(LocalDatabase::defaultFilePath(), s_keywordsSeedPath));
        pythonScript(s_keywordsSeedPath, fixturePath(QStringLiteral("actions/stage2_keywords_seed.sql")));
    }
    static void TearDownTestSuite()
    {
        delete s_store;
        s_store = nullptr;
        delete s_seedHome;
        s_seedHome = nullptr;
    }

    // With `scans`, the scan engine, the task bodies of scans and the rivals store too.
    static ServiceSeeds seedsWithKeywords(bool scans = false)
    {
        ServiceSeeds seeds;
        if (scans) {
            addScanRows(seeds);
            addChartRows(seeds);
        }
        addKeywordReadRows(seeds);
        addAiRows(seeds);
        addMeaningsTaskRow(seeds);
        addIdeaOperationRows(seeds, [](ServiceContainer &c) -> AskAiJson {
            return std::bind_front(&askAiJson, std::ref(c.resolve<AiGateway>()));
        });
        addKeywordNumberRows(seeds);
        addKeywordTableRows(seeds);
        // The rivals store is the scans' row; ideas keep their rivals in it, and the scan
        // engine is not part of this test.
        addRivalsStoreRow(seeds);
        // No secret is saved: the home's keyring is no part of the test.
        seeds.makeCredentialStore = &emptyCredentialStore;
        // The folders store is the shell's row; the shell is not part of this test.
        seeds.areaRows[foldersStoreRow] = [](ServiceContainer &c) {
            c.registerSingleton<FoldersRepository>(
                [](ServiceContainer &c) { return std::make_shared<FoldersRepository>(c.resolve<LocalDatabase>()); });
        };
        addChartRows(seeds);
        return seeds;
    }

    // The rows of the AI work also queue tasks: the scans, the finder and the bring job.
    static ServiceSeeds seedsFor(const nlohmann::ordered_json &golden, bool scans = false)
    {
        const bool queuesWork = golden.contains("ai") || golden.contains("aiProgram") || golden.value("tasks", false);
        ServiceSeeds seeds = seedsWithKeywords(scans || queuesWork);
        if (queuesWork) {
            addKeywordTaskRows(seeds);
            addScanRequestRows(seeds);
            addAiRows(seeds);
            addKeywordFinderRows(seeds);
        }
        return seeds;
    }

    // The AI of the row's settings: on, with the stand-in as its smart connection.
    static void turnAiOn(const ScopedHome &home, const nlohmann::ordered_json &golden, const AiOfRow &ai)
    {
        QFile file(home.filePath(QStringLiteral("settings.json")));
        AppSettings settings;
        if (file.exists()) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            settings = settingsFromJson(nlohmann::ordered_json::parse(file.readAll().toStdString()));
            file.close();
        }
        AiConnection connection;
        connection.id = QStringLiteral("main");
        connection.service = enumFromName<EAiService>(
            QString::fromStdString(golden.at("ai").value("service", std::string("otherService"))));
        connection.name = QStringLiteral("Stand-in");
        connection.address = ai.standIn.address();
        connection.context = 16384;
        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    }

    // A row with "store" routes the App Store and Google Play of the home's settings to
    // the python store module over the fake store, which finds what "store" says
    // ({"apps", "phrases"}); "starterMarkets" are the countries of new apps.
    static void routeToFakeStore(const ScopedHome &home, const nlohmann::ordered_json &golden,
                                 const StandInProgram *standIn = nullptr)
    {
        ASSERT_TRUE(s_store->isRunning());
        s_store->setAnswers(QJsonDocument::fromJson(QByteArray::fromStdString(golden.at("store").dump())).object());
        // "modules" names the fixture modules to add, in order (the python store module when
        // left out); "unset" the settings left without a value.
        AppSettings settings;
        for (const auto &module : golden.value("modules", nlohmann::ordered_json::array({"python-store"}))) {
            const QString id = QString::fromStdString(module.get<std::string>());
            const QDir fixture(fixtureModule(id));
            const QString folder = home.filePath(id);
            QDir().mkpath(folder);
            for (const QString &name : fixture.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(fixture.filePath(name), QDir(folder).filePath(name)));
            // A folder without a manifest is added as it is: it loads with its problem.
            if (!QFile::exists(QDir(folder).filePath(QStringLiteral("quorvel-module.json")))) {
                settings.modules.push_back({id, folder, {}, std::nullopt});
                continue;
            }
            // Task rows ask the store many times: a millisecond apart, they end in a moment.
            if (id == QLatin1String("python-store") &&
                (golden.contains("ai") || golden.contains("aiProgram") || golden.value("tasks", false))) {
                QFile manifest(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
                ASSERT_TRUE(manifest.open(QIODevice::ReadWrite));
                auto json = nlohmann::ordered_json::parse(manifest.readAll().toStdString());
                json["limit"] = nlohmann::ordered_json{{"every", 0.001}};
                manifest.resize(0);
                manifest.write(QByteArray::fromStdString(json.dump()));
            }
            // The routes hold from the manual clock's day, which the answers' sources show.
            settings = settingsWithModule(settings, {id, folder, {}, std::nullopt}, readModuleFolder(folder),
                                          QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        }
        // A module on Node finds the tests' npm packages from the home's folder.
        if (golden.value("nodeModules", false))
            ASSERT_TRUE(QFile::link(QDir(fixturePath(QStringLiteral("../node_modules"))).absolutePath(),
                                    home.filePath(QStringLiteral("node_modules"))));
        ModuleSetting storeUrl;
        storeUrl.key = QStringLiteral("storeUrl");
        const auto unset = golden.value("unset", nlohmann::ordered_json::array());
        if (std::find(unset.begin(), unset.end(), "storeUrl") == unset.end())
            settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), s_store->address()}};
        settings.starterMarkets.clear();
        for (const auto &market : golden.value("starterMarkets", nlohmann::ordered_json::array({"us", "gp-us"})))
            settings.starterMarkets.append(QString::fromStdString(market.get<std::string>()));
        if (standIn)
            settings = withStandInAi(settings, standIn->address(QStringLiteral("/v1")));
        writeSettings(home, settings);
    }

    static void writeSettings(const ScopedHome &home, const AppSettings &settings)
    {
        QFile file(home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    }

    // A row's "seedFile" (in tests/fixtures/actions/) is run over the common seed first.
    static void addSeedFile(const QString &path, const nlohmann::ordered_json &golden)
    {
        if (golden.contains("seedFile"))
            pythonScript(path,
                         fixturePath(QStringLiteral("actions/") +
                                     QString::fromStdString(golden.at("seedFile").get<std::string>())));
    }

    // A row with "settings" starts from the default settings (or the store's) with those
    // keys put over them (number files and the sources that lead, say).
    static void writeRowSettings(const ScopedHome &home, const nlohmann::ordered_json &golden)
    {
        QFile file(home.filePath(QStringLiteral("settings.json")));
        // Over the store's routes when the row has them too.
        nlohmann::json settings = nlohmann::json::parse(settingsToJson(AppSettings()).dump());
        if (file.open(QIODevice::ReadOnly)) {
            settings = nlohmann::json::parse(file.readAll().toStdString());
            file.close();
        }
        settings.merge_patch(nlohmann::json::parse(golden.at("settings").dump()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(settings.dump()));
    }

    // In Russian the messages change; kinds, hints and choices stay byte for byte.
    // The seed a table's rows start from, and whether its calls need the scans.
    struct Stage
    {
        QString seed;
        bool scans = false;
    };
    static Stage stageOne() { return {s_seedPath, false}; }
    static Stage stageTwo() { return {s_stage2SeedPath, true}; }
    static Stage stageTwoKeywords() { return {s_keywordsSeedPath, false}; }

    void runRowInRussian(const Row &row, const Stage &stage = stageOne())
    {
        SCOPED_TRACE("ru: " + row.label());
        const auto &golden = row.golden;
        ScopedHome home;
        ASSERT_TRUE(QFile::copy(stage.seed, LocalDatabase::defaultFilePath()));
        addSeedFile(LocalDatabase::defaultFilePath(), golden);
        if (golden.contains("store"))
            routeToFakeStore(home, golden);
        if (golden.contains("settings"))
            writeRowSettings(home, golden);
        std::optional<AiOfRow> ai;
        if (golden.contains("ai")) {
            ai.emplace(golden.at("ai").value("answers", nlohmann::ordered_json::object()));
            turnAiOn(home, golden, *ai);
        }
        auto previousClock =
            setAppClock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)));
        auto services = awaitTask(registerServices(seedsFor(golden, stage.scans)));
        auto &language = texts::TranslationSettings::instance();
        awaitTask(language.setAppLanguage(texts::AppLocale::ru));
        const ActionRegistry registry(services, [] { return QStringList{knownSecret}; });
        std::optional<OperationError> error;
        try {
            awaitTask(runAction(registry, QString::fromStdString(golden.at("call").get<std::string>()),
                                golden.value("args", nlohmann::ordered_json::object()), ActionCallContext{}));
        } catch (const OperationError &failure) {
            error = failure;
        }
        awaitTask(language.setAppLanguage(texts::AppLocale::en));
        awaitTask(services->disposeAll());
        setAppClock(previousClock);
        ASSERT_TRUE(error);
        auto expected = golden.at("error");
        auto actual = operationErrorToJson(*error);
        const std::string englishMessage = expected.at("message").get<std::string>();
        const std::string message = actual.at("message").get<std::string>();
        // Texts that come from outside the tables (the database's) stay.
        const bool fromTable = englishMessage.rfind("<contains:", 0) != 0;
        if (fromTable) {
            EXPECT_NE(message, englishMessage);
        }
        EXPECT_FALSE(message.empty());
        expected.erase("message");
        actual.erase("message");
        EXPECT_EQ(actual, expected);
    }

    void runRow(const Row &row, const Stage &stage = stageOne())
    {
        SCOPED_TRACE(row.label());
        const auto &golden = row.golden;
        ScopedHome home;
        const QString path = LocalDatabase::defaultFilePath();
        ASSERT_TRUE(QFile::copy(stage.seed, path));
        addSeedFile(path, golden);
        // A row may make the file refuse a write (a trigger that raises) before the call.
        if (golden.contains("setup")) {
            const QString script = home.filePath(QStringLiteral("setup.sql"));
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(golden.at("setup").get<std::string>()));
            file.close();
            pythonScript(path, script);
        }
        // A row with "aiProgram" has the stand-in program play an OpenAI-style service
        // from that scenario.
        std::optional<StandInProgram> standIn;
        if (golden.contains("aiProgram")) {
            standIn.emplace(golden.at("aiProgram"));
            ASSERT_TRUE(standIn->isRunning());
        }
        if (golden.contains("store"))
            routeToFakeStore(home, golden, standIn ? &*standIn : nullptr);
        else if (standIn)
            writeSettings(home, withStandInAi(AppSettings(), standIn->address(QStringLiteral("/v1"))));
        if (golden.contains("settings"))
            writeRowSettings(home, golden);
        std::optional<AiOfRow> ai;
        if (golden.contains("ai")) {
            ai.emplace(golden.at("ai").value("answers", nlohmann::ordered_json::object()));
            turnAiOn(home, golden, *ai);
        }
        auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
        auto previousClock = setAppClock(clock);
        auto services = awaitTask(registerServices(seedsFor(golden, stage.scans)));
        EventLog log;
        log.listen(*services);
        // "before": calls run first (their answers and errors are not compared), the clock
        // moved on ("advance", seconds), or the AI settings changed ("changeAi").
        for (const auto &step : golden.value("before", nlohmann::ordered_json::array())) {
            if (step.contains("advance"))
                clock->advance(step.at("advance").get<qint64>() * 1000);
            if (step.value("changeAi", false)) {
                SettingsStore &store = services->resolve<SettingsStore>();
                AppSettings changed = store.current();
                changed.aiFallback = changed.aiSmart;
                awaitTask(store.saveSettings(changed));
            }
            if (step.contains("call")) {
                const ActionRegistry first(services);
                try {
                    awaitTask(runAction(first, QString::fromStdString(step.at("call").get<std::string>()),
                                        step.value("args", nlohmann::ordered_json::object()), ActionCallContext{}));
                } catch (const OperationError &) {
                }
            }
        }
        // The store's log times its requests in seconds since the epoch.
        const double startedAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        int listingSaves = 0;
        QObject::connect(&services->resolve<ListingsStore>(), &ListingsStore::listingSaved,
                         [&listingSaves] { ++listingSaves; });

        const QString call = QString::fromStdString(golden.at("call").get<std::string>());
        const nlohmann::ordered_json args = golden.value("args", nlohmann::ordered_json::object());
        if (golden.contains("check")) {
            QStringList expected;
            for (const auto &problem : golden.at("check"))
                expected.append(QString::fromStdString(problem.get<std::string>()));
            const ToolCatalogEntry *entry = findCatalogEntry(call);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(checkArguments(*entry, args), expected);
        }

        const ActionRegistry registry(services, [] { return QStringList{knownSecret}; });
        ActionCallContext context;
        context.origin = EActionOrigin::agent;
        // What the call reports as it goes: [done, total, step], null for what it leaves out.
        nlohmann::ordered_json progress = nlohmann::ordered_json::array();
        context.progress = [&progress](std::optional<int> done, std::optional<int> total, std::optional<QString> step) {
            nlohmann::ordered_json report = nlohmann::ordered_json::array();
            report.push_back(done ? nlohmann::ordered_json(*done) : nlohmann::ordered_json());
            report.push_back(total ? nlohmann::ordered_json(*total) : nlohmann::ordered_json());
            report.push_back(step ? nlohmann::ordered_json(step->toStdString()) : nlohmann::ordered_json());
            progress.push_back(std::move(report));
        };
        std::optional<nlohmann::ordered_json> answer;
        std::optional<OperationError> error;
        try {
            answer = awaitTask(runAction(registry, call, args, context));
        } catch (const OperationError &failure) {
            error = failure;
        }
        // An added app's other listings are read on after the answer: the row waits for
        // them, so that no read outlives the services.
        if (golden.contains("listingSaves")) {
            const int expected = golden.at("listingSaves").get<int>();
            EXPECT_TRUE(spinUntil([&] { return listingSaves >= expected; })) << listingSaves << " listings saved";
        }
        // The store's pages the call asked for, in order, once as many have come; with
        // "storeRequestsFirst", the first of them (a task the call queued asks on).
        if (golden.contains("storeRequests") || golden.contains("storeRequestsFirst")) {
            const bool first = golden.contains("storeRequestsFirst");
            const auto expected = golden.at(first ? "storeRequestsFirst" : "storeRequests");
            const auto asked = [&] {
                nlohmann::ordered_json paths = nlohmann::ordered_json::array();
                for (const auto &request : s_store->requests())
                    if (request.time >= startedAt)
                        paths.push_back(request.path.toStdString());
                return paths;
            };
            spinUntil([&] { return asked().size() >= expected.size(); });
            auto pages = asked();
            if (first && pages.size() > expected.size())
                pages.erase(pages.begin() + std::ptrdiff_t(expected.size()), pages.end());
            EXPECT_EQ(pages, expected);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        if (golden.contains("answer")) {
            ASSERT_TRUE(answer) << (error ? operationErrorToJson(*error).dump() : "");
            EXPECT_TRUE(matches(keepingOrder(golden.at("answer")), keepingOrder(*answer))) << answer->dump();
        }
        if (golden.contains("error")) {
            ASSERT_TRUE(error) << (answer ? answer->dump() : "");
            const auto actual = operationErrorToJson(*error);
            EXPECT_TRUE(matches(keepingOrder(golden.at("error")), keepingOrder(actual))) << actual.dump();
        }
        if (golden.contains("progress"))
            EXPECT_EQ(progress, golden.at("progress")) << progress.dump();
        // The AI's questions, in the order they came.
        if (golden.contains("aiAsked")) {
            ASSERT_TRUE(ai);
            EXPECT_EQ(nlohmann::ordered_json(ai->asked), golden.at("aiAsked"));
        }
        const nlohmann::ordered_json events(log.events);
        EXPECT_TRUE(matches(golden.value("events", nlohmann::ordered_json::array()), events)) << events.dump();
        if (golden.contains("taskSteps")) {
            const nlohmann::ordered_json steps(log.taskSteps);
            EXPECT_TRUE(matches(golden.at("taskSteps"), steps)) << steps.dump();
        }
        if (golden.contains("aiRequests")) {
            const auto asked = aiRequestsOf(*standIn);
            EXPECT_TRUE(matches(golden.at("aiRequests"), asked)) << asked.dump();
        }

        awaitTask(services->disposeAll());
        services.reset();
        setAppClock(previousClock);
        for (const auto &check : golden.value("rows", nlohmann::ordered_json::array())) {
            const auto rows = pythonRows(path, QString::fromStdString(check.at("sql").get<std::string>()));
            EXPECT_TRUE(matches(keepingOrder(check.at("expect")), rows)) << check.at("sql") << " read " << rows.dump();
        }
        const auto integrity = pythonRows(path, QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(integrity.dump(), R"([{"integrity_check":"ok"}])");
    }

    static ScopedHome *s_seedHome;
    static QString s_seedPath;
    static QString s_stage2SeedPath;
    static QString s_keywordsSeedPath;
    static FakeStore *s_store;
};

FakeStore *GoldenActions::s_store = nullptr;
ScopedHome *GoldenActions::s_seedHome = nullptr;
QString GoldenActions::s_seedPath;
QString GoldenActions::s_stage2SeedPath;
QString GoldenActions::s_keywordsSeedPath;

} // namespace

TEST_F(GoldenActions, StageOneErrorsInRussian)
{
    for (const QString table : {QStringLiteral("stage1.jsonl"), QStringLiteral("stage1_add.jsonl"),
                                QStringLiteral("stage3_find.jsonl"), QStringLiteral("stage3_ai.jsonl")})
        for (const auto &row : readTable(table))
            if (row.golden.contains("error") && !row.golden.contains("setup") && !row.golden.contains("ai") &&
                !row.golden.contains("aiProgram") && !row.golden.contains("before"))
                runRowInRussian(row);
}

// Adding apps from the stores, through the python store module and the fake store.
TEST_F(GoldenActions, StageOneAddTable)
{
    const auto rows = readTable(QStringLiteral("stage1_add.jsonl"));
    ASSERT_GE(rows.size(), 8u);
    for (const auto &row : rows)
        runRow(row);
}

// The store reads, rivals and scans of stage two, through the python store module and
// the fake store.
TEST_F(GoldenActions, StageTwoStoreTable)
{
    const auto rows = readTable(QStringLiteral("stage2_store.jsonl"));
    ASSERT_GE(rows.size(), 10u);
    for (const auto &row : rows)
        runRow(row, stageTwo());
}

// The sources of the stores: the modules' descriptions, their routes, and the module
// check over the python store module and the fake store.
TEST_F(GoldenActions, StageTwoSourcesTable)
{
    const auto rows = readTable(QStringLiteral("stage2_sources.jsonl"));
    ASSERT_GE(rows.size(), 10u);
    for (const auto &row : rows)
        runRow(row);
}

TEST_F(GoldenActions, StageTwoErrorsInRussian)
{
    for (const auto &row : readTable(QStringLiteral("stage2_store.jsonl")))
        if (row.golden.contains("error") && !row.golden.contains("setup"))
            runRowInRussian(row, stageTwo());
    for (const auto &row : readTable(QStringLiteral("stage2_sources.jsonl")))
        if (row.golden.contains("error"))
            runRowInRussian(row);
}

TEST_F(GoldenActions, StageOneTable)
{
    const auto rows = readTable(QStringLiteral("stage1.jsonl"));
    ASSERT_GE(rows.size(), 30u);
    for (const auto &row : rows)
        runRow(row);
}

// Chart places and charts read from a seeded file of readings, cards and rivals.
TEST_F(GoldenActions, StageTwoChartsTable)
{
    const auto rows = readTable(QStringLiteral("stage2_charts.jsonl"));
    ASSERT_GE(rows.size(), 20u);
    for (const auto &row : rows)
        runRow(row);
    for (const auto &row : rows)
        if (row.golden.contains("error") && !row.golden.contains("setup"))
            runRowInRussian(row);
}

// The keyword reads over searches and numbers whose answers were worked out by hand.
TEST_F(GoldenActions, StageTwoKeywordsTable)
{
    const auto rows = readTable(QStringLiteral("stage2_keywords.jsonl"));
    ASSERT_GE(rows.size(), 1u);
    for (const auto &row : rows)
        runRow(row, stageTwoKeywords());
}

// app_overview leaves the places it read for the overview pages, as their own read does.
TEST_F(GoldenActions, OverviewLeavesThePlacesForThePages)
{
    ScopedHome home;
    ASSERT_TRUE(QFile::copy(s_keywordsSeedPath, LocalDatabase::defaultFilePath()));
    auto previousClock =
        setAppClock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)));
    auto services = awaitTask(registerServices(seedsWithKeywords()));
    const ActionRegistry registry(services);
    EXPECT_FALSE(services->make<KeywordHistoryUseCase>()->cached(QStringLiteral("a1")));
    ToolArgs args{{"app", "Notes"}};
    awaitTask(runAction(registry, QStringLiteral("app_overview"), std::move(args), ActionCallContext{}));
    const auto cached = services->make<KeywordHistoryUseCase>()->cached(QStringLiteral("a1"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->days, (QStringList{"2026-02-20", "2026-03-01", "2026-03-02"}));
    // "budget": third on 2026-02-20, second in the later of the two searches of today.
    ASSERT_TRUE(cached->placesOf("k1") && cached->placesOf("k3"));
    EXPECT_EQ(cached->placesOf("k1")->on(u"2026-02-20"), std::optional<std::optional<int>>(3));
    EXPECT_EQ(cached->placesOf("k1")->on(u"2026-03-02"), std::optional<std::optional<int>>(2));
    EXPECT_EQ(cached->placesOf("k3")->on(u"2026-03-02"),
              std::optional<std::optional<int>>(std::in_place, std::nullopt));
    awaitTask(services->disposeAll());
    services.reset();
    setAppClock(previousClock);
}

TEST_F(GoldenActions, StageTwoKeywordErrorsInRussian)
{
    for (const auto &row : readTable(QStringLiteral("stage2_keywords.jsonl")))
        if (row.golden.contains("error") && !row.golden.contains("setup"))
            runRowInRussian(row, stageTwoKeywords());
}

// Finding and bringing keywords, with the AI played by a stand-in and the store by the
// python store module.
TEST_F(GoldenActions, StageThreeFindTable)
{
    const auto rows = readTable(QStringLiteral("stage3_find.jsonl"));
    ASSERT_GE(rows.size(), 10u);
    for (const auto &row : rows)
        runRow(row);
}

// The AI work, against the OpenAI-style stand-in behind the real client.
TEST_F(GoldenActions, StageThreeAiTable)
{
    const auto rows = readTable(QStringLiteral("stage3_ai.jsonl"));
    ASSERT_GE(rows.size(), 4u);
    for (const auto &row : rows)
        runRow(row);
}

// checkArguments agrees with Ajv and jsonschema on every argument object of the table,
// except the rows that name why we differ on purpose (a blank required text, null, an
// unlisted argument).
TEST(GoldenArgumentChecks, AgreeWithOutsideValidators)
{
    std::map<std::string, std::vector<std::pair<std::string, nlohmann::ordered_json>>> byAction;
    std::vector<Row> all = readTable(QStringLiteral("stage1.jsonl"));
    for (const QString table : {QStringLiteral("stage1_add.jsonl"), QStringLiteral("stage2_store.jsonl"),
                                QStringLiteral("stage2_charts.jsonl"), QStringLiteral("stage2_keywords.jsonl"),
                                QStringLiteral("stage3_find.jsonl"), QStringLiteral("stage3_ai.jsonl"),
                                QStringLiteral("stage2_sources.jsonl"), QStringLiteral("stage3_listing.jsonl")})
        for (auto &row : readTable(table))
            all.push_back(std::move(row));
    for (const auto &row : all) {
        const auto &golden = row.golden;
        if (!golden.contains("check") || golden.contains("differs"))
            continue;
        byAction[golden.at("call").get<std::string>()].emplace_back(row.label(), golden);
    }
    ASSERT_GE(byAction.size(), 10u);
    for (const auto &[action, rows] : byAction) {
        const ToolCatalogEntry *entry = findCatalogEntry(QString::fromStdString(action));
        ASSERT_NE(entry, nullptr) << action;
        nlohmann::ordered_json schema = entry->inputSchema;
        schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
        std::vector<nlohmann::json> samples;
        for (const auto &[label, golden] : rows)
            samples.push_back(nlohmann::json::parse(golden.value("args", nlohmann::ordered_json::object()).dump()));
        const auto ajv = ajvVerdicts(schema, samples);
        const auto python = pythonVerdicts(schema, samples);
        ASSERT_TRUE(ajv.compiled && python.compiled) << action;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool passes = rows[i].second.at("check").empty();
            EXPECT_EQ(ajv.verdicts.at(i), passes) << rows[i].first;
            EXPECT_EQ(python.verdicts.at(i), passes) << rows[i].first;
        }
    }
}

namespace {

// A wrong JSON value for each type of the schemas.
std::vector<nlohmann::ordered_json> wrongValuesFor(const std::string &type)
{
    using J = nlohmann::ordered_json;
    if (type == "string")
        return {J(5), J(true), J::array(), J::object(), J(1.5)};
    if (type == "integer")
        return {J("5"), J(true), J::array(), J::object(), J(1.5)};
    if (type == "boolean")
        return {J("true"), J(1), J::array(), J::object()};
    if (type == "array")
        return {J("x"), J(5), J(true), J::object()};
    return {J("x"), J(5), J(true), J::array()};
}

} // namespace

// Every argument of every bound action, given a value of a wrong JSON type in an
// otherwise good call: "invalid" naming the argument, and nothing is written.
// The store check of keywords backs off from rate limits on the wait clock: 60, 180, …
// seconds, eleven waits; the twelfth limited answer in a row ends the run, and a keyword
// checked between them starts the count again.
// A meanings task stopped while the AI is asked ends stopped: the request is given up,
// no later chunk is asked and nothing is written.
TEST_F(GoldenActions, AStoppedMeaningsTaskAsksNoFurtherChunk)
{
    ScopedHome home;
    const QString path = LocalDatabase::defaultFilePath();
    ASSERT_TRUE(QFile::copy(s_seedPath, path));
    const QString script = home.filePath(QStringLiteral("setup.sql"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 60 German phrases more for Notes: two chunks.
    file.write("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
               "INSERT INTO d_b_keyword_items (uid, app_id, market_code, phrase, origin, brand, proof, muted, "
               "favorite, note, meaning, meaning_lang, since) SELECT 'w' || i, 'a1', 'de', 'wort ' || i, 'typed', 0, "
               "'unchecked', 0, 0, '', NULL, NULL, 1772355600 FROM n;");
    file.close();
    pythonScript(path, script);
    StandInProgram standIn(nlohmann::ordered_json{
        {"service", "openai"},
        {"models", {"m-1"}},
        {"rules", nlohmann::ordered_json::array({{{"path", "/v1/chat/completions"}, {"hold", true}}})}});
    ASSERT_TRUE(standIn.isRunning());
    writeSettings(home, withStandInAi(AppSettings(), standIn.address(QStringLiteral("/v1"))));
    auto services = awaitTask(registerServices(seedsWithKeywords()));
    const ActionRegistry registry(services);
    const auto started = awaitTask(services->make<StartMeaningsTaskUseCase>()->operator()(
        awaitTask(services->resolve<AppsRepository>().findAppById(QStringLiteral("a1"))).value(),
        std::optional<EActionOrigin>(EActionOrigin::agent)));
    ASSERT_TRUE(started);
    TaskQueue &queue = services->resolve<TaskQueue>();
    EXPECT_TRUE(spinUntil([&] { return standIn.requests().size() == 1; }));
    queue.stopTask(started->id);
    EXPECT_TRUE(spinUntil([&] { return queue.findTaskById(started->id)->isFinished(); }));
    const TaskRecord ended = *queue.findTaskById(started->id);
    EXPECT_EQ(ended.state, ETaskState::stopped);
    EXPECT_EQ(ended.done, 0);
    EXPECT_EQ(ended.total, 61); // with the seed's "budget app" of de
    // Given time to ask again, it does not.
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(standIn.requests().size(), 1u);
    awaitTask(services->disposeAll());
    services.reset();
    EXPECT_EQ(pythonRows(path,
                         QStringLiteral("SELECT count(*) AS n FROM d_b_keyword_items WHERE meaning_lang IS NOT "
                                        "NULL AND app_id = 'a1' AND market_code = 'de'")),
              (nlohmann::ordered_json{{{"n", 0}}}));
}

TEST_F(GoldenActions, KeywordCheckBacksOffAndEndsAtTheTwelfthLimit)
{
    struct Case
    {
        const char *name;
        int limitedFirst; // limited answers before the first keyword is answered
        int limitedSecond; // then before the second
        ETaskState state;
        int count;
        bool refused;
        int hintRequests;
        nlohmann::ordered_json proofs; // budget, tax
        qint64 waitedSeconds; // the back-off's sum; the pacing adds a second a request
    };
    const Case cases[] = {
        {"eleven limits are waited out", 11, 0, ETaskState::done, 2, false, 13, {"confirmed", "unconfirmed"}, 13500},
        {"a success between starts the count again",
         11,
         11,
         ETaskState::done,
         2,
         false,
         24,
         {"confirmed", "unconfirmed"},
         27000},
        {"the twelfth limit in a row ends the run",
         12,
         0,
         ETaskState::failed,
         0,
         true,
         12,
         {"unchecked", "unchecked"},
         13500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedHome home;
        const QString path = LocalDatabase::defaultFilePath();
        ASSERT_TRUE(QFile::copy(s_seedPath, path));
        routeToFakeStore(home, nlohmann::ordered_json{{"store", nlohmann::ordered_json::object()}});
        constexpr qint64 startedAt = 1'000'000'000;
        auto clock = std::make_shared<ManualWaitClock>(startedAt);
        auto previousClock = setWaitClock(clock);
        auto services = awaitTask(registerServices(seedsWithKeywords()));
        const int before = int(s_store->requests().size());
        // Each limited answer is a plan of its own, used once, in order.
        const auto limited = [](int count) {
            for (int i = 0; i < count; ++i)
                s_store->plan(QJsonObject{{"status", 429}, {"count", 1}});
        };
        limited(c.limitedFirst);
        // The second keyword's limits come after the first keyword's answer.
        if (c.limitedSecond > 0)
            s_store->plan(QJsonObject{{"delay", 0}, {"count", 1}});
        limited(c.limitedSecond);

        const ActionRegistry registry(services);
        std::optional<ActionAnswer> answer;
        auto running = [](const ActionRegistry &registry, std::optional<ActionAnswer> &out) -> QCoro::Task<void> {
            ToolArgs args = {
                {"app", "Notes"},
                {"keywords", {{{"keyword", "budget"}, {"market", "us"}}, {{"keyword", "tax"}, {"market", "us"}}}}};
            // Named: a braced temporary in a co_await expression is destroyed twice by GCC 12.
            const ActionCallContext context;
            out = co_await runAction(registry, QStringLiteral("keywords_check"), std::move(args), context);
        }(registry, answer);
        TaskQueue &queue = services->resolve<TaskQueue>();
        const auto ended = [&] {
            if (!answer)
                return false;
            for (const auto &task : queue.currentTaskList())
                if (task.kind == ETaskKind::checkKeywords && task.isActive())
                    return false;
            return true;
        };
        // Every wait is passed at once but a store call's limit (the module's 10-second
        // answer limit, set as the call starts): while it is pending the module is at work,
        // and the clock stands still meanwhile.
        constexpr qint64 answerLimit = 10'000'000;
        QElapsedTimer real;
        real.start();
        while (!ended() && real.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const auto next = clock->nextMoment();
            if (next && *next - clock->nowMicros() != answerLimit)
                clock->set(*next);
        }
        ASSERT_TRUE(ended());
        TaskRecord task;
        for (const auto &record : queue.currentTaskList())
            if (record.kind == ETaskKind::checkKeywords)
                task = record;
        EXPECT_EQ(task.state, c.state);
        EXPECT_EQ(task.count, c.count);
        EXPECT_EQ(task.refused, c.refused);
        int hints = 0;
        const auto requests = s_store->requests();
        for (int i = before; i < requests.size(); ++i)
            hints += requests[i].path.startsWith(QStringLiteral("/hints")) ? 1 : 0;
        EXPECT_EQ(hints, c.hintRequests);
        // Within less than the shortest back-off of the sum: no wait more, none less.
        const qint64 waited = (clock->nowMicros() - startedAt) / 1'000'000;
        EXPECT_GE(waited, c.waitedSeconds);
        EXPECT_LT(waited, c.waitedSeconds + 60);
        awaitTask(services->disposeAll());
        services.reset();
        setWaitClock(previousClock);
        const auto rows = pythonRows(path,
                                     QStringLiteral("SELECT proof FROM d_b_keyword_items WHERE uid IN ('k2', 'k4') "
                                                    "ORDER BY uid"));
        EXPECT_EQ(rows, (nlohmann::ordered_json{{{"proof", c.proofs[0]}}, {{"proof", c.proofs[1]}}}));
    }
}

TEST_F(GoldenActions, WrongTypesAreRefusedByName)
{
    const std::map<std::string, nlohmann::ordered_json> goodCalls = {
        {"keywords_star",
         {{"app", "Notes"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}, {"starred", true}}},
        {"keywords_hide",
         {{"app", "Notes"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}, {"hidden", true}, {"note", "n"}}},
        {"keywords_remove", {{"app", "Notes"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}}},
        {"keyword_rephrase", {{"app", "Notes"}, {"keyword", "tax"}, {"market", "us"}, {"phrase", "taxes"}}},
        {"keywords_add",
         {{"app", "Notes"},
          {"phrases", {"x"}},
          {"markets", {"us"}},
          {"meanings", {{"x", "y"}}},
          {"meaning_language", "en"}}},
        {"keywords_copy",
         {{"app", "Notes"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}, {"to", "a2"}, {"markets", {"us"}}}},
        {"folder_add", {{"name", "Later"}}},
        {"folder_rename", {{"folder", "Work"}, {"name", "Job"}}},
        {"folder_remove", {{"folder", "Work"}}},
        {"app_update", {{"app", "Notes"}, {"markets", {"us"}}, {"about", "x"}, {"kind", "mine"}, {"folder", "Games"}}},
        {"app_remove", {{"app", "Notes"}}},
        {"app_add", {{"query", "Notes"}, {"store", "appStore"}, {"market", "us"}, {"kind", "mine"}}},
        {"tasks_wait", {{"ids", nlohmann::ordered_json::array()}, {"seconds", 1}}},
        {"task_stop", {{"id", "t1"}}},
        {"charts_run", {{"app", "Notes"}}},
        {"charts_read", {{"app", "Notes"}}},
        {"chart_read", {{"app", "Notes"}, {"market", "us"}, {"category", "6000"}, {"chart", "paid"}, {"limit", 5}}},
        {"store_find_apps", {{"query", "chess"}, {"store", "appStore"}, {"market", "us"}, {"limit", 3}}},
        {"store_cards", {{"market", "us"}, {"ids", {"54321"}}}},
        {"store_listing", {{"market", "us"}, {"id", "54321"}}},
        {"store_hints", {{"market", "us"}, {"term", "ch"}}},
        {"rival_set", {{"app", "Notes"}, {"rival", "1001"}, {"state", "forget"}}},
        {"rivals_list", {{"app", "Notes"}, {"market", "us"}}},
        {"scan_run", {{"app", "Notes"}, {"markets", {"us"}}, {"again", false}}},
        {"keywords_scan", {{"app", "Notes"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}}},
        {"keywords_find",
         {{"app", "Notes"},
          {"markets", {"us"}},
          {"own_brand", true},
          {"other_brands", false},
          {"hint", "x"},
          {"scan", false}}},
        {"keywords_bring",
         {{"app", "Notes"}, {"to", {"de"}}, {"from", "us"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}}},
        {"store_results", {{"phrase", "chess"}, {"market", "us"}, {"limit", 5}}},
        {"store_chart", {{"market", "us"}, {"category", "6014"}, {"chart", "free"}, {"limit", 5}}},
        {"meanings_run", {{"app", "Notes"}}},
        {"keywords_check", {{"app", "Notes"}, {"keywords", {{{"keyword", "tax"}, {"market", "us"}}}}}},
        {"idea_merge", {{"idea", "i1"}, {"app", "Notes"}}},
        {"idea_link", {{"idea", "i1"}, {"query", "x"}, {"market", "us"}, {"kind", "mine"}}},
        {"directions_run", {{"idea", "i1"}, {"market", "us"}}},
        {"directions_read", {{"idea", "i1"}, {"market", "us"}}},
        {"idea_create",
         {{"name", "N"},
          {"about", "A"},
          {"store", "appStore"},
          {"markets", {"us"}},
          {"category", "6000"},
          {"phrases", {"x"}}}},
    };
    ScopedHome home;
    const QString path = LocalDatabase::defaultFilePath();
    ASSERT_TRUE(QFile::copy(s_seedPath, path));
    const QString everything = QStringLiteral(
        "SELECT 'app' AS t, id AS k, name || kind || coalesce(folder_id, '') || markets || about || \"order\" AS v "
        "FROM d_b_app_items UNION ALL SELECT 'keyword', uid, phrase || favorite || muted || note || "
        "coalesce(meaning, '') FROM d_b_keyword_items UNION ALL SELECT 'folder', id, name || \"order\" FROM "
        "d_b_folder_items ORDER BY 1, 2");
    const auto before = pythonRows(path, everything);
    auto services = awaitTask(registerServices(seedsWithKeywords()));
    const ActionRegistry registry(services);
    int cases = 0;
    for (const auto &[action, good] : goodCalls) {
        const ToolCatalogEntry *entry = findCatalogEntry(QString::fromStdString(action));
        ASSERT_NE(entry, nullptr) << action;
        for (const auto &[name, schema] : toolProperties(*entry)) {
            if (!good.contains(name.toStdString()))
                continue;
            for (const auto &wrong : wrongValuesFor(schema.at("type").get<std::string>())) {
                auto args = good;
                args[name.toStdString()] = wrong;
                const std::string label = action + " " + name.toStdString() + " = " + wrong.dump();
                ++cases;
                try {
                    awaitTask(runAction(registry, entry->name, args, ActionCallContext{}));
                    ADD_FAILURE() << label << " was taken";
                } catch (const OperationError &error) {
                    EXPECT_EQ(error.kind(), EActionFailure::invalid) << label;
                    EXPECT_EQ(error.message(), name + QStringLiteral(" has a wrong value.")) << label;
                }
            }
        }
    }
    EXPECT_GE(cases, 170);
    awaitTask(services->disposeAll());
    EXPECT_EQ(pythonRows(path, everything), before);
}

namespace {

std::vector<std::string> taskIdsOf(const nlohmann::ordered_json &answer)
{
    std::vector<std::string> ids;
    for (const auto &task : answer.at("tasks"))
        ids.push_back(task.at("id").get<std::string>());
    return ids;
}

std::string stateOf(const nlohmann::ordered_json &answer, std::size_t index = 0)
{
    return answer.at("tasks").at(index).at("state").get<std::string>();
}

} // namespace

// Scans asked for while others run: the first search of each case is slowed, so the
// first call's scan is still under way when the next call comes.
TEST_F(GoldenActions, ScansAskedWhileOthersRun)
{
    ScopedHome home;
    ASSERT_TRUE(QFile::copy(s_stage2SeedPath, LocalDatabase::defaultFilePath()));
    routeToFakeStore(home, nlohmann::ordered_json{{"store", nlohmann::ordered_json::object()}});
    const auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    auto previousClock = setAppClock(clock);
    auto services = awaitTask(registerServices(seedsWithKeywords(true)));
    const ActionRegistry registry(services);
    const auto call = [&](const char *name, nlohmann::ordered_json args) {
        return runAction(registry, QString::fromLatin1(name), std::move(args), ActionCallContext{});
    };
    // Each next call comes once the calls before it have queued their scans.
    const auto activeScans = [&] {
        int count = 0;
        for (const TaskRecord &task : services->resolve<TaskQueue>().currentTaskList())
            count += task.kind == ETaskKind::scan && task.isActive() ? 1 : 0;
        return count;
    };
    const auto untilActive = [&](int count) { ASSERT_TRUE(spinUntil([&] { return activeScans() >= count; })); };
    // A minute on between cases: what a case searched is older than the next one's calls.
    const auto slowNextSearch = [&clock] {
        clock->advance(60 * 1000);
        s_store->plan(QJsonObject{{QStringLiteral("delay"), 2.0}, {QStringLiteral("count"), 1}});
    };
    // The next search is refused for ten minutes: its scan waits, running, until stopped.
    const auto refuseNextSearch = [] {
        s_store->plan(QJsonObject{
            {QStringLiteral("status"), 429}, {QStringLiteral("retryAfter"), 600}, {QStringLiteral("count"), 1}});
    };
    const auto waitingScanOf = [&](const QString &appId) {
        for (const TaskRecord &task : services->resolve<TaskQueue>().currentTaskList())
            if (task.kind == ETaskKind::scan && task.appId == appId && task.isActive() && task.retryAfter)
                return true;
        return false;
    };
    using J = nlohmann::ordered_json;
    const J usScan = {{"app", "Sudoku Daily"}, {"markets", {"us"}}};
    const J sudokuUs = {{"keyword", "sudoku"}, {"market", "us"}};
    const J puzzleUs = {{"keyword", "puzzle"}, {"market", "us"}};
    const J sudokuDe = {{"keyword", "sudoku"}, {"market", "de"}};

    {
        SCOPED_TRACE("the same scan asked twice is one task");
        slowNextSearch();
        auto first = call("scan_run", usScan);
        untilActive(1);
        auto second = call("scan_run", usScan);
        const J firstAnswer = awaitTask(std::move(first));
        const J secondAnswer = awaitTask(std::move(second));
        EXPECT_EQ(taskIdsOf(firstAnswer), taskIdsOf(secondAnswer)) << secondAnswer.dump();
    }
    {
        SCOPED_TRACE("again stops the running full scan and queues a new one");
        // A new day: everything is due again, and the first scan is still at it when
        // the second comes.
        clock->advance(24 * 60 * 60 * 1000);
        refuseNextSearch();
        auto first = call("scan_run", usScan);
        ASSERT_TRUE(spinUntil([&] { return waitingScanOf(QStringLiteral("m1")); }, std::chrono::seconds(30)));
        J again = usScan;
        again["again"] = true;
        auto second = call("scan_run", again);
        const J firstAnswer = awaitTask(std::move(first));
        const J secondAnswer = awaitTask(std::move(second));
        EXPECT_NE(taskIdsOf(firstAnswer), taskIdsOf(secondAnswer));
        EXPECT_EQ(stateOf(firstAnswer), "stopped") << firstAnswer.dump();
        // The new scan runs to its end (the answer may come before it does).
        const QString newId = QString::fromStdString(taskIdsOf(secondAnswer).at(0));
        EXPECT_TRUE(spinUntil([&] {
            for (const TaskRecord &task : services->resolve<TaskQueue>().currentTaskList())
                if (task.id == newId)
                    return task.state == ETaskState::done;
            return false;
        })) << secondAnswer.dump();
    }
    {
        SCOPED_TRACE("keywords in a running keyword scan are left to it");
        // A scan of keywords searches them again from its start: a minute on, the
        // searches of the scans before are older.
        clock->advance(60 * 1000);
        slowNextSearch();
        auto running = call("keywords_scan", J{{"app", "m1"}, {"keywords", {sudokuUs, puzzleUs}}});
        untilActive(1);
        auto wider = call("keywords_scan", J{{"app", "m1"}, {"keywords", {puzzleUs, sudokuDe, sudokuUs}}});
        untilActive(2);
        auto covered = call("keywords_scan", J{{"app", "m1"}, {"keywords", {puzzleUs}}});
        const J runningAnswer = awaitTask(std::move(running));
        const J widerAnswer = awaitTask(std::move(wider));
        const J coveredAnswer = awaitTask(std::move(covered));
        const auto runningIds = taskIdsOf(runningAnswer);
        ASSERT_EQ(runningIds.size(), 1u);
        const auto widerIds = taskIdsOf(widerAnswer);
        ASSERT_EQ(widerIds.size(), 2u) << widerAnswer.dump();
        // The new scan of the third keyword first, then the one already going over two.
        EXPECT_NE(widerIds[0], runningIds[0]);
        EXPECT_EQ(widerIds[1], runningIds[0]);
        EXPECT_EQ(widerAnswer.at("tasks").at(0).at("markets"), J({"de"})) << widerAnswer.dump();
        // Nothing is left to queue: the answer is the scan that covers the keyword.
        EXPECT_EQ(taskIdsOf(coveredAnswer), runningIds) << coveredAnswer.dump();
    }
    {
        SCOPED_TRACE("a running full scan is not a scan of the keywords");
        slowNextSearch();
        // Again: what was searched today is searched once more, so the scan is under way.
        J fullAgain = usScan;
        fullAgain["again"] = true;
        auto full = call("scan_run", fullAgain);
        untilActive(1);
        auto keywords = call("keywords_scan", J{{"app", "m1"}, {"keywords", {sudokuUs}}});
        const J fullAnswer = awaitTask(std::move(full));
        const J keywordsAnswer = awaitTask(std::move(keywords));
        const auto fullIds = taskIdsOf(fullAnswer);
        for (const auto &id : taskIdsOf(keywordsAnswer))
            EXPECT_NE(id, fullIds.at(0)) << keywordsAnswer.dump();
    }
    awaitTask(services->disposeAll());
    services.reset();
    setAppClock(previousClock);
}

// Following a new rival of an app whose store's charts are read queues the app's charts
// task, so that the competitor's chart places come; an idea, or a mark of "not a
// competitor", queues none. The card of a rival among the leaders needs no search.
TEST_F(GoldenActions, FollowingQueuesTheChartsOfAnApp)
{
    ScopedHome home;
    ASSERT_TRUE(QFile::copy(s_stage2SeedPath, LocalDatabase::defaultFilePath()));
    using J = nlohmann::ordered_json;
    routeToFakeStore(home, J{{"store", {{"phrases", {{"1006", {"1006"}}}}}}});
    auto previousClock =
        setAppClock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)));
    auto services = awaitTask(registerServices(seedsWithKeywords(true)));
    const ActionRegistry registry(services);
    const double startedAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const auto chartTasksOf = [&](const QString &appId) {
        int count = 0;
        for (const TaskRecord &task : services->resolve<TaskQueue>().currentTaskList())
            count += task.kind == ETaskKind::charts && task.appId == appId ? 1 : 0;
        return count;
    };
    const auto run = [&](J args) {
        return awaitTask(runAction(registry, QStringLiteral("rival_set"), std::move(args), ActionCallContext{}));
    };

    run(J{{"app", "m1"}, {"rival", "1001"}, {"state", "follow"}});
    EXPECT_EQ(chartTasksOf(QStringLiteral("m1")), 1);
    run(J{{"app", "m1"}, {"rival", "1000"}, {"state", "ignore"}});
    EXPECT_EQ(chartTasksOf(QStringLiteral("m1")), 1);
    run(J{{"app", "i1"}, {"rival", "1006"}, {"state", "follow"}});
    EXPECT_EQ(chartTasksOf(QStringLiteral("i1")), 0);
    // The leaders gave Chess Puzzles and Chess Master; only the idea's rival was searched.
    QStringList searches;
    for (const auto &request : s_store->requests())
        if (request.time >= startedAt && request.path.startsWith(QStringLiteral("/search")))
            searches << request.path;
    EXPECT_EQ(searches, QStringList{QStringLiteral("/search?term=1006&country=us")});

    awaitTask(services->disposeAll());
    services.reset();
    setAppClock(previousClock);
}

// store_results keeps the day's search: asked again the same day (later on the manual
// clock) the store is not asked and the answer is the same; the next day it searches anew.
TEST_F(GoldenActions, StoreResultsAskTheStoreOnceADay)
{
    ScopedHome home;
    ASSERT_TRUE(QFile::copy(s_stage2SeedPath, LocalDatabase::defaultFilePath()));
    using J = nlohmann::ordered_json;
    routeToFakeStore(home, J{{"store", J::object()}});
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    auto previousClock = setAppClock(clock);
    auto services = awaitTask(registerServices(seedsWithKeywords(true)));
    const ActionRegistry registry(services);
    const double startedAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const auto searches = [&] {
        int count = 0;
        for (const auto &request : s_store->requests())
            count += request.time >= startedAt && request.path == QStringLiteral("/search?term=budget&country=us");
        return count;
    };
    const auto ask = [&] {
        return awaitTask(runAction(registry, QStringLiteral("store_results"), J{{"phrase", "budget"}, {"market", "us"}},
                                   ActionCallContext{}));
    };

    const J first = ask();
    EXPECT_TRUE(spinUntil([&] { return searches() == 1; }));
    clock->advance(6 * 3600 * 1000);
    const J second = ask();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first.at("searchedAt"), "2026-03-02T09:30:00.000Z");
    EXPECT_EQ(first.at("total"), 4);

    clock->advance(18 * 3600 * 1000);
    const J nextDay = ask();
    EXPECT_EQ(nextDay.at("day"), "2026-03-03");
    EXPECT_EQ(nextDay.at("searchedAt"), "2026-03-03T09:30:00.000Z");
    EXPECT_TRUE(spinUntil([&] { return searches() == 2; })) << searches();

    awaitTask(services->disposeAll());
    services.reset();
    setAppClock(previousClock);
}

namespace {

// The key of the careless module, with what a web address and a form make of it.
const QString echoedSecret = QStringLiteral("ek live/key+77&ü");

QStringList formsOf(const QString &secret)
{
    return {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret, "/")),
            QString::fromLatin1(QUrl::toPercentEncoding(secret, " ")).replace(QLatin1Char(' '), QLatin1Char('+'))};
}

QStringList formsFoundIn(const QString &text, const QString &secret)
{
    QStringList found;
    for (const QString &form : formsOf(secret))
        if (text.contains(form))
            found << form;
    return found;
}

} // namespace

// A module that repeats its key (as it is, percent-encoded and form-encoded) in its log,
// in a failure and in card names: the key reaches no answer, no error, no log line and
// no file of the home, though the registry was told of no secret.
TEST_F(GoldenActions, AModuleKeyEchoedIsMaskedEverywhere)
{
    ScopedHome home;
    ASSERT_TRUE(QFile::copy(s_stage2SeedPath, LocalDatabase::defaultFilePath()));
    const QDir fixture(fixturePath(QStringLiteral("actions/echo-store")));
    const QString folder = home.filePath(QStringLiteral("echo-store"));
    QDir().mkpath(folder);
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        ASSERT_TRUE(
            QFile::copy(fixture.filePath(QString::fromLatin1(name)), QDir(folder).filePath(QString::fromLatin1(name))));
    AppSettings settings;
    settings =
        settingsWithModule(settings, {QStringLiteral("echo-store"), folder, {QStringLiteral("apiKey")}, std::nullopt},
                           readModuleFolder(folder), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    {
        QFile file(home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    }
    ServiceSeeds seeds = seedsWithKeywords(true);
    seeds.makeCredentialStore = [] {
        CredentialEntryOps ops;
        ops.read = [](const QString &name) {
            return name.endsWith(QStringLiteral("echo-store/apiKey"))
                ? std::optional<CredentialEntryOps::Entry>(CredentialEntryOps::Entry{echoedSecret.toUtf8(), {}})
                : std::nullopt;
        };
        ops.write = [](const QString &, const QByteArray &, const QString &) {};
        ops.remove = [](const QString &) { return false; };
        return std::make_shared<CredentialStore>(ops);
    };
    test::LogCapture log;
    auto services = awaitTask(registerServices(std::move(seeds)));
    const ActionRegistry registry(services);
    using J = nlohmann::ordered_json;
    const std::vector<std::pair<QString, J>> calls = {
        {QStringLiteral("store_hints"), J{{"market", "us"}, {"term", "ch"}}},
        {QStringLiteral("store_cards"), J{{"market", "us"}, {"ids", {"123456"}}}},
        {QStringLiteral("store_find_apps"), J{{"query", "chess"}, {"store", "appStore"}, {"market", "us"}}},
    };
    int failures = 0;
    for (const auto &[name, args] : calls) {
        SCOPED_TRACE(name.toStdString());
        QString text;
        try {
            text = QString::fromStdString(awaitTask(runAction(registry, name, args, ActionCallContext{})).dump());
            EXPECT_TRUE(text.contains(QStringLiteral("Key \u2022\u2022\u2022"))) << text.toStdString();
        } catch (const OperationError &error) {
            ++failures;
            text = QString::fromStdString(operationErrorToJson(error).dump());
            EXPECT_EQ(name, QStringLiteral("store_hints")) << text.toStdString();
        }
        EXPECT_EQ(formsFoundIn(text, echoedSecret), QStringList()) << text.toStdString();
    }
    EXPECT_EQ(failures, 1);
    // The module's log came through, masked.
    EXPECT_FALSE(log.linesWith(QStringLiteral("echo-store: asked with")).isEmpty());
    EXPECT_EQ(formsFoundIn(log.lines().join(QLatin1Char('\n')), echoedSecret), QStringList());
    awaitTask(services->disposeAll());
    services.reset();

    QDirIterator files(home.filePath(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(formsFoundIn(QString::fromUtf8(file.readAll()), echoedSecret), QStringList()) << path.toStdString();
    }
}

// A cancelled store_cards or store_chart fails "stopped" and gives nothing of what it
// read; cards are asked between the stops, never after one.
TEST_F(GoldenActions, StoppedStoreReadsAnswerNothing)
{
    ScopedHome home;
    ASSERT_TRUE(QFile::copy(s_stage2SeedPath, LocalDatabase::defaultFilePath()));
    using J = nlohmann::ordered_json;
    routeToFakeStore(home, J{{"store", J::object()}});
    auto previousClock =
        setAppClock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)));
    auto services = awaitTask(registerServices(seedsWithKeywords(true)));
    const ActionRegistry registry(services);
    const double startedAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const std::vector<std::pair<QString, J>> calls = {
        {QStringLiteral("store_cards"), J{{"market", "us"}, {"ids", {"1000", "1001", "1002", "1003"}}}},
        {QStringLiteral("store_chart"), J{{"market", "us"}, {"category", "6014"}}},
    };
    for (const auto &[name, args] : calls) {
        SCOPED_TRACE(name.toStdString());
        ActionCallContext context;
        context.token->cancel();
        try {
            awaitTask(runAction(registry, name, args, context));
            ADD_FAILURE() << "answered";
        } catch (const OperationError &error) {
            EXPECT_EQ(error.kind(), EActionFailure::stopped);
            EXPECT_EQ(error.message(), QStringLiteral("Stopped before it was done."));
        }
    }
    // No cards were asked; the chart's one request is all.
    QStringList asked;
    for (const auto &request : s_store->requests())
        if (request.time >= startedAt)
            asked << request.path.section(QLatin1Char('?'), 0, 0);
    EXPECT_FALSE(asked.contains(QStringLiteral("/apps"))) << asked.join(QLatin1Char(' ')).toStdString();

    awaitTask(services->disposeAll());
    services.reset();
    setAppClock(previousClock);
}

// Reading, checking, saving and fetching an app's listing, then the error rows again in
// Russian.
TEST_F(GoldenActions, StageThreeListingTable)
{
    const auto rows = readTable(QStringLiteral("stage3_listing.jsonl"));
    ASSERT_GE(rows.size(), 15u);
    for (const auto &row : rows)
        runRow(row);
    for (const auto &row : rows)
        if (row.golden.contains("error") && !row.golden.contains("setup") && !row.golden.contains("before"))
            runRowInRussian(row);
}
