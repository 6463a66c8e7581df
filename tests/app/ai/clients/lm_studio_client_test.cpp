// LM Studio against the stand-in program playing it: the load rules before the chat, and
// the model list.

#include "ai_test_driver.h"
#include "standin_program.h"

#include "app/ai/clients/lm_studio_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The server without its own model list: that path is not there.
const AiJson noNativeList = {
    {"path", "/api/v1/models"}, {"status", 404}, {"body", {{"error", {{"message", "Unexpected endpoint"}}}}}};

// The smallest request that still carries a schema. Its one boolean field is the one the tests
// compare in the reply, {"ok": true}.
AiRequest pingRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Answer.");
    request.user = QStringLiteral("ping?");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(R"({"type":"object","properties":{"ok":{"type":"boolean"}}})");
    return request;
}

std::vector<std::string> pathsOf(const StandInProgram &standIn)
{
    std::vector<std::string> paths;
    for (const AiJson &request : standIn.requests())
        paths.push_back(request["path"].get<std::string>());
    return paths;
}

class LmStudio : public ::testing::Test
{
protected:
    // Declared before the network manager, so it is destroyed after it: the manual clock stays
    // installed for as long as the manager lives.
    ManualClockScope clocks;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(LmStudio, LoadsWhenNeededAndRefusesATooSmallContext)
{
    // One state of the server: models is what it has, rules replace its answer on single paths,
    // and paths is the complete sequence of requests expected.
    struct Case
    {
        const char *label;
        AiJson models;
        AiJson rules;
        std::vector<std::string> paths;
        QString message; // empty when it answers
    };
    // The client wants 8192 tokens. One loaded context that is large enough will do: with 4096 and
    // 16384 the chat goes ahead, with 4096 alone the call ends after the list request. A model the
    // list does not name is not loaded first; the chat is sent directly.
    const std::vector<Case> cases = {
        {"no native list",
         AiJson::array(),
         AiJson::array({noNativeList}),
         {"/api/v1/models", "/v1/chat/completions"},
         ""},
        {"listed, not loaded",
         AiJson::array({{{"id", "qwen"}}}),
         AiJson::array(),
         {"/api/v1/models", "/api/v1/models/load", "/v1/chat/completions"},
         ""},
        {"loaded at 4096",
         AiJson::array({{{"id", "qwen"}, {"loadedContexts", {4096}}}}),
         AiJson::array(),
         {"/api/v1/models"},
         "LM Studio has “qwen” loaded with a context of 4096 tokens, and the app needs 8192. Load it again with more "
         "context, or lower the context: Settings → AI → Connections."},
        {"loaded at 4096 and 16384",
         AiJson::array({{{"id", "qwen"}, {"loadedContexts", {4096, 16384}}}}),
         AiJson::array(),
         {"/api/v1/models", "/v1/chat/completions"},
         ""},
        {"not listed, its list under \"data\"",
         AiJson::array(),
         AiJson::array({{{"path", "/api/v1/models"}, {"body", {{"data", AiJson::array({{{"id", "other"}}})}}}}}),
         {"/api/v1/models", "/v1/chat/completions"},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        StandInProgram standIn({{"service", "lmstudio"}, {"models", c.models}, {"rules", c.rules}});
        ASSERT_TRUE(standIn.isRunning());
        // The base ends in "/v1/", yet the client must reach "/api/v1/models" as well as
        // "/v1/chat/completions" from it.
        LmStudioClient client(&network, QStringLiteral("LM"), standIn.address(QStringLiteral("/v1/")), 8192,
                              std::nullopt);
        auto outcome =
            finishAi(*clocks.clock, client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("qwen")));
        EXPECT_EQ(pathsOf(standIn), c.paths);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
            EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->message(), c.message);
        }
        // Only the row that has to load the model expects three paths, so request 1 is the load
        // call. It must carry the context given to the client.
        if (c.paths.size() == 3) {
            EXPECT_EQ(standIn.requests()[1]["body"], AiJson({{"model", "qwen"}, {"context_length", 8192}}));
        }
        for (const AiJson &request : standIn.requests())
            EXPECT_TRUE(request["problem"].is_null()) << request.dump();
    }
}

TEST_F(LmStudio, ListsItsModelsOrFallsBackToTheOpenAiStyleList)
{
    // The embedding model is in the server's list but must not come back, and the loaded context
    // becomes the detail text.
    StandInProgram native(
        {{"service", "lmstudio"},
         {"key", "lm-key-1234"},
         {"models",
          AiJson::array({{{"id", "qwen"}, {"loadedContext", 8192}}, {{"id", "nomic"}, {"type", "embedding"}}})}});
    LmStudioClient client(&network, QStringLiteral("LM"), native.address(), 8192, QStringLiteral("lm-key-1234"));
    auto listed = finishAi(*clocks.clock, client.listModels());
    ASSERT_TRUE(listed->value);
    EXPECT_EQ(*listed->value, (std::vector<AiModelEntry>{{"qwen", "loaded · context 8192"}}));
    EXPECT_EQ(native.requests().back()["headers"]["authorization"], "Bearer lm-key-1234");

    // With a 404 on the native path the client ends at "/v1/models". That list gives no details,
    // and the names given as b, a are expected as a, b.
    StandInProgram withoutNative(
        {{"service", "lmstudio"}, {"models", AiJson::array({"b", "a"})}, {"rules", AiJson::array({noNativeList})}});
    LmStudioClient fallingBack(&network, QStringLiteral("LM"), withoutNative.address(), 8192, std::nullopt);
    auto fallback = finishAi(*clocks.clock, fallingBack.listModels());
    ASSERT_TRUE(fallback->value);
    EXPECT_EQ(*fallback->value, (std::vector<AiModelEntry>{{"a", ""}, {"b", ""}}));
    EXPECT_EQ(pathsOf(withoutNative).back(), "/v1/models");
}
