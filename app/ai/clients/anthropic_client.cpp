/*
 * Sends one question to the messages interface and reads the text parts of the answer as the JSON
 * object asked for. The schema first travels in output_config; when a model refuses that, the
 * question is repeated with the schema in the system text, and m_refusedNative spares that model's
 * later questions the failed attempt. listModels uses the same target and headers.
 */
#include "app/ai/clients/anthropic_client.h"

#include "app/ai/clients/ai_json_reply.h"

namespace quorvel {

AnthropicClient::AnthropicClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                                 std::optional<QString> key)
    : m_target(makeAiHttpTarget(network, name, baseAddress, 300, key))
    , m_base(withoutTrailingSlash(baseAddress.trimmed()))
    , m_key(key.value_or(QString()))
{}

AiHeaders AnthropicClient::headers() const
{
    return {{"x-api-key", m_key.toUtf8()}, {"anthropic-version", "2023-06-01"}};
}

// The parameters are taken by value because the coroutine is suspended while the service answers,
// and references could dangle by then. The client itself is not kept alive by the task and must
// outlive it.
QCoro::Task<AiAnswer> AnthropicClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    model = model.trimmed();
    requireModel(m_target, model);
    bool native = !m_refusedNative.contains(model);
    AiJson reply;
    // At most two requests are sent: native turns false after the first refusal, and any further
    // failure is thrown.
    for (;;) {
        AiJson body = {{"model", model.toStdString()},
                       {"max_tokens", 8192},
                       {"system", (native ? request.system : withJsonSchemaInstruction(request)).toStdString()},
                       {"messages", AiJson::array({{{"role", "user"}, {"content", request.user.toStdString()}}})}};
        // output_config carries two independent settings, so an effort is still sent after the
        // native schema was refused; with neither, the field is left out.
        if (native || effort != EAiEffort::auto_) {
            AiJson config = AiJson::object();
            if (native)
                config["format"] = {{"type", "json_schema"}, {"schema", request.schema}};
            if (effort != EAiEffort::auto_)
                config["effort"] = enumName(effort).toStdString();
            body["output_config"] = config;
        }
        std::optional<AiHttpFailure> failure;
        try {
            reply = co_await postJson(m_target, m_base + QStringLiteral("/messages"), body, cancel, headers());
        } catch (const AiHttpFailure &refused) {
            // Only an AiHttpFailure is held back to be judged below; other exceptions, such as
            // another AiError, leave the coroutine at once.
            failure = refused;
        }
        if (!failure)
            break;
        if (native && refusesStructuredOutput(*failure)) {
            m_refusedNative.insert(model);
            native = false;
            continue;
        }
        throw classifyProviderError(m_target, *failure, model);
    }

    // The pointers lead into reply, which must stay unchanged until the texts have been read.
    std::vector<const AiJson *> texts;
    if (reply.contains("content") && reply["content"].is_array())
        for (const AiJson &part : reply["content"])
            if (part.is_object() && part.value("type", AiJson()) == "text" && part.contains("text"))
                texts.push_back(&part["text"]);
    const AiJson stop = reply.value("stop_reason", AiJson());
    // Tested before the texts are read, so that a refusal written in prose is reported as one and
    // not as bad JSON.
    if (stop == "refusal")
        throw AiError(AiErrorKind::badAnswer,
                      aiText("errors.ai.refused", {{QStringLiteral("connection"), m_target.name}}));
    AiAnswer answer;
    answer.reply = readTextPartsReply(m_target, texts, stop == "max_tokens");
    if (reply.contains("usage") && reply["usage"].is_object()) {
        const AiJson &usage = reply["usage"];
        // Input is the sum of three counts, a missing one adding nothing: 20 plain, 100 written to
        // the cache and 880 read from it give 1000.
        qint64 input = 0;
        for (const char *field : {"input_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"})
            input += wholeNumberAt(usage, field).value_or(0);
        answer.usage.inputTokens = input;
        answer.usage.outputTokens = wholeNumberAt(usage, "output_tokens");
    }
    co_return answer;
}

QCoro::Task<std::vector<AiModelEntry>> AnthropicClient::listModels()
{
    AiJson list = co_await getModelList(m_target, m_base + QStringLiteral("/models?limit=1000"), headers());
    std::vector<AiModelEntry> models;
    // Entries without a string id are skipped, since the id is what a later question must name; a
    // missing display_name just leaves the detail empty.
    if (list.contains("data") && list["data"].is_array())
        for (const AiJson &item : list["data"])
            if (item.is_object() && item.contains("id") && item["id"].is_string())
                models.push_back(
                    {jsonText(item["id"]), item.contains("display_name") ? jsonText(item["display_name"]) : QString()});
    co_return models;
}

} // namespace quorvel
