// The "codex" adapter against the python3 fake playing the program.

#include "app/ai/agents/codex_adapter.h"
#include "app/ai/agents/agent_places.h"
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/agents/fake_agent.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Ask
{
    QString model;
    EAiEffort effort = EAiEffort::auto_;
    bool ignoreUserConfig = false;
};

// There is no fixture here, so the caller passes in the clock and the fake. The request, the
// options and the program path go to the coroutine by value, because its frame has to own them
// across suspensions. The outcome is finished on return, unless the expectation below has already
// failed.
std::shared_ptr<AiOutcome<AiAnswer>> askFake(ManualWaitClock &clock, const FakeAgent &fake, const Ask &ask)
{
    AiRequest request;
    request.system = QStringLiteral("Be brief.");
    request.user = QStringLiteral("ping?");
    request.schema = AiJson::parse(R"({"type":"object","properties":{"ok":{"type":"boolean"}}})");
    auto outcome = startAi([](AiRequest request, Ask ask, QString program) -> QCoro::Task<AiAnswer> {
        // Holds the schema and the answer file for one run, and so must outlive the awaited call.
        AiTempFolder folder;
        co_return co_await askCodex(request, ask.model, ask.effort, ask.ignoreUserConfig, nullptr, program,
                                    folder.path(), QStringLiteral("Codex"));
    }(request, ask, fake.program()));
    EXPECT_TRUE(runUntil(
        clock, [&] { return outcome->done; }, false));
    return outcome;
}

} // namespace

TEST(CodexAdapter, WritesTheSchemaReadsTheAnswerFileAndSumsTheTurns)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("codex"));
    // Between the useful events stand a line of prose, valid JSON that is an array, and a turn
    // whose usage is a string. Each has to be passed over without spoiling the run or the sums.
    fake.script(R"(Reading prompt from stdin...
{"type":"thread.started","thread_id":"t1"}
[1, 2]
{"type":"turn.completed","usage":{"input_tokens":10,"cached_input_tokens":4,"output_tokens":5}}
{"type":"turn.completed","usage":"none"}
{"type":"turn.completed","usage":{"input_tokens":3,"output_tokens":2}}
)",
                0, {}, QByteArray(R"({"ok": true})"));
    auto outcome = askFake(*clocks.clock, fake, {QStringLiteral(" gpt-5 "), EAiEffort::high, true});
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    // Input is 10 + 3 = 13 and output 5 + 2 = 7 over the two turns with real counts. The 4 cached
    // tokens are not added, and the cost stays unset because no event gives one.
    EXPECT_EQ(outcome->value->usage, (AiUsage{13, 7, std::nullopt}));

    const QJsonObject seen = fake.record();
    const QDir folder(seen["cwd"].toString());
    // The quotes around the model and the effort are part of the arguments, as no shell is there
    // to strip them. Both files are named by their full path in the run's folder. The closing "-"
    // stands where a prompt would, which arrives on standard input instead.
    EXPECT_EQ(
        seen["args"].toVariant().toStringList(),
        (QStringList{"exec", "--ignore-user-config", "--skip-git-repo-check", "--sandbox", "read-only", "--color",
                     "never", "--json", "-c", R"(model="gpt-5")", "-c", R"(model_reasoning_effort="high")",
                     "--output-schema", folder.filePath("shape.json"), "-o", folder.filePath("reply.json"), "-"}));
    // This command line has no argument for the system text, so it goes in front of the question
    // with a blank line between them.
    EXPECT_EQ(seen["input"].toString(), QStringLiteral("Be brief.\n\nping?"));
    // A program started from the desktop still finds node and its helpers: PATH is the agents' folders.
    // (A python3 shim may put its own folder in front.)
    EXPECT_TRUE(seen["path"].toString().endsWith(agentSearchFolders().join(':')))
        << seen["path"].toString().toStdString();
    // The answer file is the program's to write: only the schema is there when it starts.
    EXPECT_EQ(seen["files"].toObject().keys(), QStringList{"shape.json"});
    // The schema is written compactly and with its keys in the order given: sorting them would put
    // "properties" before "type".
    EXPECT_EQ(seen["files"]["shape.json"].toString(),
              QStringLiteral(R"({"type":"object","properties":{"ok":{"type":"boolean"}}})"));
    EXPECT_TRUE(fake.leftInTemp().isEmpty()) << fake.leftInTemp().join(' ').toStdString();
}

TEST(CodexAdapter, SaysWhatEachFailedRunMeans)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("codex"));
    // The optional reply keeps two cases apart: nullopt is a run that leaves no answer file, while
    // a blank text is a file with nothing useful in it. Both must end as an empty answer.
    struct Case
    {
        const char *label;
        QByteArray output;
        int code;
        QByteArray error;
        std::optional<QByteArray> reply;
        AiErrorKind kind;
        QString message;
    };
    // Not on the PATH: the sign-in line names the full path.
    const QString signIn = QStringLiteral("You are not signed in to Codex. Run “%1 login” in a terminal, then repeat.")
                               .arg(fake.program());
    // One character over the limit: the expected reason is 300 letters followed by an ellipsis.
    const QByteArray longReason(301, 'x');
    // The wording picks the kind of error, wherever it was found: in an error event, in the nested
    // error of a failed turn or on standard error. The login case spreads its words over two lines
    // and must still be recognised. For plain failures the reason is the first error event, the
    // standard error text or the last line of output that is not blank: "one", "two" and an empty
    // line give "two".
    const std::vector<Case> cases = {
        {"no answer file",
         R"({"type":"turn.completed","usage":{"input_tokens":1}})",
         0,
         {},
         std::nullopt,
         AiErrorKind::badAnswer,
         "Codex returned an empty answer."},
        {"a blank answer file",
         "",
         0,
         {},
         QByteArray(" \n"),
         AiErrorKind::badAnswer,
         "Codex returned an empty answer."},
        {"error event",
         R"({"type":"error","message":"You've hit your usage limit. Try again later."})",
         1,
         {},
         std::nullopt,
         AiErrorKind::limited,
         "The limit of your Codex plan is reached. It works again once the limit resets."},
        {"error object of a failed turn",
         "{\"type\":\"thread.started\"}\n{\"type\":\"turn.failed\",\"error\":{\"message\":\"Not logged in\"}}\n",
         1,
         {},
         std::nullopt,
         AiErrorKind::notSignedIn,
         signIn},
        {"login required, said apart",
         {},
         1,
         "Login is needed.\nA session is required.",
         std::nullopt,
         AiErrorKind::notSignedIn,
         signIn},
        {"credits on standard error",
         {},
         2,
         "Your credit balance is too low",
         std::nullopt,
         AiErrorKind::noCredits,
         "The Codex account has run out of funds."},
        {"first error wins",
         "{\"type\":\"error\",\"message\":\"first\"}\n{\"type\":\"error\",\"message\":\"second\"}",
         1,
         {},
         std::nullopt,
         AiErrorKind::failed,
         "Codex failed (exit code 1): first"},
        {"last line of the output",
         "one\ntwo\n\n",
         4,
         {},
         std::nullopt,
         AiErrorKind::failed,
         "Codex failed (exit code 4): two"},
        {"printed nothing", {}, 1, {}, std::nullopt, AiErrorKind::failed, "Codex failed (exit code 1): no output"},
        {"a long reason is cut",
         {},
         1,
         longReason,
         std::nullopt,
         AiErrorKind::failed,
         "Codex failed (exit code 1): " + QString(300, 'x') + "…"},
        {"an exit code wins over an answer file",
         {},
         1,
         "boom",
         QByteArray(R"({"ok":true})"),
         AiErrorKind::failed,
         "Codex failed (exit code 1): boom"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // One fake serves all cases, so output, exit code, error text and reply are all set again,
        // leaving nothing over from the case before.
        fake.script(c.output, c.code, c.error, c.reply);
        auto outcome = askFake(*clocks.clock, fake, {});
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->kind(), c.kind);
        EXPECT_EQ(outcome->error->message(), c.message);
        // No model and effort auto: neither "-c" pair is passed, nor the user-configuration flag.
        const QStringList arguments = fake.record()["args"].toVariant().toStringList();
        EXPECT_FALSE(arguments.contains("-c"));
        EXPECT_FALSE(arguments.contains("--ignore-user-config"));
        EXPECT_TRUE(fake.leftInTemp().isEmpty());
    }
}

TEST(CodexAdapter, AnswerWithoutTurnsHasNoCountsAndTheSignInLineUsesTheBareName)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("codex"));
    // The answer file may wrap its object in prose, just like a printed answer. No event reports
    // usage here, so the counts must equal a default AiUsage.
    fake.script("not json\n", 0, {}, QByteArray(R"(Here: {"ok": false})"));
    auto outcome = askFake(*clocks.clock, fake, {QStringLiteral("   "), EAiEffort::auto_, false});
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", false}}));
    EXPECT_EQ(outcome->value->usage, AiUsage{});

    // A terminal finds this very program by its name once its folder is on the PATH.
    fake.set("PATH", (fake.folder() + ":" + qgetenv("PATH")).toUtf8());
    // Only the way the program is named should differ from the signed-out cases above: the bare
    // "codex" in place of the full path.
    fake.script(R"({"type":"error","message":"Please log in first"})", 1);
    outcome = askFake(*clocks.clock, fake, {});
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->message(),
              QStringLiteral("You are not signed in to Codex. Run “codex login” in a terminal, then repeat."));

    // The exit code is 0 and the file is not blank, yet it holds no object. That is a bad answer,
    // the same kind as an empty one, and not a failed run.
    fake.script("", 0, {}, QByteArray("no JSON here"));
    outcome = askFake(*clocks.clock, fake, {});
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind(), AiErrorKind::badAnswer);
    // Looks once after three runs, so it covers the good answer as well as both failures.
    EXPECT_TRUE(fake.leftInTemp().isEmpty());
}
