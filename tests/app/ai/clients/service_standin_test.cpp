// Every HTTP client against the ai_standin program playing its service: the service's
// own checks take each request the client sends (paths, headers, key, body fields), and
// the client reads the service's answers, lists, key refusals and missing models.

#include "ai_test_driver.h"
#include "standin_program.h"

#include "app/ai/clients/anthropic_client.h"
#include "app/ai/clients/gemini_client.h"
#include "app/ai/clients/lm_studio_client.h"
#include "app/ai/clients/ollama_client.h"
#include "app/ai/clients/openai_style_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Holds characters that change under URL encoding, so the plain and the encoded spelling differ
// and the masking has to deal with both.
const QString key = QStringLiteral("sk-test/Zq+81=LmPw");

// The schema names its required field and forbids others, the form that strict structured output
// asks for.
AiRequest pingRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Answer with JSON only, following the schema.");
    request.user = QStringLiteral("Set \"ok\" to true.");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(
        R"({"type":"object","additionalProperties":false,"required":["ok"],"properties":{"ok":{"type":"boolean"}}})");
    return request;
}

using MakeClient = std::function<std::unique_ptr<AiClient>(QNetworkAccessManager *, const QString &address,
                                                           const std::optional<QString> &key)>;

struct ServiceCase
{
    const char *service;
    AiJson models; // the scenario's list
    MakeClient make;
    QString model;
    std::vector<std::string> answerPaths; // what one answer asks, in order
    std::vector<AiModelEntry> listed;
    QString checkText;
    std::optional<AiErrorKind> wrongKey; // none: the service takes no key
    AiErrorKind missingModel;
};

// Where a list holds models that are not for chat, listed leaves them out and checkText counts
// only the rest. The Anthropic entries are expected in the order given, y before x, so that client
// must not sort them.
std::vector<ServiceCase> serviceCases()
{
    // Three models go in, but two are recognised by name as not for chat, so one is listed and the
    // check says "1 model".
    const AiJson chatModels = AiJson::array({"gpt-x", "text-embedding-3", "whisper-1"});
    return {
        {"anthropic",
         AiJson::array({{{"id", "claude-y"}, {"detail", "Claude Y"}}, {{"id", "claude-x"}, {"detail", "Claude X"}}}),
         [](auto *network, const QString &address, const auto &key) {
             // The slash at the end must not show up twice in the request, which is expected at
             // "/v1/messages".
             return std::make_unique<AnthropicClient>(network, "Claude", address + "/v1/", key);
         },
         "claude-x",
         {"/v1/messages"},
         {{"claude-y", "Claude Y"}, {"claude-x", "Claude X"}},
         "Works · 2 models",
         AiErrorKind::badKey,
         // The service says "model: <id>" with "not_found_error": no words of a missing model.
         AiErrorKind::failed},
        {"gemini",
         AiJson::array({{{"id", "gemini-x"}, {"detail", "Gemini X"}}, {{"id", "embedder"}, {"type", "embedding"}}}),
         [](auto *network, const QString &address, const auto &key) {
             // The version in this base is "v1beta", and it must be kept: the answer is expected
             // under "/v1beta/models/".
             return std::make_unique<GeminiClient>(network, "Gem", address + "/v1beta", key);
         },
         "models/gemini-x",
         {"/v1beta/models/gemini-x:generateContent"},
         {{"gemini-x", "Gemini X"}},
         "Works · 1 model",
         AiErrorKind::badKey,
         AiErrorKind::noModel},
        {"openai", chatModels,
         [](auto *network, const QString &address, const auto &key) {
             return std::make_unique<OpenAiStyleClient>(network, "GPT", address + "/v1", key,
                                                        OpenAiStyleClient::Options{});
         },
         "gpt-x", std::vector<std::string>{"/v1/chat/completions"}, std::vector<AiModelEntry>{{"gpt-x", ""}},
         "Works · 1 model", AiErrorKind::badKey, AiErrorKind::noModel},
        {"openrouter",
         AiJson::array({{{"id", "vendor/model-a"}, {"pricing", {{"prompt", "0.000003"}, {"completion", "0.000015"}}}}}),
         [](auto *network, const QString &address, const auto &key) {
             // The model id has a slash of its own. It travels in the body, so the path stays the
             // plain chat path.
             return std::make_unique<OpenAiStyleClient>(network, "Router", address + "/api/v1", key,
                                                        OpenAiStyleClient::Options{true, AiJsonMode::schema, 300});
         },
         "vendor/model-a",
         {"/api/v1/chat/completions"},
         {{"vendor/model-a", "$3.00 / $15.00 per 1M tokens"}},
         "Works · 1 model",
         AiErrorKind::badKey,
         AiErrorKind::noModel},
        {"ollama", AiJson::array({{{"id", "qwen3:8b"}, {"detail", "8.2B"}}, {{"id", "nomic-embed-text"}}}),
         [](auto *network, const QString &address, const auto &) {
             return std::make_unique<OllamaClient>(network, "Ollama", address, 16384);
         },
         "qwen3:8b", std::vector<std::string>{"/api/chat"}, std::vector<AiModelEntry>{{"qwen3:8b", "8.2B"}},
         "Works · 1 model", std::nullopt, AiErrorKind::noModel},
        {"lmstudio",
         AiJson::array({{{"id", "qwen"}, {"detail", "Qwen"}},
                        {{"id", "loaded"}, {"loadedContext", 32768}},
                        {{"id", "nomic"}, {"type", "embedding"}}}),
         [](auto *network, const QString &address, const auto &key) {
             return std::make_unique<LmStudioClient>(network, "LM Studio", address + "/v1", 16384, key);
         },
         "qwen",
         {"/api/v1/models", "/api/v1/models/load", "/v1/chat/completions"},
         // The answer loaded "qwen" with the connection's context.
         {{"qwen", "loaded · context 16384"}, {"loaded", "loaded · context 32768"}},
         "Works · 2 models",
         AiErrorKind::badKey,
         AiErrorKind::noModel},
    };
}

class ServiceStandIns : public ::testing::Test
{
protected:
    // Returns only when the call has ended or the time limit has failed the test, so the request
    // log grows step by step in a known order.
    template <typename T>
    std::shared_ptr<AiOutcome<T>> run(QCoro::Task<T> task)
    {
        return finishAi(*clocks.clock, std::move(task));
    }

    // The clock must outlive the network manager, hence its place before it.
    ManualClockScope clocks;
    QNetworkAccessManager network;
};

// Requests before from are skipped; a from at or past the end gives an empty list.
std::vector<std::string> pathsOf(const std::vector<AiJson> &requests, std::size_t from = 0)
{
    std::vector<std::string> paths;
    for (std::size_t i = from; i < requests.size(); ++i)
        paths.push_back(requests[i]["path"].get<std::string>());
    return paths;
}

} // namespace

TEST_F(ServiceStandIns, EachServiceTakesTheClientsRequestsAndAnswers)
{
    for (const ServiceCase &c : serviceCases()) {
        SCOPED_TRACE(c.service);
        const bool takesKey = c.wrongKey.has_value();
        // One usage is set for all services, though each reports it under field names of its own.
        // The checks for 40 and 9 below therefore test how each client reads them.
        StandInProgram standIn({{"service", c.service},
                                {"key", takesKey ? AiJson(key.toStdString()) : AiJson()},
                                {"models", c.models},
                                {"usage", {{"input", 40}, {"output", 9}}}});
        ASSERT_TRUE(standIn.isRunning());
        const auto client = c.make(&network, standIn.address(), takesKey ? std::optional(key) : std::nullopt);

        auto answer = run(client->answer(pingRequest(), nullptr, EAiEffort::auto_, c.model));
        ASSERT_TRUE(answer->value) << (answer->error ? answer->error->message().toStdString() : "no answer");
        EXPECT_EQ(answer->value->reply, AiJson({{"ok", true}}));
        EXPECT_EQ(answer->value->usage.inputTokens, 40);
        EXPECT_EQ(answer->value->usage.outputTokens, 9);
        // Compared before anything else is asked, as the log also keeps the requests of the later
        // steps.
        EXPECT_EQ(pathsOf(standIn.requests()), c.answerPaths);

        // Listing has to follow the answer: for LM Studio the answer loaded the model, and the
        // expected list shows it as loaded.
        auto listed = run(client->listModels());
        ASSERT_TRUE(listed->value) << listed->error->message().toStdString();
        EXPECT_EQ(*listed->value, c.listed);
        auto checked = run(client->check());
        ASSERT_TRUE(checked->value) << checked->error->message().toStdString();
        EXPECT_EQ(*checked->value, c.checkText);

        // The service found nothing to refuse in any of them.
        for (const AiJson &request : standIn.requests())
            EXPECT_TRUE(request["problem"].is_null()) << request.dump();

        // Comes after the check for problems, because this request is meant to be refused. What
        // counts is the kind of error, which the settings of each row name.
        auto missing = run(client->answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("no-such-model")));
        ASSERT_TRUE(missing->error);
        EXPECT_EQ(missing->error->kind(), c.missingModel) << missing->error->message().toStdString();

        if (takesKey) {
            const auto wrong = c.make(&network, standIn.address(), QStringLiteral("sk-wrong"));
            auto refused = run(wrong->answer(pingRequest(), nullptr, EAiEffort::auto_, c.model));
            ASSERT_TRUE(refused->error);
            EXPECT_EQ(refused->error->kind(), *c.wrongKey) << refused->error->message().toStdString();
            EXPECT_EQ(standIn.requests().back()["problem"], "wrong key");
        }
    }
}

TEST_F(ServiceStandIns, OpenRouterCheckReadsTheKeyFirst)
{
    StandInProgram standIn({{"service", "openrouter"}, {"key", key.toStdString()}, {"models", {"a/b"}}});
    // The first option is what makes check() ask for the key before the models, as the two
    // expected paths show.
    OpenAiStyleClient client(&network, "Router", standIn.address("/api/v1"), key, {true, AiJsonMode::schema, 300});
    auto checked = run(client.check());
    ASSERT_TRUE(checked->value);
    EXPECT_EQ(pathsOf(standIn.requests()), (std::vector<std::string>{"/api/v1/key", "/api/v1/models"}));

    // A 402 on the key path must end the check at once as noCredits: one request in all, so the
    // list is not asked for and the call is not repeated.
    StandInProgram refusing(
        {{"service", "openrouter"},
         {"key", key.toStdString()},
         {"rules",
          {{{"path", "/api/v1/key"}, {"status", 402}, {"body", {{"error", {{"message", "Insufficient credits"}}}}}}}}});
    OpenAiStyleClient broke(&network, "Router", refusing.address("/api/v1"), key, {true, AiJsonMode::schema, 300});
    auto failed = run(broke.check());
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->kind(), AiErrorKind::noCredits);
    EXPECT_EQ(refusing.requests().size(), 1u);
}

TEST_F(ServiceStandIns, ScenarioRulesPlayTheServicesTroubles)
{
    // The request count includes repeats, so it tells a retry from a failure reported at once,
    // even where the message alone would not.
    struct Case
    {
        const char *label;
        AiJson rule;
        std::size_t requests;
        std::optional<QString> message; // none: answered
    };
    // A rule with times gives way once it is used up. With 1, the second request gets the normal
    // answer, so the call succeeds after two. With 2, both attempts fail and the client gives up
    // without a third. The quota row has the same status 429 as the first, but its error code
    // rules out a retry.
    const std::vector<Case> cases = {
        {"429 with retry-after 5 is asked again",
         {{"times", 1},
          {"status", 429},
          {"headers", {{"retry-after", "5"}}},
          {"body", {{"error", {{"message", "slow"}}}}}},
         2,
         std::nullopt},
        {"500 twice is unavailable",
         {{"times", 2}, {"status", 500}, {"bodyText", "oops"}},
         2,
         "GPT is temporarily unavailable. Repeat a little later."},
        {"quota is never asked again",
         {{"status", 429},
          {"body", {{"error", {{"message", "You exceeded your quota"}, {"code", "insufficient_quota"}}}}}},
         1,
         "The GPT account has run out of funds."},
        {"a body dropped halfway is unreadable",
         {{"dropHalfway", true}},
         1,
         "GPT answered something unreadable (HTTP 200)."},
        {"a key echoed in the error, plain and URL-encoded, is masked",
         {{"status", 400}, {"bodyText", "the key $KEY (or $KEY_URL) is not allowed"}},
         1,
         "GPT failed (HTTP 400): the key ••• (or •••) is not allowed"},
        {"a slow answer still comes", {{"delayMs", 300}}, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        StandInProgram standIn({{"service", "openai"}, {"key", key.toStdString()}, {"rules", AiJson::array({c.rule})}});
        OpenAiStyleClient client(&network, "GPT", standIn.address("/v1"), key, {});
        // The five seconds of retry-after pass on the manual clock, so the row does not wait for
        // them.
        auto outcome = run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, "gpt-x"));
        EXPECT_EQ(standIn.requests().size(), c.requests);
        if (c.message) {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->message(), *c.message);
            // A fragment that the plain and the encoded spelling have in common, so a leftover of
            // either one is noticed.
            EXPECT_FALSE(outcome->error->message().contains(QStringLiteral("Zq")));
        } else {
            ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
        }
    }
}

TEST_F(ServiceStandIns, AStoppedHeldAnswerClosesItsConnection)
{
    // The hold rule keeps the service from answering, so the call can end only by being cancelled.
    StandInProgram standIn({{"service", "anthropic"}, {"key", key.toStdString()}, {"rules", {{{"hold", true}}}}});
    AnthropicClient client(&network, "Claude", standIn.address("/v1"), key);
    auto cancel = std::make_shared<CancelToken>();
    // Started without waiting for its end, since finishAi would run into its time limit here. The
    // token is kept to stop the call from outside.
    auto outcome = startAi(client.answer(pingRequest(), cancel, EAiEffort::auto_, "claude-x"));
    // Wait until the request has reached the service. Cancelled earlier, the call might end before
    // there is a connection to close.
    ASSERT_TRUE(runUntil(*clocks.clock, [&] { return standIn.requests().size() == 1; }));
    cancel->cancel();
    // The client's end and the service's note of the closed connection arrive independently, so
    // both are awaited. The log then has two entries, the request and the closing.
    ASSERT_TRUE(runUntil(*clocks.clock, [&] { return outcome->done && standIn.log().size() == 2; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->message(), QStringLiteral("Stopped."));
    EXPECT_EQ(standIn.log().back(), AiJson({{"closed", 1}}));
}
