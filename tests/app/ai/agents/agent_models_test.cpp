// Agent model lists and checks against the python3 fake, "codex app-server" among them.

#include "app/ai/agents/agent_client.h"
#include "app/ai/agents/agent_models.h"
#include "app/ai/agents/codex_models.h"
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/agents/fake_agent.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Checks the model lists and the version check of each agent service, run against fake programs.
// Cursor and opencode print their lists, claude has a fixed one, and codex is asked page by page
// over JSON messages. The fakes are told what to do through files and variables set before the
// start, and leave a pid and a record that the helpers read back. Time-outs are reached by moving
// a manual clock, so no test waits for real seconds.
AiConnection agentConnection(EAiService service, const QString &name, const QString &program)
{
    AiConnection connection;
    connection.id = QStringLiteral("agent");
    connection.service = service;
    connection.name = name;
    connection.address = program;
    return connection;
}

// Uses EXPECT because ASSERT can only be used in functions that return void. A failed listing is
// reported here with its message and then read as an empty list, so the caller's comparison still
// runs.
std::vector<AiModelEntry> modelsOf(ManualWaitClock &clock, const AiConnection &connection)
{
    auto outcome = startAi(makeAgentClient(connection)->listModels());
    EXPECT_TRUE(runUntil(
        clock, [&] { return outcome->done; }, false));
    EXPECT_TRUE(outcome->value) << (outcome->error ? outcome->error->message().toStdString() : "");
    return outcome->value.value_or(std::vector<AiModelEntry>{});
}

// The file is flushed and closed when the function returns, so it is complete as long as this is
// called before the fake starts.
void writeScenario(const FakeAgent &fake, const QByteArray &json)
{
    QFile file(fake.filePath(QStringLiteral("scenario.json")));
    file.open(QIODevice::WriteOnly);
    file.write(json);
}

// Gives one entry per line of the record, in the order written. A missing file gives an empty
// list, so this can be polled while the program is starting.
QStringList requestsSeen(const FakeAgent &fake)
{
    QFile file(fake.filePath(QStringLiteral("record.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Returns 0 until a pid can be read, which callers treat as not started.
qint64 fakePid(const FakeAgent &fake)
{
    QFile file(fake.filePath(QStringLiteral("pid")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
}

// Only ESRCH counts as gone. A process that may not be signalled gives EPERM and still exists, as
// does a dead child that has not been waited for.
bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

TEST(AgentModels, CommandLineListsKeepOnlyTheirModelLines)
{
    ManualClockScope clocks;
    struct Case
    {
        const char *label;
        EAiService service;
        QByteArray output;
        int code;
        std::vector<AiModelEntry> models;
    };
    // Cursor lines are split at a dash with blanks around it, so the dashes inside
    // "sonnet-4.5-thinking" stay in the id, and the header and "no dash" drop out. Opencode lines
    // are trimmed first, then need a slash and no inner blank: " anthropic/claude-sonnet-4 "
    // stays, "not a/model" and "plain" go. With exit code 1 even a well-formed line is ignored.
    const std::vector<Case> cases = {
        {"cursor-agent: header and blank skipped",
         EAiService::cursor,
         "Available models\n\nauto - Auto\n  gpt-5 -  GPT-5  \nsonnet-4.5-thinking - Sonnet 4.5 Thinking\nno dash\n",
         0,
         {{"auto", "Auto"}, {"gpt-5", "GPT-5"}, {"sonnet-4.5-thinking", "Sonnet 4.5 Thinking"}}},
        {"opencode: a blank in the line skips it",
         EAiService::openCode,
         "openai/gpt-5\n anthropic/claude-sonnet-4 \nnot a/model\nplain\n",
         0,
         {{"openai/gpt-5", ""}, {"anthropic/claude-sonnet-4", ""}}},
        {"a failed listing is empty", EAiService::openCode, "openai/gpt-5\n", 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        FakeAgent fake(c.service == EAiService::cursor ? QStringLiteral("cursor-agent") : QStringLiteral("opencode"));
        fake.script(c.output, c.code);
        EXPECT_EQ(modelsOf(*clocks.clock, agentConnection(c.service, "Agent", fake.program())), c.models);
        // The program must be started with this one argument and nothing else.
        EXPECT_EQ(fake.record()["args"].toVariant().toStringList(), QStringList{"models"});
        EXPECT_TRUE(fake.leftInTemp().isEmpty());
    }
    // claude's aliases need no program run, only a program found.
    FakeAgent claude(QStringLiteral("claude"));
    EXPECT_EQ(modelsOf(*clocks.clock, agentConnection(EAiService::claudeCode, "Claude", claude.program())),
              (std::vector<AiModelEntry>{{"haiku", ""}, {"sonnet", ""}, {"opus", ""}, {"fable", ""}}));
    // An empty record shows that claude was not started for its list.
    EXPECT_TRUE(claude.record().isEmpty());

    // A missing program is an error, unlike a listing that ran and failed, which gives an empty
    // list.
    auto missing = startAi(
        makeAgentClient(agentConnection(EAiService::codex, "Codex", claude.filePath("gone/codex")))->listModels());
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return missing->done; }, false));
    ASSERT_TRUE(missing->error);
    EXPECT_EQ(missing->error->kind(), AiErrorKind::notInstalled);
}

TEST(AgentModels, AListingThatHangsEndsAfterTwentySecondsOnTheClock)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("cursor-agent"));
    fake.set("QV_FAKE_OUTPUT", QByteArray("auto - Auto\n"));
    // "models" that never ends: the fake sleeps when told to act as a server it is not.
    QFile::remove(fake.program());
    QFile script(fake.program());
    script.open(QIODevice::WriteOnly);
    // The shell writes its own pid, and exec then puts sleep in its place under the same pid.
    // Without exec, sleep would be a child with another pid, and the check at the end would watch
    // the wrong process.
    script.write("#!/bin/sh\necho $$ > \"$QV_FAKE_PID\"\nexec sleep 1000\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto outcome = startAi(listCursorAgentModels(fake.program()));
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return fakePid(fake) > 0; }, false));
    // 19.9 seconds must not end the listing; the 0.1 added below brings it to exactly 20. Events
    // are processed in between so that a time-out firing too early would show.
    clocks.clock->advance(std::chrono::microseconds(19'900'000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done);
    clocks.clock->advance(std::chrono::microseconds(100'000));
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return outcome->done; }, false));
    // Running out of time gives a value, an empty list, and not an error.
    ASSERT_TRUE(outcome->value);
    EXPECT_TRUE(outcome->value->empty());
    // The outcome may be ready before the killed process has been reaped, so this is polled.
    EXPECT_TRUE(runUntil(
        *clocks.clock, [&] { return processGone(fakePid(fake)); }, false));
}

TEST(AgentModels, CodexAppServerPagesThroughVisibleModels)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("codex"));
    // On the first page "gpt-5" keeps its display name, "o3" is taken from "id" and loses a name
    // equal to it, and the hidden, nameless and non-object entries are dropped. A page with
    // nothing to show, or whose "data" is no list, does not end the paging: its cursor is still
    // followed. The last page has no cursor, and that ends it.
    writeScenario(fake, R"({"pages": [
        {"data": [{"model": "gpt-5", "displayName": "GPT-5"}, {"id": "o3", "displayName": "o3"},
                  {"model": "secret", "hidden": true}, {"displayName": "no id"}, "junk"],
         "nextCursor": "p2"},
        {"data": [{"model": "hidden-only", "hidden": true}], "nextCursor": "p3"},
        {"data": "not a list", "nextCursor": "p4"},
        {"data": [{"model": "gpt-5-mini"}]}
    ]})");
    // Makes the fake act as a server that answers from the scenario file.
    fake.set("QV_FAKE_SERVER", fake.filePath(QStringLiteral("scenario.json")).toUtf8());
    EXPECT_EQ(modelsOf(*clocks.clock, agentConnection(EAiService::codex, "Codex", fake.program())),
              (std::vector<AiModelEntry>{{"gpt-5", "GPT-5"}, {"o3", ""}, {"gpt-5-mini", ""}}));

    // The texts are compared whole, so key order and spacing count. "initialized" is a
    // notification and has no id, which is why the numbering goes from 1 to 2 at the first
    // "model/list". That first request has no cursor; each later one carries the cursor of the
    // page before.
    QStringList expected = {
        R"({"method":"initialize","id":1,"params":{"clientInfo":{"name":"quorvel","title":"Quorvel","version":"1.0.0"}}})",
        R"({"method":"initialized","params":{}})",
        R"({"method":"model/list","id":2,"params":{}})",
        R"({"method":"model/list","id":3,"params":{"cursor":"p2"}})",
        R"({"method":"model/list","id":4,"params":{"cursor":"p3"}})",
        R"({"method":"model/list","id":5,"params":{"cursor":"p4"}})"};
    EXPECT_EQ(requestsSeen(fake), expected);
    // The server does not outlive the listing: it has to end once the last page is read.
    EXPECT_TRUE(runUntil(
        *clocks.clock, [&] { return processGone(fakePid(fake)); }, false));
    EXPECT_TRUE(fake.leftInTemp().isEmpty());
}

TEST(AgentModels, CodexPagingStopsAtTwentyPages)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("codex"));
    QByteArray pages = "{\"pages\": [";
    // Page 1 becomes {"data":[{"model":"m1"}],"nextCursor":"c1"}. All 25 pages name a next one, so
    // the cursors alone would lead past page 20.
    for (int page = 1; page <= 25; ++page)
        pages += (page > 1 ? "," : "") + QByteArray(R"({"data":[{"model":"m)") + QByteArray::number(page) +
            R"("}],"nextCursor":"c)" + QByteArray::number(page) + "\"}";
    writeScenario(fake, pages + "]}");
    fake.set("QV_FAKE_SERVER", fake.filePath(QStringLiteral("scenario.json")).toUtf8());
    const auto models = modelsOf(*clocks.clock, agentConnection(EAiService::codex, "Codex", fake.program()));
    // One model per page makes the count of models the count of pages read; "m20" as the last
    // shows that the first twenty were kept.
    ASSERT_EQ(models.size(), 20u);
    EXPECT_EQ(models.back().id, QStringLiteral("m20"));
}

TEST(AgentModels, CodexThatNeverAnswersGivesNothingAfterTwentySecondsAndIsKilled)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("codex"));
    // Tells the fake to leave the first request without an answer, so the listing never gets as
    // far as asking for models.
    writeScenario(fake, R"({"initialize": false})");
    fake.set("QV_FAKE_SERVER", fake.filePath(QStringLiteral("scenario.json")).toUtf8());
    auto outcome = startAi(makeAgentClient(agentConnection(EAiService::codex, "Codex", fake.program()))->listModels());
    // Started, and it has read the "initialize" it will never answer.
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return !requestsSeen(fake).isEmpty(); }, false));
    const qint64 pid = fakePid(fake);
    // Pid 0 would make kill address the test's own process group, which exists, so the process
    // would never be seen as gone.
    ASSERT_GT(pid, 0);
    // One millisecond short of the limit. The loop then gives events up to 5 ms in each of 20
    // rounds, so an early time-out or kill would have a chance to show before the two checks.
    clocks.clock->advance(std::chrono::microseconds(19'999'000));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(outcome->done);
    EXPECT_FALSE(processGone(pid));
    // This brings the total to exactly 20 seconds.
    clocks.clock->advance(std::chrono::microseconds(1'000));
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return outcome->done; }, false));
    // As with the printed lists, a time-out is an empty list and not an error.
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_TRUE(outcome->value->empty());
    EXPECT_TRUE(runUntil(
        *clocks.clock, [&] { return processGone(pid); }, false));
    EXPECT_TRUE(fake.leftInTemp().isEmpty());
}

TEST(AgentModels, ACheckNamesThePathAndTheFirstVersionLine)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("opencode"));
    struct Case
    {
        QByteArray output;
        int code;
        QString answer;
    };
    // The first line that is not blank is trimmed and added after the path, so "\n 1.18.33 \nbuilt
    // today\n" gives "1.18.33". With no output, or with a failing exit code whatever was printed,
    // the answer names the path alone; the check still succeeds, because the program was found.
    const std::vector<Case> cases = {
        {"\n 1.18.33 \nbuilt today\n", 0, "Found: " + fake.program() + " · 1.18.33"},
        {"", 0, "Found: " + fake.program()},
        {"1.0\n", 2, "Found: " + fake.program()},
    };
    for (const auto &c : cases) {
        fake.script(c.output, c.code);
        AgentClient client(*agentAdapterFor(EAiService::openCode),
                           agentConnection(EAiService::openCode, "OpenCode", fake.program()));
        auto outcome = startAi(client.check());
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, false));
        ASSERT_TRUE(outcome->value);
        EXPECT_EQ(*outcome->value, c.answer);
        // The check runs the program with "--version" only and sends no question.
        EXPECT_EQ(fake.record()["args"].toVariant().toStringList(), QStringList{"--version"});
    }
}
