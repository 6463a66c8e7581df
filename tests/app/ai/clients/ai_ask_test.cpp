// The ai_ask program over a settings file and the stand-in program: each operation
// prints what the connection's client gives, or {"kind", "message"} and exits 1.

#include "standin_program.h"

#include "tests/support/keyring_session.h"
#include "tests/support/await_task.h"

#include "app/core/secrets/credential_store.h"

#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

const QString key = QStringLiteral("sk-ask-7Yh2Qp");

struct AskRun
{
    int exitCode = -1;
    json output;
};

class AiAsk : public ::testing::Test
{
protected:
    // A settings file with the connection, its key stored (unless none) and the smart role on it.
    void writeSettings(EAiService service, const QString &address, const QString &model,
                       const std::optional<QString> &storedKey = key)
    {
        AppSettings settings = defaultSettings();
        AiConnection connection;
        connection.id = "c1";
        connection.service = service;
        connection.name = "Mine";
        connection.address = address;
        connection.context = 16384;
        // This date only says that a key exists; the key itself goes into the secrets file below.
        // Both follow storedKey, so the two files agree.
        if (storedKey)
            connection.keySavedAt = QDateTime::currentDateTime();
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{"c1", model, EAiEffort::auto_};
        // Written out and closed by its destructor when this function returns, so before a test
        // starts the program.
        QFile file(folder.filePath("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        QFile secrets(folder.filePath("secrets.json"));
        ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
        // Written without a key too, as {}, because ask() passes the path of this file whether or
        // not it holds one.
        secrets.write(
            QByteArray::fromStdString((storedKey ? json{{"ai/c1", storedKey->toStdString()}} : json::object()).dump()));
    }
    // The key comes from the secrets file, or with `fromKeyring` from the test's private keyring.
    AskRun ask(const QString &connection, const QString &operation, QStringList options = {}, bool fromKeyring = false)
    {
        QProcess program;
        if (!fromKeyring)
            options = QStringList{"--secrets", folder.filePath("secrets.json")} + options;
        program.start(QStringLiteral(QUORVEL_AI_ASK),
                      options << folder.filePath("settings.json") << connection << operation);
        EXPECT_TRUE(program.waitForFinished(60000));
        const QByteArray out = program.readAllStandardOutput();
        // The last argument turns parse exceptions off: output that is not JSON gives a discarded
        // value, and the comparison in the test fails instead of the helper throwing.
        return {program.exitCode(), json::parse(out.toStdString(), nullptr, false)};
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(AiAsk, EachOperationPrintsWhatTheClientGives)
{
    struct Case
    {
        const char *label;
        EAiService service;
        json scenario;
        QString path; // under the stand-in's address
        QString operation;
        json expected;
    };
    // m-2 has no detail, which listModels must print as an empty text and not leave out; check
    // only counts the entries, hence "2 models" for the same list.
    const json models = json::array({{{"id", "m-1"}, {"detail", "Model One"}}, {{"id", "m-2"}}});
    const std::vector<Case> cases = {
        {"anthropic answer",
         EAiService::anthropic,
         {{"service", "anthropic"}, {"usage", {{"input", 7}, {"output", 2}}}},
         "/v1",
         "answer",
         {{"reply", {{"ok", true}}}, {"usage", {{"inputTokens", 7}, {"outputTokens", 2}, {"cost", nullptr}}}}},
        {"openrouter answer with its cost",
         EAiService::openRouter,
         {{"service", "openrouter"}, {"usage", {{"input", 5}, {"output", 1}, {"cost", 0.25}}}},
         "/api/v1",
         "answer",
         {{"reply", {{"ok", true}}}, {"usage", {{"inputTokens", 5}, {"outputTokens", 1}, {"cost", 0.25}}}}},
        {"gemini models",
         EAiService::gemini,
         {{"service", "gemini"}, {"models", models}},
         "/v1beta",
         "listModels",
         {{{"id", "m-1"}, {"detail", "Model One"}}, {{"id", "m-2"}, {"detail", ""}}}},
        {"openrouter check",
         EAiService::openRouter,
         {{"service", "openrouter"}, {"models", models}},
         "/api/v1",
         "check",
         {{"check", "Works · 2 models"}}},
        {"ollama check",
         EAiService::ollama,
         {{"service", "ollama"}, {"models", models}},
         "",
         "check",
         {{"check", "Works · 2 models"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        json scenario = c.scenario;
        if (c.service != EAiService::ollama)
            scenario["key"] = key.toStdString();
        StandInProgram standIn(scenario);
        ASSERT_TRUE(standIn.isRunning());
        writeSettings(c.service, standIn.address(c.path), "m-1");
        const AskRun run = ask("c1", c.operation);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, c.expected);
        for (const json &request : standIn.requests())
            EXPECT_TRUE(request["problem"].is_null()) << request.dump();
    }
}

TEST_F(AiAsk, FailuresPrintTheirKindAndMessage)
{
    StandInProgram standIn({{"service", "openai"}, {"key", key.toStdString()}, {"models", {"m-1"}}});
    struct Case
    {
        const char *label;
        QString address;
        // Another key is sent and turned down by the service, badKey; none at all is noticed by
        // the program itself, noKey.
        std::optional<QString> storedKey;
        QString model;
        // The id asked for. The settings file has c1 in every case, so c9 finds no connection.
        QString connection = "c1";
        json expected = {};
    };
    const std::vector<Case> cases = {
        {"a key the service does not take",
         standIn.address("/v1"),
         QStringLiteral("sk-other"),
         "m-1",
         "c1",
         {{"kind", "badKey"}, {"message", "Mine did not take the API key. Check it: Settings → AI → Connections."}}},
        {"no key stored",
         standIn.address("/v1"),
         std::nullopt,
         "m-1",
         "c1",
         {{"kind", "noKey"}, {"message", "“Mine” has no API key. Add it: Settings → AI → Connections."}}},
        {"no model",
         standIn.address("/v1"),
         key,
         "",
         "c1",
         {{"kind", "noModel"}, {"message", "Choose a model for “Mine”: Settings → AI."}}},
        {"a model the service lacks",
         standIn.address("/v1"),
         key,
         "m-9",
         "c1",
         {{"kind", "noModel"}, {"message", "Mine has no model “m-9”. Choose another: Settings → AI."}}},
        {"no such connection",
         standIn.address("/v1"),
         key,
         "m-1",
         "c9",
         {{"kind", "off"}, {"message", "No AI connection c9 in the settings"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        writeSettings(EAiService::openAi, c.address, c.model, c.storedKey);
        const AskRun run = ask(c.connection, "answer");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, c.expected);
    }

    // A key over plain http to another computer is not sent at all.
    const std::size_t sent = standIn.requests().size();
    // A key is stored here by default, and that is what makes this plain http address one to
    // refuse.
    writeSettings(EAiService::openAi, "http://192.168.1.20:1234/v1", "m-1");
    const AskRun refused = ask("c1", "answer");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output["kind"], "failed");
    EXPECT_NE(refused.output["message"].get<std::string>().find("https"), std::string::npos) << refused.output.dump();
    EXPECT_EQ(standIn.requests().size(), sent);
    // An effort it does not know ends with 2, apart from the 1 of an operation that failed.
    EXPECT_EQ(ask("c1", "answer", {"--effort", "loud"}).exitCode, 2);
}

// Here settings.json holds a single connection object and no roles, so the model and the effort
// have to come from the options.
TEST_F(AiAsk, TakesOneConnectionAsTheSettingsStoreIt)
{
    StandInProgram standIn({{"service", "ollama"}, {"models", {"qwen3"}}});
    QFile file(folder.filePath("settings.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(json{
        {"id", "local"},
        {"service", "ollama"},
        {"name", "Ollama"},
        {"address", standIn.address().toStdString()},
        {"context", 8192},
        {"keySavedAt", nullptr}}.dump()));
    // Writes are buffered and this object lives until the end of the test; without the close the
    // program could read an empty file.
    file.close();
    QFile secrets(folder.filePath("secrets.json"));
    ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
    secrets.write("{}");
    secrets.close();
    const AskRun run = ask("local", "answer", {"--model", "qwen3", "--effort", "high"});
    EXPECT_EQ(run.exitCode, 0) << run.output.dump();
    ASSERT_EQ(standIn.requests().size(), 1u);
    // The connection's context is sent as num_ctx. Comparing the whole object also shows that no
    // other option goes along.
    EXPECT_EQ(standIn.requests()[0]["body"]["options"], json({{"num_ctx", 8192}}));
    EXPECT_EQ(standIn.requests()[0]["body"]["think"], "high");
}

TEST_F(AiAsk, ReadsTheStoredKeyFromTheKeyring)
{
    if (!KeyringSession::isReady())
        GTEST_SKIP() << "no keyring could be started";
    StandInProgram standIn({{"service", "anthropic"}, {"key", key.toStdString()}});
    // This writes the key into secrets.json as well, but ask() does not name that file when
    // fromKeyring is set, so the key in the header below must come from the keyring.
    writeSettings(EAiService::anthropic, standIn.address("/v1"), "m-1");
    CredentialStore store;
    awaitTask(store.storeSecret(CredentialStore::aiKeyName("c1"), key));
    const AskRun run = ask("c1", "answer", {}, true);
    EXPECT_EQ(run.exitCode, 0) << run.output.dump();
    ASSERT_EQ(standIn.requests().size(), 1u);
    EXPECT_EQ(standIn.requests()[0]["headers"]["x-api-key"], key.toStdString());

    // Cleans up and sets the second half: the settings still carry the date of a saved key, yet
    // the answer is noKey, because the key itself is what counts.
    awaitTask(store.deleteSecret(CredentialStore::aiKeyName("c1")));
    const AskRun without = ask("c1", "answer", {}, true);
    EXPECT_EQ(without.output["kind"], "noKey") << without.output.dump();
}
