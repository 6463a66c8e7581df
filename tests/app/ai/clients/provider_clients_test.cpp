// Each client against the stand-in playing its service: what is sent (path,
// headers, body fields in order) and how the reply is read.

#include "ai_standin.h"
#include "ai_test_driver.h"

#include "app/ai/clients/ai_json_reply.h"
#include "app/ai/clients/anthropic_client.h"
#include "app/ai/clients/gemini_client.h"
#include "app/ai/clients/ollama_client.h"
#include "app/ai/clients/openai_style_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Shared by the header checks and the masking case, so both look for the same text.
const QString key = QStringLiteral("sk-test-Zq81LmPw");

// Builds an equal request on each call, so a test can call it again to get the expected schema or
// system text.
AiRequest pingRequest()
{
    AiRequest request;
    request.system = QStringLiteral("Answer.");
    request.user = QStringLiteral("ping?");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(R"({"type":"object","properties":{"ok":{"type":"boolean"}}})");
    return request;
}

// The expected lists are not alphabetical, so this depends on AiJson keeping the fields in the
// order in which they were received. With a JSON type that sorts its keys the order checks would
// fail.
std::vector<std::string> keysOf(const AiJson &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Wraps a message as a chat completions reply. The cost is text here, while the first test expects
// the number 0.0004, so the client has to convert it. Another finish than "stop" plays an answer
// that was broken off.
AiJson chatReply(const AiJson &message, const char *finish = "stop")
{
    return {{"choices", AiJson::array({{{"message", message}, {"finish_reason", finish}}})},
            {"usage", {{"prompt_tokens", 12}, {"completion_tokens", 3}, {"cost", "0.0004"}}}};
}

class ProviderClients : public ::testing::Test
{
protected:
    // Drives one call to its end before returning, so the steps of a test never overlap. An
    // AiError or AiHttpFailure does not escape from here; it is left in the outcome for the test
    // to look at.
    template <typename T>
    std::shared_ptr<AiOutcome<T>> run(QCoro::Task<T> task)
    {
        return finishAi(*clocks.clock, std::move(task));
    }
    // The handler owns its copy of the list and shortens it, hence mutable. Each request takes the
    // front reply until one is left, which then repeats: with a refusal and an answer, request 0
    // gets the refusal, request 1 and later ones the answer. The list must not be empty, since
    // first() needs an element.
    void answerInTurn(QList<AiStandIn::Reply> replies)
    {
        standIn.setScenario([replies](const AiStandIn::Request &) mutable {
            return replies.size() > 1 ? replies.takeFirst() : replies.first();
        });
    }
    // The index counts from the start of the test. A new scenario does not reset it, which is why
    // later steps read bodies 2 and 3.
    AiJson bodyOf(int request) const { return standIn.requests().at(request).json(); }

    ManualClockScope clocks;
    QNetworkAccessManager network;
    AiStandIn standIn;
};

} // namespace

TEST_F(ProviderClients, OpenAiStyleSendsChatCompletionsAndLowersTheJsonMode)
{
    // The slash at the end of the base must not be doubled: the request is expected at
    // "/v1/chat/completions".
    OpenAiStyleClient client(&network, QStringLiteral("GPT"), standIn.address(QStringLiteral("/v1/")), key, {});
    // A 400 that names response_format makes the client ask the same question again in the weaker
    // json_object mode instead of reporting the error.
    const AiJson refused = {{"error", {{"message", "Invalid parameter: 'response_format' of type 'json_schema'"}}}};
    answerInTurn({AiStandIn::json(refused, 400), AiStandIn::json(chatReply({{"content", "{\"ok\":true}"}}))});
    // The spaces around the model are deliberate input: the body must carry "gpt-5", and the
    // remembered mode must later be found under that trimmed name.
    auto outcome = run(client.answer(pingRequest(), nullptr, EAiEffort::high, QStringLiteral(" gpt-5 ")));
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    EXPECT_EQ(outcome->value->usage, (AiUsage{12, 3, 0.0004}));

    ASSERT_EQ(standIn.requests().size(), 2);
    const auto &first = standIn.requests()[0];
    EXPECT_EQ(first.path, "/v1/chat/completions");
    EXPECT_EQ(first.headers.at("authorization"), "Bearer " + key.toUtf8());
    EXPECT_EQ(keysOf(bodyOf(0)),
              (std::vector<std::string>{"model", "messages", "response_format", "reasoning_effort"}));
    EXPECT_EQ(bodyOf(0)["model"], "gpt-5");
    EXPECT_EQ(bodyOf(0)["response_format"]["json_schema"]["name"], "ping");
    EXPECT_EQ(bodyOf(0)["response_format"]["json_schema"]["strict"], true);
    // The system message holds the schema instruction from the first request on, even while
    // response_format carries the schema too. The Anthropic client adds it only after falling
    // back.
    EXPECT_EQ(bodyOf(0)["messages"][0]["content"], withJsonSchemaInstruction(pingRequest()).toStdString());
    EXPECT_EQ(bodyOf(0)["reasoning_effort"], "high");
    EXPECT_EQ(bodyOf(1)["response_format"], AiJson({{"type", "json_object"}}));

    // The lowered mode is remembered for that model only.
    answerInTurn({AiStandIn::json(chatReply({{"content", "{}"}}))});
    // Only the requests matter here, so the outcomes are dropped. Body 2 belongs to "gpt-5" and
    // body 3 to "gpt-4o"; the numbering holds only if neither call needs a second attempt.
    run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("gpt-5")));
    run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("gpt-4o")));
    EXPECT_EQ(bodyOf(2)["response_format"]["type"], "json_object");
    EXPECT_EQ(bodyOf(3)["response_format"]["type"], "json_schema");
    EXPECT_FALSE(bodyOf(3).contains("reasoning_effort"));
}

TEST_F(ProviderClients, OpenAiStyleServicesDifferInModeEffortAndKey)
{
    struct Case
    {
        const char *label;
        OpenAiStyleClient::Options options;
        std::optional<QString> key;
        EAiEffort effort;
        AiJson expectedFormat; // null when absent
        AiJson expectedReasoning; // {"field": value} or null
    };
    // The first option decides where the effort goes: true sends an object, {"reasoning":
    // {"effort": "high"}}, false the plain field reasoning_effort. With auto_ neither form is
    // sent, so the service keeps its own default.
    const std::vector<Case> cases = {
        {"deepseek", {false, AiJsonMode::object, 300}, key, EAiEffort::auto_, {{"type", "json_object"}}, nullptr},
        {"openrouter high",
         {true, AiJsonMode::schema, 300},
         key,
         EAiEffort::high,
         "json_schema",
         {{"reasoning", {{"effort", "high"}}}}},
        {"openrouter auto", {true, AiJsonMode::schema, 300}, key, EAiEffort::auto_, "json_schema", nullptr},
        {"other local without key",
         {false, AiJsonMode::schema, 600},
         std::nullopt,
         EAiEffort::low,
         "json_schema",
         {{"reasoning_effort", "low"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        OpenAiStyleClient client(&network, QStringLiteral("S"), standIn.address(), c.key, c.options);
        standIn.setScenario([](const AiStandIn::Request &) { return AiStandIn::json(chatReply({{"content", "{}"}})); });
        run(client.answer(pingRequest(), nullptr, c.effort, QStringLiteral("m")));
        const auto &sent = standIn.requests().last();
        const AiJson body = sent.json();
        // A string names only the expected type, an object must equal the whole response_format.
        // This way the schema rows need not repeat the schema.
        if (c.expectedFormat.is_string())
            EXPECT_EQ(body["response_format"]["type"], c.expectedFormat);
        else
            EXPECT_EQ(body["response_format"], c.expectedFormat);
        // Checked in both directions: the object form must be there when the row expects it, and
        // absent when the row expects reasoning_effort or nothing.
        EXPECT_EQ(body.contains("reasoning"),
                  c.expectedReasoning.is_object() && c.expectedReasoning.contains("reasoning"));
        if (c.expectedReasoning.is_object())
            for (const auto &item : c.expectedReasoning.items())
                EXPECT_EQ(body[item.key()], item.value());
        else
            EXPECT_FALSE(body.contains("reasoning_effort"));
        // Without a key the header must be missing altogether, not sent with an empty value.
        EXPECT_EQ(sent.headers.count("authorization"), c.key ? 1u : 0u);
    }
}

TEST_F(ProviderClients, OpenAiStyleReadsContentPartsReasoningAndFailures)
{
    OpenAiStyleClient client(&network, QStringLiteral("GPT"), standIn.address(), key, {});
    // A row with an object expects an answer equal to it; a row without one expects an error with
    // this message.
    struct Case
    {
        const char *label;
        AiJson reply;
        std::optional<AiJson> object;
        QString message = {};
    };
    // Content may come in parts, which are joined before parsing: {"a": and 1} give {"a":1}, and a
    // part without a type counts as text. With empty content the reasoning_content is read
    // instead. Broken JSON with the finish "length" is reported as cut off, not as invalid, and a
    // key the model repeats is masked in the message that quotes it.
    const std::vector<Case> cases = {
        {"parts", chatReply({{"content", AiJson::array({{{"text", "{\"a\":"}}, {{"type", "text"}, {"text", "1}"}}})}}),
         AiJson{{"a", 1}}},
        {"reasoning_content", chatReply({{"content", ""}, {"reasoning_content", "{\"b\":2}"}}), AiJson{{"b", 2}}},
        {"empty", chatReply({{"content", " "}}), std::nullopt, "GPT returned an empty answer."},
        {"no choices", AiJson{{"choices", AiJson::array()}}, std::nullopt, "GPT returned an empty answer."},
        {"cut", chatReply({{"content", "{\"a\":"}}, "length"), std::nullopt,
         "The answer of GPT was cut off: the model ran into the limit of its length."},
        {"key echoed in prose", chatReply({{"content", "I saw " + key.toStdString()}}), std::nullopt,
         "GPT replied, but the reply is not valid JSON: I saw •••"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::json(c.reply); });
        auto outcome = run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("m")));
        if (c.object) {
            ASSERT_TRUE(outcome->value);
            EXPECT_EQ(outcome->value->reply, *c.object);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->message(), c.message);
        }
    }
    // A name of spaces alone counts as no model chosen. The error has a kind of its own and tells
    // the user where to choose one.
    auto noModel = run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("  ")));
    ASSERT_TRUE(noModel->error);
    EXPECT_EQ(noModel->error->kind(), AiErrorKind::noModel);
    EXPECT_EQ(noModel->error->message(), QStringLiteral("Choose a model for “GPT”: Settings → AI."));
}

TEST_F(ProviderClients, OpenAiStyleListsChatModelsSortedWithPrices)
{
    // Embedding, whisper and moderation models are left out by their ids, as nothing else marks
    // them here. An entry with a numeric id and one that is no object at all are passed over
    // without failing the whole list.
    const AiJson list = {{"data",
                          AiJson::array({
                              {{"id", "z-chat"}, {"pricing", {{"prompt", "0.000003"}, {"completion", "0.000015"}}}},
                              {{"id", "text-embedding-3"}},
                              {{"id", "whisper-1"}},
                              {{"id", "omni-moderation"}},
                              {{"id", "a-free"}, {"pricing", {{"prompt", 0}, {"completion", "0"}}}},
                              {{"id", "m-half"}, {"pricing", {{"prompt", "0.1"}}}},
                              {{"id", 7}},
                              "junk",
                          })}};
    standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::json(list); });
    OpenAiStyleClient router(&network, QStringLiteral("R"), standIn.address(), key, {true, AiJsonMode::schema, 300});
    auto outcome = run(router.listModels());
    ASSERT_TRUE(outcome->value);
    // Prices arrive per token and are shown per million: 0.000003 × 1,000,000 gives $3.00,
    // 0.000015 gives $15.00. Zero for both is "free", whether written as number or text. With only
    // one of the two prices no text is shown. The result is sorted by id.
    EXPECT_EQ(
        *outcome->value,
        (std::vector<AiModelEntry>{{"a-free", "free"}, {"m-half", ""}, {"z-chat", "$3.00 / $15.00 per 1M tokens"}}));
    EXPECT_EQ(standIn.requests().last().path, "/models");
}

TEST_F(ProviderClients, AnthropicSendsMessagesAndFallsBackFromNativeOutput)
{
    AnthropicClient client(&network, QStringLiteral("Claude"), standIn.address(QStringLiteral("/v1")), key);
    const AiJson refused = {{"error", {{"type", "invalid_request_error"}, {"message", "output_config: unsupported"}}}};
    // The thinking block must be skipped and the two text blocks joined, since neither half is
    // valid JSON alone.
    const AiJson reply = {{"content",
                           AiJson::array({{{"type", "thinking"}, {"thinking", "…"}},
                                          {{"type", "text"}, {"text", "{\"ok\":"}},
                                          {{"type", "text"}, {"text", "true}"}}})},
                          {"stop_reason", "end_turn"},
                          {"usage",
                           {{"input_tokens", 100},
                            {"cache_creation_input_tokens", 20},
                            {"cache_read_input_tokens", 30},
                            {"output_tokens", 50}}}};
    answerInTurn({AiStandIn::json(refused, 400), AiStandIn::json(reply)});
    auto outcome = run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("claude-x")));
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    // The input count adds the cached tokens, which the service reports separately: 100 + 20 + 30
    // = 150. No cost is reported, so it stays empty rather than zero.
    EXPECT_EQ(outcome->value->usage, (AiUsage{150, 50, std::nullopt}));

    ASSERT_EQ(standIn.requests().size(), 2);
    const auto &first = standIn.requests()[0];
    EXPECT_EQ(first.path, "/v1/messages");
    EXPECT_EQ(first.headers.at("x-api-key"), key.toUtf8());
    EXPECT_EQ(first.headers.at("anthropic-version"), "2023-06-01");
    EXPECT_EQ(keysOf(bodyOf(0)),
              (std::vector<std::string>{"model", "max_tokens", "system", "messages", "output_config"}));
    // With native output the system text goes unchanged and the schema travels in output_config.
    // After the refusal they swap: the schema moves into the system text and output_config
    // disappears.
    EXPECT_EQ(bodyOf(0)["system"], "Answer.");
    EXPECT_EQ(bodyOf(0)["output_config"]["format"]["type"], "json_schema");
    EXPECT_EQ(bodyOf(1)["system"], withJsonSchemaInstruction(pingRequest()).toStdString());
    EXPECT_FALSE(bodyOf(1).contains("output_config"));

    // Remembered: the next request goes with the instruction; an effort alone still sends the config.
    answerInTurn({AiStandIn::json(reply)});
    run(client.answer(pingRequest(), nullptr, EAiEffort::max, QStringLiteral("claude-x")));
    // Comparing the whole object also proves that no format has slipped back in beside the effort.
    EXPECT_EQ(bodyOf(2)["output_config"], AiJson({{"effort", "max"}}));

    struct Case
    {
        const char *label;
        AiJson reply;
        QString message;
    };
    // The stop reason counts before the text: the refusal carries "{}", which would parse, and
    // must still fail. All three rows end as badAnswer, so only the message tells them apart.
    const std::vector<Case> failures = {
        {"refusal with text",
         {{"content", AiJson::array({{{"type", "text"}, {"text", "{}"}}})}, {"stop_reason", "refusal"}},
         "Claude refused to answer this question."},
        {"cut",
         {{"content", AiJson::array({{{"type", "text"}, {"text", "{\"ok\""}}})}, {"stop_reason", "max_tokens"}},
         "The answer of Claude was cut off: the model ran into the limit of its length."},
        {"no text parts", {{"content", AiJson::array({{{"type", "tool_use"}}})}}, "Claude returned an empty answer."},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.label);
        standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::json(c.reply); });
        auto failed = run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("claude-x")));
        ASSERT_TRUE(failed->error);
        EXPECT_EQ(failed->error->kind(), AiErrorKind::badAnswer);
        EXPECT_EQ(failed->error->message(), c.message);
    }
}

TEST_F(ProviderClients, GeminiSendsGenerateContentWithoutTheModelsPrefix)
{
    GeminiClient client(&network, QStringLiteral("Gem"), standIn.address(QStringLiteral("/v1beta/")), key);
    // The part marked as a thought must be left out, or "hmm" would spoil the JSON. The finish
    // reason says the limit was reached, but the text is complete, so it is accepted as an answer.
    const AiJson reply = {
        {"candidates",
         AiJson::array(
             {{{"content",
                {{"parts", AiJson::array({{{"text", "hmm"}, {"thought", true}}, {{"text", "{\"ok\":true}"}}})}}},
               {"finishReason", "MAX_TOKENS"}}})},
        {"usageMetadata", {{"promptTokenCount", 7}, {"candidatesTokenCount", 5}, {"thoughtsTokenCount", 4}}}};
    // The refusal is used up by the first request. The answer then repeats, so it also serves the
    // later request that checks the remembered mode.
    answerInTurn({AiStandIn::json(AiJson{{"error", {{"message", "responseJsonSchema not supported"}}}}, 400),
                  AiStandIn::json(reply)});
    auto outcome = run(client.answer(pingRequest(), nullptr, EAiEffort::low, QStringLiteral("models/gemini-x")));
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    // Thinking tokens count as output: 5 + 4 = 9.
    EXPECT_EQ(outcome->value->usage, (AiUsage{7, 9, std::nullopt}));
    ASSERT_EQ(standIn.requests().size(), 2);
    // The model was given as "models/gemini-x"; the prefix must appear once in the path, not
    // twice.
    EXPECT_EQ(standIn.requests()[0].path, "/v1beta/models/gemini-x:generateContent");
    EXPECT_EQ(standIn.requests()[0].headers.at("x-goog-api-key"), key.toUtf8());
    EXPECT_EQ(keysOf(bodyOf(0)), (std::vector<std::string>{"systemInstruction", "contents", "generationConfig"}));
    EXPECT_EQ(bodyOf(0)["systemInstruction"]["parts"][0]["text"], "Answer.");
    EXPECT_EQ(keysOf(bodyOf(0)["generationConfig"]),
              (std::vector<std::string>{"responseMimeType", "responseJsonSchema", "thinkingConfig"}));
    EXPECT_EQ(bodyOf(0)["generationConfig"]["thinkingConfig"]["thinkingLevel"], "LOW");
    // Only the schema field is dropped by the fallback. The JSON type and the thinking level must
    // survive it.
    EXPECT_EQ(bodyOf(1)["generationConfig"],
              AiJson({{"responseMimeType", "application/json"}, {"thinkingConfig", {{"thinkingLevel", "LOW"}}}}));

    // The mode is remembered under the id without the prefix.
    run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("gemini-x")));
    EXPECT_EQ(bodyOf(2)["generationConfig"], AiJson({{"responseMimeType", "application/json"}}));

    struct Case
    {
        const char *label;
        AiJson reply;
        QString message;
    };
    // A blocked prompt comes back without candidates, so the refusal has to be read from
    // promptFeedback. A safety finish is a refusal even though its text would parse. A thought
    // never stands in for the answer, so a reply with nothing else is empty.
    const std::vector<Case> failures = {
        {"blocked", {{"promptFeedback", {{"blockReason", "SAFETY"}}}}, "Gem refused to answer this question."},
        {"safety finish",
         {{"candidates",
           AiJson::array({{{"content", {{"parts", AiJson::array({{{"text", "{}"}}})}}}, {"finishReason", "SAFETY"}}})}},
         "Gem refused to answer this question."},
        {"only a thought",
         {{"candidates",
           AiJson::array({{{"content", {{"parts", AiJson::array({{{"text", "{}"}, {"thought", true}}})}}}}})}},
         "Gem returned an empty answer."},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.label);
        standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::json(c.reply); });
        auto failed = run(client.answer(pingRequest(), nullptr, EAiEffort::auto_, QStringLiteral("gemini-x")));
        ASSERT_TRUE(failed->error);
        EXPECT_EQ(failed->error->message(), c.message);
    }

    // Two separate filters are at work: one model does not support generateContent, the other
    // claims to but is an embedding model by its name. The one that remains loses its "models/"
    // prefix and takes its display name as detail.
    const AiJson list = {
        {"models",
         AiJson::array({
             {{"name", "models/gemini-x"},
              {"displayName", "Gemini X"},
              {"supportedGenerationMethods", AiJson::array({"generateContent"})}},
             {{"name", "models/only-count"}, {"supportedGenerationMethods", AiJson::array({"countTokens"})}},
             {{"name", "models/text-embedding-9"}, {"supportedGenerationMethods", AiJson::array({"generateContent"})}},
         })}};
    standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::json(list); });
    auto models = run(client.listModels());
    ASSERT_TRUE(models->value);
    EXPECT_EQ(*models->value, (std::vector<AiModelEntry>{{"gemini-x", "Gemini X"}}));
    EXPECT_EQ(standIn.requests().last().path, "/v1beta/models?pageSize=1000");
}

TEST_F(ProviderClients, OllamaSendsItsChatAndNamesAMissingModel)
{
    // The client talks to the native API, so "/v1/" is taken off the base and the chat goes to
    // "/api/chat". The last argument comes back below as num_ctx.
    OllamaClient client(&network, QStringLiteral("Ollama"), standIn.address(QStringLiteral("/v1/")), 16384);
    // The content is empty, so the answer has to be read from the thinking field.
    const AiJson reply = {{"message", {{"content", ""}, {"thinking", "{\"ok\":true}"}}},
                          {"done_reason", "stop"},
                          {"prompt_eval_count", 40},
                          {"eval_count", 9}};
    standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::json(reply); });
    auto outcome = run(client.answer(pingRequest(), nullptr, EAiEffort::none, QStringLiteral("qwen3")));
    ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
    EXPECT_EQ(outcome->value->reply, AiJson({{"ok", true}}));
    EXPECT_EQ(outcome->value->usage, (AiUsage{40, 9, std::nullopt}));
    const auto &sent = standIn.requests().last();
    EXPECT_EQ(sent.path, "/api/chat");
    EXPECT_EQ(sent.headers.count("authorization"), 0u);
    EXPECT_EQ(keysOf(sent.json()),
              (std::vector<std::string>{"model", "messages", "stream", "format", "options", "think"}));
    EXPECT_EQ(sent.json()["stream"], false);
    // The schema itself is the value of format, without the wrapper with name and strict that the
    // OpenAI style uses.
    EXPECT_EQ(sent.json()["format"], pingRequest().schema);
    EXPECT_EQ(sent.json()["options"], AiJson({{"num_ctx", 16384}}));
    // The effort none becomes the boolean false, while high is sent further down as the text
    // "high": the field changes its type with the effort.
    EXPECT_EQ(sent.json()["think"], false);

    // The error is a plain string here, not an object with a message. The client must read that
    // form too and turn it into noModel with the command that downloads the model.
    standIn.setScenario([](const AiStandIn::Request &) {
        return AiStandIn::json(AiJson{{"error", "model \"qwen9\" not found, try pulling it first"}}, 404);
    });
    auto missing = run(client.answer(pingRequest(), nullptr, EAiEffort::high, QStringLiteral("qwen9")));
    ASSERT_TRUE(missing->error);
    EXPECT_EQ(missing->error->kind(), AiErrorKind::noModel);
    EXPECT_EQ(
        missing->error->message(),
        QStringLiteral("Ollama has no model “qwen9” on this computer. Download it in a terminal: ollama pull qwen9"));
    EXPECT_EQ(standIn.requests().last().json()["think"], "high");
    EXPECT_EQ(normalizeApiBase(QStringLiteral("http://h/v1/")), QStringLiteral("http://h"));
    EXPECT_EQ(normalizeApiBase(QStringLiteral("http://h/v1/x")), QStringLiteral("http://h/v1/x"));
}
