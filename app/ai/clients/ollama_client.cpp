/*
 * Chats through the server's "/api/chat" and lists models from "/api/tags". answer() starts with
 * the JSON mode remembered for the model, steps down while the server refuses structured output,
 * and stores the mode that worked for the next call. The answer is then taken from the message as
 * ready JSON, from its text, or, if that is blank, from its thinking text. The remembered modes
 * last as long as the client object.
 */
#include "app/ai/clients/ollama_client.h"

#include "app/ai/clients/ai_json_reply.h"
#include "app/ai/clients/openai_style_client.h"

namespace quorvel {

QString normalizeApiBase(const QString &address)
{
    // The slash has to go first: "host/v1/" becomes "host/v1" and then "host". In the other order
    // the "/v1" would not be found at the end.
    QString base = withoutTrailingSlash(address);
    if (base.endsWith(QLatin1String("/v1")))
        base.chop(3);
    return base;
}

OllamaClient::OllamaClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress, int context)
    : m_target(makeAiHttpTarget(network, name, baseAddress, 600, std::nullopt))
    , m_base(normalizeApiBase(baseAddress.trimmed()))
    , m_context(context)
{}

AiJson OllamaClient::requestBody(const AiRequest &request, EAiEffort effort, const QString &model,
                                 AiJsonMode mode) const
{
    AiJson body = {{"model", model.toStdString()},
                   {"messages",
                    AiJson::array({{{"role", "system"}, {"content", withJsonSchemaInstruction(request).toStdString()}},
                                   {{"role", "user"}, {"content", request.user.toStdString()}}})},
                   {"stream", false}};
    // Text mode sets no format at all, leaving the instruction in the system message as the sole
    // request for JSON.
    if (mode == AiJsonMode::schema)
        body["format"] = request.schema;
    else if (mode == AiJsonMode::object)
        body["format"] = "json";
    body["options"] = {{"num_ctx", m_context}};
    // Three cases: none switches thinking off, auto_ leaves the field out so that the server
    // decides, and other efforts are sent by name.
    if (effort == EAiEffort::none)
        body["think"] = false;
    else if (effort != EAiEffort::auto_)
        body["think"] = enumName(effort).toStdString();
    return body;
}

QCoro::Task<AiAnswer> OllamaClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    model = model.trimmed();
    requireModel(m_target, model);
    AiJsonMode mode = m_modes.value(model, AiJsonMode::schema);
    AiJson reply;
    for (;;) {
        std::optional<AiHttpFailure> failure;
        try {
            reply = co_await postJson(m_target, m_base + QStringLiteral("/api/chat"),
                                      requestBody(request, effort, model, mode), cancel);
        } catch (const AiHttpFailure &failed) {
            failure = failed;
        }
        if (!failure)
            break;
        // Text is the lowest mode, so a refusal there goes on to the errors below instead of
        // repeating the request. The loop ends because lowerJsonMode() moves towards text.
        if (mode != AiJsonMode::text && refusesStructuredOutput(*failure)) {
            mode = lowerJsonMode(mode);
            continue;
        }
        // A 404 alone can have other causes, so the advice to pull the model also needs a matching
        // text in the failure.
        if (failure->status == 404 && isModelMissingText(failure->searchText()))
            throw AiError(AiErrorKind::noModel, aiText("errors.ai.ollamaPull", {{QStringLiteral("model"), model}}));
        throw classifyProviderError(m_target, *failure, model);
    }
    // Reached after a success only, so a refused mode is not stored. If schema was refused and the
    // next mode accepted, later calls for this model start at that mode and save the failed
    // request.
    m_modes.insert(model, mode);

    const AiJson &message = jsonAt(reply, "message");
    AiAnswer answer;
    // Filled before the content is read, so both ways of returning carry the token counts.
    answer.usage.inputTokens = wholeNumberAt(reply, "prompt_eval_count");
    answer.usage.outputTokens = wholeNumberAt(reply, "eval_count");
    if (auto plain = plainJsonReply(jsonAt(message, "content"))) {
        answer.reply = std::move(*plain);
        co_return answer;
    }
    QString text = message.is_object() && message.contains("content") ? jsonText(message["content"]) : QString();
    // Some replies leave the content blank and put their text under "thinking"; it is used just in
    // that case.
    if (text.trimmed().isEmpty() && message.is_object() && message.contains("thinking"))
        text = jsonText(message["thinking"]);
    if (text.trimmed().isEmpty())
        throw AiError(AiErrorKind::badAnswer,
                      aiText("errors.ai.emptyAnswer", {{QStringLiteral("connection"), m_target.name}}));
    // The last argument tells the reader that the server stopped at its length limit, so the JSON
    // may be cut off.
    answer.reply = readAiJsonReply(m_target, text, reply.value("done_reason", AiJson()) == "length");
    co_return answer;
}

QCoro::Task<std::vector<AiModelEntry>> OllamaClient::listModels()
{
    AiJson list = co_await getModelList(m_target, m_base + QStringLiteral("/api/tags"));
    std::vector<AiModelEntry> models;
    if (list.contains("models") && list["models"].is_array())
        for (const AiJson &item : list["models"]) {
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
                continue;
            const QString name = jsonText(item["name"]);
            // The list carries no chat marker that is read here, so models are sorted out by words
            // in their names.
            if (!isChatModel(name))
                continue;
            const AiJson details = item.value("details", AiJson());
            models.push_back({name,
                              details.is_object() && details.contains("parameter_size")
                                  ? jsonText(details["parameter_size"])
                                  : QString()});
        }
    co_return models;
}

} // namespace quorvel
