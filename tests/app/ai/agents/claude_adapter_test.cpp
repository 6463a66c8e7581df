// The "claude" adapter against a python3 script playing the program.

#include "app/ai/agents/agent_client.h"
#include "app/ai/agents/claude_adapter.h"
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Records what it was given into $QV_FAKE_RECORD and prints $QV_FAKE_OUTPUT, exiting with $QV_FAKE_CODE.
const QByteArray fakeClaude = R"(#!/usr/bin/env python3
import json, os, sys
argv = sys.argv[1:]
prompt = argv[argv.index("--system-prompt-file") + 1]
with open(os.environ["QV_FAKE_RECORD"], "w") as record:
    json.dump({"args": argv, "cwd": os.getcwd(), "input": sys.stdin.read(),
               "system": open(prompt, encoding="utf-8").read()}, record)
sys.stdout.write(os.environ["QV_FAKE_OUTPUT"])
sys.exit(int(os.environ.get("QV_FAKE_CODE", "0")))
)";

// Installs the fake under the name "claude" in a folder of its own and steers it through
// environment variables, which the child inherits when it is launched. ask() sets them, runs the
// adapter to its end and returns the finished outcome; record() then tells what the fake was
// given.
class ClaudeAdapter : public ::testing::Test
{
protected:
    ClaudeAdapter()
    {
        program = fakes.filePath("claude");
        QFile file(program);
        file.open(QIODevice::WriteOnly);
        file.write(fakeClaude);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // An absolute path, because the fake runs in another working folder. It holds for the
        // whole test, while the output and the exit code are set anew by each ask().
        qputenv("QV_FAKE_RECORD", fakes.filePath("record.json").toUtf8());
    }
    // Returns an outcome that has been waited for, so callers go straight to its value or error.
    std::shared_ptr<AiOutcome<AiAnswer>> ask(const QByteArray &output, int code, const QString &model, EAiEffort effort)
    {
        qputenv("QV_FAKE_OUTPUT", output);
        qputenv("QV_FAKE_CODE", QByteArray::number(code));
        AiRequest request;
        request.system = QStringLiteral("Be brief.");
        request.user = QStringLiteral("ping?");
        request.schema = AiJson::parse(R"({"type":"object"})");
        auto outcome =
            startAi([](AiRequest request, QString model, EAiEffort effort, QString program) -> QCoro::Task<AiAnswer> {
                // The adapter writes its prompt file into this folder, so the folder has to stay
                // until the program has ended; it goes when the coroutine body leaves.
                AiTempFolder folder;
                co_return co_await askClaude(request, model, effort, nullptr, program, folder.path(), "Claude");
            }(request, model, effort, program));
        // EXPECT and not ASSERT, since the fatal form returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, false));
        return outcome;
    }
    // The fake opens the record for writing afresh, so this is what the latest run saw. If the
    // file cannot be read the object is empty, and comparisons with expected arguments fail.
    QJsonObject record() const
    {
        QFile file(fakes.filePath("record.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    ManualClockScope clocks;
    QTemporaryDir fakes;
    QString program;
};

} // namespace

TEST_F(ClaudeAdapter, SendsTheSchemaWithoutToolsAndReadsTheObject)
{
    // The result text is empty on purpose: the reply has to come from structured_output.
    const QByteArray output = R"({"type":"result","is_error":false,"result":"","structured_output":{"ok":true},
        "total_cost_usd":0.0123,"usage":{"input_tokens":100,"cache_creation_input_tokens":20,
        "cache_read_input_tokens":30,"output_tokens":50}})";
    auto outcome = ask(output, 0, QStringLiteral(" sonnet "), EAiEffort::high);
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    // The input count is the sum of the fresh, cache-writing and cache-reading tokens: 100 + 20 +
    // 30 = 150. The output count and the cost are taken as printed.
    EXPECT_EQ(outcome->value->usage, (AiUsage{150, 50, 0.0123}));

    const QJsonObject seen = record();
    const QString folder = seen["cwd"].toString();
    // The list is compared whole and in order, so a flag added, dropped or moved fails here. The
    // model arrives trimmed, "--tools" is followed by an argument that is empty but present, and
    // the question is absent because it travels on standard input.
    EXPECT_EQ(
        seen["args"].toVariant().toStringList(),
        (QStringList{"-p", "--output-format", "json", "--json-schema", R"({"type":"object"})", "--system-prompt-file",
                     QDir(folder).filePath("system-prompt.txt"), "--tools", "", "--strict-mcp-config",
                     "--no-session-persistence", "--model", "sonnet", "--effort", "high"}));
    EXPECT_EQ(seen["system"].toString(), QStringLiteral("Be brief."));
    EXPECT_EQ(seen["input"].toString(), QStringLiteral("ping?"));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ClaudeAdapter, ReadsTheResultTextOrSaysWhatWentWrong)
{
    // An empty reply marks a case that must fail with the message; a case with a reply leaves the
    // message out.
    struct Case
    {
        const char *label;
        QByteArray output;
        int code;
        std::optional<AiJson> reply;
        QString message = {};
    };
    // The fake is not on the PATH: its full path is the command (plain characters need no quotes).
    const QString signIn =
        QStringLiteral("You are not signed in to Claude. Run “%1” in a terminal, then repeat.").arg(program);
    // The first case wraps its object in prose, so the adapter has to find {"a": 1} inside "Sure:
    // {"a": 1}". In the second, is_error decides although the exit code is 0. A result of blanks
    // alone counts as empty, and output that is not JSON becomes the reason itself.
    const std::vector<Case> cases = {
        {"result text", R"({"result":"Sure: {\"a\": 1}"})", 0, AiJson{{"a", 1}}},
        {"is_error with exit 0", R"({"is_error":true,"result":"Invalid API key · Please run /login"})", 0, std::nullopt,
         signIn},
        {"empty", R"({"result":"  "})", 0, std::nullopt, "Claude returned an empty answer."},
        {"not JSON", "Segmentation fault", 139, std::nullopt, "Claude failed (exit code 139): Segmentation fault"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A null model and automatic effort must leave both flags out altogether, not pass them
        // with empty values. That is checked for failed runs too.
        auto outcome = ask(c.output, c.code, QString(), EAiEffort::auto_);
        if (c.reply) {
            ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
            EXPECT_EQ(outcome->value->reply, *c.reply);
            EXPECT_EQ(outcome->value->usage, AiUsage{});
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->message(), c.message);
        }
        const QStringList arguments = record()["args"].toVariant().toStringList();
        EXPECT_FALSE(arguments.contains("--model"));
        EXPECT_FALSE(arguments.contains("--effort"));
    }
}

TEST_F(ClaudeAdapter, AnAgentConnectionFindsItsProgramOrSaysWhere)
{
    AiConnection connection;
    connection.id = QStringLiteral("c");
    connection.service = EAiService::claudeCode;
    connection.name = QStringLiteral("Claude Code");
    // The blanks around the address must be trimmed, or no file of that name would be found.
    connection.address = QStringLiteral("  ") + program + QStringLiteral(" ");
    auto client = makeAgentClient(connection);
    qputenv("QV_FAKE_OUTPUT", R"({"result":"{\"via\":\"client\"}"})");
    qputenv("QV_FAKE_CODE", "0");
    // Even a default request needs its prompt file: the fake looks up --system-prompt-file and
    // opens what it names, and would end with a Python error if either were lacking.
    auto outcome = startAi(client->answer({}, nullptr, EAiEffort::auto_, QString()));
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return outcome->done; }, false));
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"via", "client"}}));

    const QString missing = fakes.filePath("gone/claude");
    // An explicit path that leads nowhere must raise an error and not fall back to a search by
    // name. ADD_FAILURE catches the case where nothing is thrown.
    try {
        locateAgentExecutable(QStringLiteral("claude"), missing, connection.name);
        ADD_FAILURE() << "found nothing";
    } catch (const AiError &error) {
        EXPECT_EQ(error.message(), "Nothing at " + missing + ". Check the path: Settings → AI → Connections.");
    }
    // By name only through the agents' folders: PATH first.
    const QByteArray path = qgetenv("PATH");
    // PATH now names the fake's folder alone, so the bare name has to resolve to the fake, even
    // where a real program of that name is installed. Nothing is launched while it is replaced, as
    // the fake needs PATH to find python3.
    qputenv("PATH", fakes.path().toUtf8());
    EXPECT_EQ(locateAgentExecutable(QStringLiteral("claude"), QString(), connection.name), program);
    try {
        locateAgentExecutable(QStringLiteral("no-such-agent-program"), QString(), connection.name);
        ADD_FAILURE() << "found a program that is not there";
    } catch (const AiError &error) {
        EXPECT_EQ(error.kind(), AiErrorKind::notInstalled);
        // The message names the connection, "Claude Code", and not the program that was searched
        // for.
        EXPECT_EQ(error.message(),
                  QStringLiteral("Claude Code was not found on this computer. Install it, or set the "
                                 "path of its command: Settings → AI → Connections."));
    }
    // The environment belongs to the whole process, so later tests would inherit the narrowed
    // PATH.
    qputenv("PATH", path);
}
