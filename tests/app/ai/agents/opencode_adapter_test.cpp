// The "opencode" adapter against the python3 fake playing the program.

#include "app/ai/agents/opencode_adapter.h"
#include "app/ai/agents/agent_places.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_json_reply.h"
#include "tests/app/ai/agents/fake_agent.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Each test run sends this request, and the first test also builds the input it expects from it,
// so a change here moves both sides of that comparison together.
AiRequest pingRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Be brief.");
    request.user = QStringLiteral("ping?");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(R"({"type":"object"})");
    return request;
}

// Starts one adapter run against the fake and returns its outcome once the run is done. The fake
// must be scripted before this call, since it takes its output, exit code and error text from the
// environment.
std::shared_ptr<AiOutcome<AiAnswer>> askFake(ManualWaitClock &clock, const FakeAgent &fake, const QString &model,
                                             EAiEffort effort)
{
    // The lambda captures nothing and takes its values as parameters because a coroutine copies
    // those into its frame, while captures would be gone with the temporary lambda. The temporary
    // folder is also a local of the coroutine, so it outlives the awaited call and has ended by
    // the time the tests look at leftInTemp().
    auto outcome = startAi([](QString model, EAiEffort effort, QString program) -> QCoro::Task<AiAnswer> {
        AiTempFolder folder;
        co_return co_await askOpenCode(pingRequest(), model, effort, nullptr, program, folder.path(),
                                       QStringLiteral("OpenCode"));
    }(model, effort, fake.program()));
    // An ASSERT macro needs a function that returns void, so a run that does not finish is
    // recorded here and the outcome is still handed back.
    EXPECT_TRUE(runUntil(
        clock, [&] { return outcome->done; }, false));
    return outcome;
}

} // namespace

// Follows one successful run from both ends: first the answer and usage read out of the events,
// then what the program was started with.
TEST(OpenCodeAdapter, DeniesToolsInTheFolderAndJoinsTheTextEvents)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("opencode"));
    // The object comes split over two text events; costs come as a number and as a text.
    fake.script(R"({"type":"step_start","part":{}}
{"type":"text","part":{"text":"{\"ok\":"}}
{"type":"text","part":"not an object"}
{"type":"text","part":{"text":" true}"}}
{"type":"text","part":{}}
{"type":"step_finish","part":{"tokens":{"input":10,"output":4,"reasoning":2},"cost":0.01}}
{"type":"step_finish","part":{"cost":"0.02"}}
{"type":"step_finish","part":{"tokens":{"output":1}}}
)");
    // The spaces around the model name are deliberate: the arguments checked below hold it
    // trimmed.
    auto outcome = askFake(*clocks.clock, fake, QStringLiteral(" openai/gpt-5 "), EAiEffort::high);
    // The error is read just when the assertion fails, because gtest evaluates the streamed text
    // only then.
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    // The parts "{"ok":" and " true}" join into {"ok": true}. The part that is a string and the
    // part without a text add nothing and do not end the run.
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    ASSERT_TRUE(outcome->value->usage.cost);
    // The number 0.01 and the text "0.02" add up to 0.03, and the step without a cost leaves the
    // sum alone. The comparison allows for rounding, as these fractions are not exact in binary.
    EXPECT_DOUBLE_EQ(*outcome->value->usage.cost, 0.03);
    EXPECT_EQ(outcome->value->usage.inputTokens, 10);
    // Output tokens are 4 from the first step plus 1 from the last. The 2 reasoning tokens stay
    // out of the sum, which would otherwise be 7.
    EXPECT_EQ(outcome->value->usage.outputTokens, 5);

    const QJsonObject seen = fake.record();
    EXPECT_EQ(seen["args"].toVariant().toStringList(),
              (QStringList{"run", "--format", "json", "--model", "openai/gpt-5", "--variant", "high"}));
    // The prompt travels as the program's input and not among the arguments above: the instruction
    // with the schema, a blank line, then the user's text.
    EXPECT_EQ(seen["input"].toString(), withJsonSchemaInstruction(pingRequest()) + "\n\nping?");
    // A program started from the desktop still finds node and its helpers: PATH is the agents' folders.
    // (A python3 shim may put its own folder in front.)
    EXPECT_TRUE(seen["path"].toString().endsWith(agentSearchFolders().join(':')))
        << seen["path"].toString().toStdString();
    const QJsonObject configuration =
        QJsonDocument::fromJson(seen["files"]["opencode.json"].toString().toUtf8()).object();
    // The configuration is the one file the program finds in its folder.
    EXPECT_EQ(seen["files"].toObject().keys(), QStringList{"opencode.json"});
    EXPECT_TRUE(configuration["$schema"].toString().startsWith("https://"));
    EXPECT_EQ(configuration["permission"].toObject(),
              (QJsonObject{{"edit", "deny"}, {"bash", "deny"}, {"webfetch", "deny"}}));
    EXPECT_TRUE(fake.leftInTemp().isEmpty());
}

// Runs a table of outputs through one fake to pin down which text becomes the error message and
// which kind it is given.
TEST(OpenCodeAdapter, ReadsErrorEventsAndEmptyRuns)
{
    ManualClockScope clocks;
    FakeAgent fake(QStringLiteral("opencode"));
    struct Case
    {
        const char *label;
        QByteArray output;
        int code;
        QByteArray error;
        // A set reply means the row expects an answer. Without one the row expects an error of the
        // given kind and message, so the defaults below let an answer row stop here.
        std::optional<AiJson> reply;
        AiErrorKind kind = AiErrorKind::failed;
        QString message = {};
    };
    // The message names the program by its full path, which lies in a temporary folder and so has
    // to be put in at run time.
    const QString signIn =
        QStringLiteral("You are not signed in to OpenCode. Run “%1 auth login” in a terminal, then repeat.")
            .arg(fake.program());
    // The error rows step down through the sources of the text: the message inside the error's
    // data, the error's message, its name, an error that is itself text, the event's own message,
    // then the last line of standard error. An error event fails the run even with exit code 0, as
    // "model gone" shows.
    const std::vector<Case> cases = {
        {"no step_finish: no counts", R"({"type":"text","part":{"text":"{\"a\":1}"}})", 0, {}, AiJson{{"a", 1}}},
        {"data message first",
         R"({"type":"error","error":{"name":"ProviderAuthError","message":"x","data":{"message":"Invalid API key"}}})",
         0,
         {},
         std::nullopt,
         AiErrorKind::notSignedIn,
         signIn},
        {"then the message",
         R"({"type":"error","error":{"name":"APIError","message":"Rate limit exceeded"}})",
         0,
         {},
         std::nullopt,
         AiErrorKind::limited,
         "The limit of your OpenCode plan is reached. It works again once the limit resets."},
        {"then the name",
         R"({"type":"error","error":{"name":"UnknownError","data":"flat"}})",
         1,
         {},
         std::nullopt,
         AiErrorKind::failed,
         "OpenCode failed (exit code 1): UnknownError"},
        {"an error that is text",
         R"({"type":"error","error":"insufficient credits"})",
         0,
         {},
         std::nullopt,
         AiErrorKind::noCredits,
         "The OpenCode account has run out of funds."},
        {"the event's own message",
         R"({"type":"error","message":"model gone","error":5})",
         0,
         {},
         std::nullopt,
         AiErrorKind::failed,
         "OpenCode failed (exit code 0): model gone"},
        {"an error wins over an answer of an exit code",
         "{\"type\":\"text\",\"part\":{\"text\":\"{}\"}}\n{\"type\":\"error\",\"message\":\"late\"}",
         2,
         {},
         std::nullopt,
         AiErrorKind::failed,
         "OpenCode failed (exit code 2): late"},
        {"standard error's last line",
         {},
         3,
         "starting\nsegfault\n",
         std::nullopt,
         AiErrorKind::failed,
         "OpenCode failed (exit code 3): segfault"},
        {"nothing said",
         R"({"type":"step_finish","part":{"cost":1}})",
         0,
         {},
         std::nullopt,
         AiErrorKind::badAnswer,
         "OpenCode returned an empty answer."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fake.script(c.output, c.code, c.error);
        // An empty model and automatic effort add no options, which is why the arguments below end
        // after the format.
        auto outcome = askFake(*clocks.clock, fake, QString(), EAiEffort::auto_);
        if (c.reply) {
            ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
            EXPECT_EQ(outcome->value->reply, *c.reply);
            // Without a step_finish event the usage stays at its defaults.
            EXPECT_EQ(outcome->value->usage, AiUsage{});
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind(), c.kind);
            EXPECT_EQ(outcome->error->message(), c.message);
        }
        // script() removed the previous record, so these arguments come from this row's run.
        EXPECT_EQ(fake.record()["args"].toVariant().toStringList(), (QStringList{"run", "--format", "json"}));
        EXPECT_TRUE(fake.leftInTemp().isEmpty());
    }
}
