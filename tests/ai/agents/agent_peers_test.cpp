// The pinned agent programs answer the ping through their adapters, each
// pointed at peer_standin.py on 127.0.0.1 with a home of its own: no sign-in,
// no network beyond this computer.

#include "app/ai/agents/agent_client.h"
#include "app/ai/clients/ai_error.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QString npmProgram(const char *relative)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/node_modules/") + QLatin1String(relative);
}

// The model service stand-in, logging each request it gets.
class PeerStandIn
{
public:
    PeerStandIn()
    {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral(QUORVEL_SOURCE_DIR "/tests/ai/agents/peer_standin.py"), logPath()});
        m_process.start();
        if (m_process.waitForReadyRead(10000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~PeerStandIn()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    int port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString logPath() const { return m_log.filePath(QStringLiteral("requests.jsonl")); }
    std::vector<QJsonObject> requests() const
    {
        std::vector<QJsonObject> seen;
        QFile file(logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    seen.push_back(QJsonDocument::fromJson(line).object());
        return seen;
    }

private:
    QTemporaryDir m_log;
    QProcess m_process;
    int m_port = 0;
};

// Variables set for the programs started while it lives, restored after.
class ScopedVariables
{
public:
    ~ScopedVariables()
    {
        for (const auto &[name, value] : m_saved)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }
    void set(const char *name, const QString &value)
    {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toUtf8());
    }

private:
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

template <typename T>
std::optional<T> await(QCoro::Task<T> task, std::optional<AiError> &error)
{
    std::optional<T> value;
    bool done = false;
    auto runner = [](QCoro::Task<T> inner, std::optional<T> &out, std::optional<AiError> &failure,
                     bool &finished) -> QCoro::Task<void> {
        try {
            out = co_await std::move(inner);
        } catch (const AiError &caught) {
            failure = caught;
        }
        finished = true;
    }(std::move(task), value, error, done);
    EXPECT_TRUE(spinUntil([&] { return done; }, std::chrono::seconds(120))) << "no end within 120 s";
    return value;
}

AiRequest pingRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Be brief. Answer the ping.");
    request.user = QStringLiteral("ping?");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(
        R"({"type":"object","properties":{"ok":{"type":"boolean"}},"required":["ok"],"additionalProperties":false})");
    return request;
}

AiConnection connectionFor(EAiService service, const QString &name, const QString &program)
{
    AiConnection connection;
    connection.id = QStringLiteral("peer");
    connection.service = service;
    connection.name = name;
    connection.address = program;
    return connection;
}

class AgentPeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(standIn.port(), 0) << "the stand-in did not start";
        // Everything a program keeps goes to a home of the test's own.
        variables.set("HOME", home.path());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            variables.set(name, home.filePath(QString::fromLatin1(name).section('_', 1, 1).toLower()));
        // A package manager a program might ask finds nothing to fetch.
        variables.set("npm_config_registry", QStringLiteral("http://127.0.0.1:9/"));
        variables.set("npm_config_offline", QStringLiteral("true"));
        variables.set("TMPDIR", temp.path());
    }
    void TearDown() override
    {
        // The programs keep their own files there; the runs' private folders are gone.
        const QStringList left =
            QDir(temp.path()).entryList({QStringLiteral("qv_ai_*")}, QDir::AllEntries | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
    void requireProgram(const QString &program)
    {
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString() << ": run scripts/deps.sh";
    }
    QJsonObject lastRequestTo(const QString &pathEnd) const
    {
        QJsonObject found;
        for (const QJsonObject &request : standIn.requests())
            if (request["path"].toString().section('?', 0, 0).endsWith(pathEnd))
                found = request;
        return found;
    }

    PeerStandIn standIn;
    QTemporaryDir home;
    QTemporaryDir temp;
    ScopedVariables variables;
};

} // namespace

TEST_F(AgentPeers, ClaudeCodeAnswersThroughItsStructuredOutput)
{
    const QString program = npmProgram("@anthropic-ai/claude-code-linux-x64/claude");
    requireProgram(program);
    variables.set("ANTHROPIC_BASE_URL", standIn.base());
    variables.set("ANTHROPIC_API_KEY", QStringLiteral("sk-ant-standin"));
    variables.set("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", QStringLiteral("1"));
    variables.set("DISABLE_AUTOUPDATER", QStringLiteral("1"));
    AgentClient client(*agentAdapterFor(EAiService::claudeCode),
                       connectionFor(EAiService::claudeCode, "Claude Code", program));

    std::optional<AiError> error;
    const auto answer = await(client.answer(pingRequest(), nullptr, EAiEffort::auto_, "standin-model"), error);
    ASSERT_TRUE(answer) << error->message().toStdString();
    EXPECT_EQ(answer->reply, AiJson({{"ok", true}}));
    EXPECT_EQ(answer->usage.inputTokens, 12);
    EXPECT_EQ(answer->usage.outputTokens, 5);
    EXPECT_TRUE(answer->usage.cost);

    const QJsonObject request = lastRequestTo("/v1/messages");
    EXPECT_EQ(request["x-api-key"].toString(), QStringLiteral("sk-ant-standin"));
    const QJsonObject body = request["body"].toObject();
    EXPECT_EQ(body["model"].toString(), QStringLiteral("standin-model"));
    EXPECT_TRUE(QJsonDocument(body["system"].toArray()).toJson().contains("Be brief. Answer the ping."));
    // "--tools" with nothing: no tool but the one that carries the answer's shape.
    QStringList tools;
    for (const QJsonValue &tool : body["tools"].toArray())
        tools << tool["name"].toString();
    EXPECT_TRUE(tools.contains("StructuredOutput")) << tools.join(',').toStdString();
    EXPECT_FALSE(tools.contains("Bash"));
    EXPECT_FALSE(tools.contains("Write"));

    const auto found = await(client.check(), error);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->startsWith("Found: " + program + " · 2.1.328")) << found->toStdString();
}

TEST_F(AgentPeers, CodexAnswersOnTheResponsesStreamAndListsItsModels)
{
    // Through npm's own starter script: node finds the program of this platform.
    const QString program = npmProgram("@openai/codex/bin/codex.js");
    requireProgram(program);
    const QString codexHome = home.filePath(QStringLiteral("codex"));
    QDir().mkpath(codexHome);
    QFile config(QDir(codexHome).filePath(QStringLiteral("config.toml")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"(model = "standin-model"
model_provider = "standin"

[model_providers.standin]
name = "Stand-in"
base_url = "%1/v1"
wire_api = "responses"
env_key = "STANDIN_API_KEY"
)")
                     .arg(standIn.base())
                     .toUtf8());
    config.close();
    variables.set("CODEX_HOME", codexHome);
    variables.set("STANDIN_API_KEY", QStringLiteral("sk-standin"));
    AgentClient client(*agentAdapterFor(EAiService::codex), connectionFor(EAiService::codex, "Codex", program));

    std::optional<AiError> error;
    const auto answer = await(client.answer(pingRequest(), nullptr, EAiEffort::low, QString()), error);
    ASSERT_TRUE(answer) << error->message().toStdString();
    EXPECT_EQ(answer->reply, AiJson({{"ok", true}}));
    EXPECT_EQ(answer->usage, (AiUsage{21, 6, std::nullopt}));

    const QJsonObject request = lastRequestTo("/v1/responses");
    EXPECT_EQ(request["authorization"].toString(), QStringLiteral("Bearer sk-standin"));
    const QJsonObject body = request["body"].toObject();
    EXPECT_EQ(body["reasoning"]["effort"].toString(), QStringLiteral("low"));
    // The shape from "shape.json" reaches the service as the answer's schema.
    EXPECT_EQ(body["text"]["format"]["schema"]["properties"].toObject().keys(), QStringList{"ok"});
    EXPECT_TRUE(QJsonDocument(body["input"].toArray()).toJson().contains("Be brief. Answer the ping.\\n\\nping?"));

    const auto models = await(client.listModels(), error);
    ASSERT_TRUE(models) << error->message().toStdString();
    EXPECT_FALSE(models->empty());
    for (const AiModelEntry &model : *models)
        EXPECT_FALSE(model.id.isEmpty());

    const auto found = await(client.check(), error);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "Found: " + program + " · codex-cli 0.169.0");
}

TEST_F(AgentPeers, OpenCodeAnswersOnTheChatStreamAndListsTheStandInModel)
{
    const QString program = npmProgram("opencode-linux-x64/bin/opencode");
    requireProgram(program);
    const QString configuration = home.filePath(QStringLiteral("opencode-standin.json"));
    QFile config(configuration);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        QJsonDocument(
            QJsonObject{
                {"autoupdate", false},
                {"share", "disabled"},
                {"provider",
                 QJsonObject{{"standin",
                              QJsonObject{{"npm", "@ai-sdk/openai-compatible"},
                                          {"name", "Stand-in"},
                                          {"options",
                                           QJsonObject{{"baseURL", standIn.base() + "/v1"}, {"apiKey", "sk-standin"}}},
                                          {"models", QJsonObject{{"standin-model", QJsonObject{}}}}}}}},
            })
            .toJson());
    config.close();
    variables.set("OPENCODE_CONFIG", configuration);
    for (const char *name : {"OPENCODE_DISABLE_MODELS_FETCH", "OPENCODE_DISABLE_AUTOUPDATE",
                             "OPENCODE_DISABLE_DEFAULT_PLUGINS", "OPENCODE_DISABLE_LSP_DOWNLOAD"})
        variables.set(name, QStringLiteral("1"));
    AgentClient client(*agentAdapterFor(EAiService::openCode),
                       connectionFor(EAiService::openCode, "OpenCode", program));

    std::optional<AiError> error;
    const auto answer =
        await(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("standin/standin-model")), error);
    ASSERT_TRUE(answer) << error->message().toStdString();
    EXPECT_EQ(answer->reply, AiJson({{"ok", true}}));
    EXPECT_EQ(answer->usage.inputTokens, 30);
    EXPECT_EQ(answer->usage.outputTokens, 7);

    // The last chat request is the ping itself (the program first asks for a title).
    const QJsonObject body = lastRequestTo("/v1/chat/completions")["body"].toObject();
    EXPECT_EQ(body["model"].toString(), QStringLiteral("standin-model"));
    const QByteArray messages = QJsonDocument(body["messages"].toArray()).toJson();
    EXPECT_TRUE(messages.contains("Be brief. Answer the ping.")) << messages.left(2000).toStdString();
    EXPECT_TRUE(messages.contains("ping?"));

    const auto models = await(client.listModels(), error);
    ASSERT_TRUE(models) << error->message().toStdString();
    EXPECT_NE(std::find(models->begin(), models->end(), AiModelEntry{"standin/standin-model", {}}), models->end());

    const auto found = await(client.check(), error);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "Found: " + program + " · 1.18.33");
}
