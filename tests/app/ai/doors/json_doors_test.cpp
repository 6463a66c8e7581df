// JSON nested to every hostile depth at the doors where the AI services, the agent
// programs and the modules answer: an OpenAI-style service on loopback (its model list
// and a chat reply), each agent program (a real child printing its output), a command
// module's answer and a module's manifest. The depth sits in the first key, in the last
// key, or inside the field the door reads. Within the bound each door reads its answer;
// past it each gives its error in the user's words, the process lives on, and its peak
// memory stays near where it was.

#include "tests/app/ai/clients/ai_standin.h"

#include "app/ai/agents/agent_run.h"
#include "app/ai/agents/claude_adapter.h"
#include "app/ai/agents/codex_adapter.h"
#include "app/ai/agents/cursor_adapter.h"
#include "app/ai/agents/opencode_adapter.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/openai_style_client.h"
#include "app/sources/calls/module_request.h"
#include "app/core/util/enum_names.h"
#include "app/core/util/failures.h"
#include "app/sources/modules/manifest_file.h"
#include "app/sources/runtime/command_module.h"
#include "app/sources/runtime/launch_texts.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/program_search.h"
#include "platform/json/bounded_json.h"
#include "tests/support/await_task.h"
#include "tests/support/deep_json.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

enum class Where { firstKey, lastKey, readField };

const char *whereName(Where where)
{
    return where == Where::firstKey ? "first key" : where == Where::lastKey ? "last key" : "read field";
}

// A document nested `depth` deep whose deep member stands first or last beside `members`
// (a JSON object's members without braces): objects first, arrays last.
QByteArray besideMembers(Where where, int depth, const QByteArray &members)
{
    if (where == Where::firstKey)
        return "{\"deep\":" + nestedObjects(depth - 1) + "," + members + "}";
    return "{" + members + ",\"deep\":" + nestedArrays(depth - 1) + "}";
}

// The JSON text of a string holding the given text.
QByteArray stringOf(const QByteArray &text)
{
    return QByteArray::fromStdString(nlohmann::ordered_json(text.toStdString()).dump());
}

// A model's reply text nested `depth` deep: an object holding arrays.
QByteArray deepReply(int depth)
{
    return "{\"v\":" + nestedArrays(depth - 1) + "}";
}

QByteArray okReply()
{
    return stringOf(R"({"ok":true})");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "ok: WHAT" of an answer, or "error: MESSAGE" of an AI error.
template <typename Answer>
QString aiOutcome(QCoro::Task<Answer> task, const std::function<QString(const Answer &)> &what)
{
    try {
        return QStringLiteral("ok: ") + what(awaitTask(std::move(task)));
    } catch (const AiError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

QString replyText(const AiAnswer &answer)
{
    return QString::fromStdString(answer.reply.dump()) + (answer.usage.inputTokens ? " with usage" : "");
}

AiRequest okRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Answer.");
    request.user = QStringLiteral("ok?");
    request.schemaName = QStringLiteral("ok");
    request.schema = {{"type", "object"}};
    return request;
}

// Plays each agent program: reads its input, prints the file $QV_DEEP_OUTPUT and, for
// codex, copies $QV_DEEP_REPLY to the file after "-o".
const QByteArray printingAgent = R"(#!/usr/bin/env python3
import os, shutil, sys
arguments = sys.argv[1:]
sys.stdin.read()
if os.environ.get("QV_DEEP_REPLY") and "-o" in arguments:
    shutil.copyfile(os.environ["QV_DEEP_REPLY"], arguments[arguments.index("-o") + 1])
with open(os.environ["QV_DEEP_OUTPUT"], "rb") as output:
    sys.stdout.buffer.write(output.read())
)";

// A command module printing the file "answer.json" of its folder.
const QByteArray printingModule = R"(import sys
sys.stdin.read()
with open("answer.json", "rb") as answer:
    sys.stdout.buffer.write(answer.read())
)";

const QByteArray manifestMembers = R"("format":"quorvel-module","version":1,
"module":{"id":"deep","name":"Deep","description":"Nested."},
"run":{"command":["python3","print.py"]},"reads":{"stores":["appStore"],"operations":["hints"]})";
const QByteArray manifestLimit = R"("limit":{"every":1})";

class JsonDoors : public ::testing::Test
{
protected:
    JsonDoors()
    {
        for (const char *name : {"claude", "codex", "cursor-agent", "opencode"}) {
            const QString program = programs.filePath(QString::fromLatin1(name));
            writeFile(program, printingAgent);
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        writeFile(module.filePath(QStringLiteral("print.py")), printingModule);
        qputenv("QV_DEEP_OUTPUT", files.filePath(QStringLiteral("output")).toUtf8());
    }
    ~JsonDoors() override
    {
        qunsetenv("QV_DEEP_OUTPUT");
        qunsetenv("QV_DEEP_REPLY");
    }

    // The model list of the service, through the check of Settings → AI.
    QString modelList(Where where, int depth)
    {
        const QByteArray models = R"({"id":"gpt-4o"})";
        const QByteArray body = where == Where::readField
            ? "{\"data\":[" + models + "," + nestedArrays(depth - 2) + "]}"
            : besideMembers(where, depth, "\"data\":[" + models + "]");
        standIn.setScenario([body](const AiStandIn::Request &) { return AiStandIn::Reply{200, {}, body}; });
        OpenAiStyleClient client(&network, QStringLiteral("GPT"), standIn.address(QStringLiteral("/v1")), {}, {});
        return aiOutcome<QString>(client.check(), [](const QString &text) { return text; });
    }

    // A chat reply of the service; the read field is the model's reply text.
    QString chatReply(Where where, int depth)
    {
        const QByteArray choices = R"("choices":[{"message":{"content":)" +
            (where == Where::readField ? stringOf(deepReply(depth)) : okReply()) + R"(},"finish_reason":"stop"}])";
        const QByteArray body = where == Where::readField ? "{" + choices + "}" : besideMembers(where, depth, choices);
        standIn.setScenario([body](const AiStandIn::Request &) { return AiStandIn::Reply{200, {}, body}; });
        OpenAiStyleClient client(&network, QStringLiteral("GPT"), standIn.address(QStringLiteral("/v1")), {}, {});
        return aiOutcome<AiAnswer>(client.answer(okRequest(), nullptr, EAiEffort::auto_, QStringLiteral("gpt-4o")),
                                   replyText);
    }

    // One run of an agent program printing `output` (and, for codex, answering `reply`).
    QString agent(const QString &door, const QByteArray &output, const QByteArray &reply = {})
    {
        writeFile(files.filePath(QStringLiteral("output")), output);
        if (!reply.isEmpty() && writeFile(files.filePath(QStringLiteral("reply")), reply))
            qputenv("QV_DEEP_REPLY", files.filePath(QStringLiteral("reply")).toUtf8());
        else
            qunsetenv("QV_DEEP_REPLY");
        const AiTempFolder folder;
        const AiRequest request = okRequest();
        const QString program = programs.filePath(door);
        if (door == "claude")
            return aiOutcome<AiAnswer>(
                askClaude(request, {}, EAiEffort::auto_, nullptr, program, folder.path(), "Claude"), replyText);
        if (door == "cursor-agent")
            return aiOutcome<AiAnswer>(askCursorAgent(request, {}, nullptr, program, folder.path(), "Cursor"),
                                       replyText);
        if (door == "codex")
            return aiOutcome<AiAnswer>(
                askCodex(request, {}, EAiEffort::auto_, false, nullptr, program, folder.path(), "Codex"), replyText);
        return aiOutcome<AiAnswer>(
            askOpenCode(request, {}, EAiEffort::auto_, nullptr, program, folder.path(), "OpenCode"), replyText);
    }

    // What an agent program prints for the case; codex's reply file is its read field.
    QString agentOutput(const QString &door, Where where, int depth)
    {
        if (door == "claude" || door == "cursor-agent") {
            const QByteArray result = where == Where::readField ? stringOf(deepReply(depth)) : okReply();
            const QByteArray members = R"("type":"result","is_error":false,"result":)" + result;
            return agent(door, where == Where::readField ? "{" + members + "}" : besideMembers(where, depth, members));
        }
        if (door == "codex") {
            const QByteArray usage = R"("type":"turn.completed","usage":{"input_tokens":5,"output_tokens":2})";
            if (where == Where::readField)
                return agent(door, "{" + usage + "}\n", deepReply(depth));
            return agent(door, besideMembers(where, depth, usage) + "\n", R"({"ok":true})");
        }
        const QByteArray text = R"("type":"text","part":{"text":)" +
            (where == Where::readField ? stringOf(deepReply(depth)) : okReply()) + "}";
        return agent(door, (where == Where::readField ? "{" + text + "}" : besideMembers(where, depth, text)) + "\n");
    }

    // A command module's answer: "ok: ANSWER" or "KIND: MESSAGE".
    QString moduleAnswer(Where where, int depth)
    {
        const QByteArray answer = where == Where::readField ? "{\"hints\":[" + nestedArrays(depth - 2) + "]}"
                                                            : besideMembers(where, depth, R"("hints":["a"])");
        writeFile(module.filePath(QStringLiteral("answer.json")), answer);
        CommandModuleRun run;
        run.moduleName = QStringLiteral("Deep");
        run.command = {QStringLiteral("python3"), QStringLiteral("print.py")};
        run.answerLimit = 20s;
        run.folder = module.path();
        run.searchFolders = launch::searchFolders(qEnvironmentVariable("PATH"));
        run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
        const nlohmann::ordered_json request =
            buildModuleRequest(EModuleCall::hints, "us", nlohmann::ordered_json{{"term", "x"}});
        try {
            const nlohmann::ordered_json read = awaitTask(callCommandModule(std::move(run), request));
            return QStringLiteral("ok: %1 members").arg(read.size());
        } catch (const SourceError &error) {
            return enumName(error.kind()) + ": " + error.message();
        }
    }

    // A module folder's manifest: "ok: NAME" or the reason it cannot be read.
    QString manifest(Where where, int depth)
    {
        const QByteArray members = where == Where::readField
            ? manifestMembers + ",\"limit\":{\"every\":" + nestedArrays(depth - 2) + "}"
            : manifestMembers + "," + manifestLimit;
        writeFile(module.filePath(QString::fromLatin1(manifestFileName)),
                  where == Where::readField ? "{" + members + "}" : besideMembers(where, depth, members));
        const auto read = readManifestFile(module.path());
        if (const auto *reason = std::get_if<QString>(&read))
            return *reason;
        return QStringLiteral("ok: ") + std::get<ModuleManifest>(read).name;
    }

    QNetworkAccessManager network;
    AiStandIn standIn;
    QTemporaryDir programs;
    QTemporaryDir files;
    QTemporaryDir module;
};

// A refused reply text's error: its first 240 characters.
QString notJsonText(const QString &connection, const QByteArray &reply)
{
    const QString excerpt =
        reply.size() > 240 ? QString::fromLatin1(reply.left(240)) + QStringLiteral("…") : QString::fromLatin1(reply);
    return QStringLiteral("error: %1 replied, but the reply is not valid JSON: %2").arg(connection, excerpt);
}

} // namespace

TEST_F(JsonDoors, EachDoorReadsWithinTheBoundAndRefusesPastItWithBoundedMemory)
{
    const QString unreadable = QStringLiteral("error: GPT answered something unreadable (HTTP 200).");
    const QString deepManifest = QStringLiteral("quorvel-module.json is not JSON: nested more than 64 deep");
    const QString notJsonAnswer = QStringLiteral("unreadable: Deep answered with something that is not JSON");
    struct Case
    {
        const char *door;
        Where where;
        QString within; // the outcome at the bound's depth
        QString past; // the outcome past it ({reply} stands for the refused reply text's error)
    };
    const QString ok = QStringLiteral(R"(ok: {"ok":true})");
    const QString reply = QStringLiteral("{reply}");
    const Case cases[] = {
        {"model list", Where::firstKey, "ok: " + modelCountText(1), unreadable},
        {"model list", Where::lastKey, "ok: " + modelCountText(1), unreadable},
        {"model list", Where::readField, "ok: " + modelCountText(1), unreadable},
        {"chat reply", Where::firstKey, ok, unreadable},
        {"chat reply", Where::lastKey, ok, unreadable},
        {"chat reply", Where::readField, "ok: " + QString::fromLatin1(deepReply(64)), reply},
        {"claude", Where::firstKey, ok, "error: Claude failed (exit code 0): {line}"},
        {"claude", Where::lastKey, ok, "error: Claude failed (exit code 0): {line}"},
        {"claude", Where::readField, "ok: " + QString::fromLatin1(deepReply(64)), reply},
        {"cursor-agent", Where::firstKey, ok, "error: Cursor failed (exit code 0): {line}"},
        {"cursor-agent", Where::lastKey, ok, "error: Cursor failed (exit code 0): {line}"},
        {"cursor-agent", Where::readField, "ok: " + QString::fromLatin1(deepReply(64)), reply},
        // An event line that does not read is left out, its token counts with it.
        {"codex", Where::firstKey, ok + " with usage", ok},
        {"codex", Where::lastKey, ok + " with usage", ok},
        {"codex", Where::readField, "ok: " + QString::fromLatin1(deepReply(64)) + " with usage", reply},
        {"opencode", Where::firstKey, ok, "error: OpenCode returned an empty answer."},
        {"opencode", Where::lastKey, ok, "error: OpenCode returned an empty answer."},
        {"opencode", Where::readField, "ok: " + QString::fromLatin1(deepReply(64)), reply},
        {"module answer", Where::firstKey, "ok: 2 members", notJsonAnswer},
        {"module answer", Where::lastKey, "ok: 2 members", notJsonAnswer},
        {"module answer", Where::readField, "ok: 1 members", notJsonAnswer},
        {"manifest", Where::firstKey, "ok: Deep", deepManifest},
        {"manifest", Where::lastKey, "ok: Deep", deepManifest},
        // Within the bound the field is read, and a list is no number of seconds.
        {"manifest", Where::readField, "quorvel-module.json: limit.every: seconds, more than 0", deepManifest},
    };
    const QHash<QString, QString> connections{{"chat reply", "GPT"},
                                              {"claude", "Claude"},
                                              {"cursor-agent", "Cursor"},
                                              {"codex", "Codex"},
                                              {"opencode", "OpenCode"}};
    for (const Case &c : cases) {
        for (const int depth : hostileDepths) {
            SCOPED_TRACE(std::string(c.door) + ", " + whereName(c.where) + ", nested " + std::to_string(depth));
            const QString door = QString::fromLatin1(c.door);
            const PeakMemoryProbe memory;
            ASSERT_TRUE(memory.isReady());
            QString outcome;
            if (door == "model list")
                outcome = modelList(c.where, depth);
            else if (door == "chat reply")
                outcome = chatReply(c.where, depth);
            else if (door == "module answer")
                outcome = moduleAnswer(c.where, depth);
            else if (door == "manifest")
                outcome = manifest(c.where, depth);
            else
                outcome = agentOutput(door, c.where, depth);
            if (peakMemoryIsMeaningful) {
                EXPECT_LT(memory.growthKiB(), 64 * 1024);
            }

            QString expected = depth <= maxJsonDepth ? c.within : c.past;
            if (expected == reply)
                expected = notJsonText(connections.value(door), deepReply(depth));
            if (expected.contains(QLatin1String("{line}"))) {
                QByteArray output;
                QFile printed(files.filePath(QStringLiteral("output")));
                if (printed.open(QIODevice::ReadOnly))
                    output = printed.readAll();
                expected.replace(QLatin1String("{line}"),
                                 output.size() > 300 ? QString::fromLatin1(output.left(300)) + QStringLiteral("…")
                                                     : QString::fromLatin1(output));
            }
            if (door == "manifest" && depth > maxJsonDepth &&
                QFile(module.filePath(QString::fromLatin1(manifestFileName))).size() > maxManifestBytes)
                expected = QStringLiteral("quorvel-module.json is larger than 1 MB");
            // Each outcome is a line or two; a wrong one is shown by its start.
            EXPECT_EQ(outcome.left(400).toStdString(), expected.left(400).toStdString());
        }
    }
    EXPECT_TRUE(spinUntil([] { return launch::ChildJob::liveJobCount() == 0; }, 10s));
}
