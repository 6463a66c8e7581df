// LM Studio against its stand-in: the load rules before the chat, and the model list.

#include "ai_standin.h"
#include "ai_test_driver.h"

#include "app/ai/clients/lm_studio_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

AiJson entryLoadedAt(std::vector<int> contexts, const char *type = "llm")
{
    AiJson instances = AiJson::array();
    for (int context : contexts)
        instances.push_back({{"id", "i"}, {"config", {{"context_length", context}}}});
    return {{"type", type}, {"key", "qwen"}, {"loaded_instances", instances}};
}

struct Scenario
{
    std::optional<AiJson> native; // none: the server answers 404 there
};

class LmStudio : public ::testing::Test
{
protected:
    void serve(const Scenario &scenario)
    {
        standIn.setScenario([scenario](const AiStandIn::Request &request) {
            if (request.path == "/api/v1/models")
                return scenario.native ? AiStandIn::json(*scenario.native)
                                       : AiStandIn::json(AiJson{{"error", "Unexpected endpoint"}}, 404);
            if (request.path == "/api/v1/models/load")
                return AiStandIn::json(AiJson{{"status", "loaded"}});
            if (request.path == "/v1/models")
                return AiStandIn::json(AiJson{{"data", AiJson::array({{{"id", "b"}}, {{"id", "a"}}})}});
            return AiStandIn::json(AiJson{{"choices", AiJson::array({{{"message", {{"content", "{\"ok\":true}"}}}}})}});
        });
    }
    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const auto &request : standIn.requests())
            list << request.path;
        return list;
    }

    ManualClockScope clocks;
    QNetworkAccessManager network;
    AiStandIn standIn;
};

} // namespace

TEST_F(LmStudio, LoadsWhenNeededAndRefusesATooSmallContext)
{
    struct Case
    {
        const char *label;
        Scenario scenario;
        QList<QByteArray> paths;
        QString message; // empty when it answers
    };
    const std::vector<Case> cases = {
        {"no native list", {std::nullopt}, {"/api/v1/models", "/v1/chat/completions"}, ""},
        {"listed, not loaded",
         {AiJson{{"models", AiJson::array({entryLoadedAt({})})}}},
         {"/api/v1/models", "/api/v1/models/load", "/v1/chat/completions"},
         ""},
        {"loaded at 4096",
         {AiJson{{"models", AiJson::array({entryLoadedAt({4096})})}}},
         {"/api/v1/models"},
         "LM Studio has “qwen” loaded with a context of 4096 tokens, and the app needs 8192. Load it again with more "
         "context, or lower the context: Settings → AI → Connections."},
        {"loaded at 4096 and 16384",
         {AiJson{{"models", AiJson::array({entryLoadedAt({4096, 16384})})}}},
         {"/api/v1/models", "/v1/chat/completions"},
         ""},
        {"not listed",
         {AiJson{{"data", AiJson::array({{{"id", "other"}}})}}},
         {"/api/v1/models", "/v1/chat/completions"},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        LmStudioClient client(&network, QStringLiteral("LM"), standIn.address(QStringLiteral("/v1/")), 8192,
                              std::nullopt);
        const int before = standIn.requests().size();
        serve(c.scenario);
        auto outcome = finishAi(*clocks.clock, client.answer({}, nullptr, EAiEffort::auto_, QStringLiteral("qwen")));
        EXPECT_EQ(paths().mid(before), c.paths);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
            EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->message(), c.message);
        }
        if (c.paths.contains("/api/v1/models/load"))
            EXPECT_EQ(standIn.requests()[before + 1].json(), AiJson({{"model", "qwen"}, {"context_length", 8192}}));
    }
}

TEST_F(LmStudio, ListsItsModelsOrFallsBackToTheOpenAiStyleList)
{
    LmStudioClient client(&network, QStringLiteral("LM"), standIn.address(), 8192, QStringLiteral("lm-key-1234"));
    serve({AiJson{{"models", AiJson::array({entryLoadedAt({8192}), entryLoadedAt({}, "embedding")})}}});
    auto native = finishAi(*clocks.clock, client.listModels());
    ASSERT_TRUE(native->value);
    EXPECT_EQ(*native->value, (std::vector<AiModelEntry>{{"qwen", "loaded · context 8192"}}));
    EXPECT_EQ(standIn.requests().last().headers.at("authorization"), "Bearer lm-key-1234");

    serve({std::nullopt});
    auto fallback = finishAi(*clocks.clock, client.listModels());
    ASSERT_TRUE(fallback->value);
    EXPECT_EQ(*fallback->value, (std::vector<AiModelEntry>{{"a", ""}, {"b", ""}}));
    EXPECT_EQ(paths().last(), "/v1/models");
}
