/*
 * Sends chats to "/chat/completions" and reads models from "/models", with small differences
 * chosen by Options. answer() tries the model's remembered JSON mode, or the default one, lowers
 * it on each refusal of structured output and remembers what was accepted. The first choice of the
 * reply supplies the answer, with its reasoning text as a last resort. check() proves the
 * connection by counting models. LmStudioClient uses this class for its chats, and OllamaClient
 * shares its model filter.
 */
#include "app/ai/clients/openai_style_client.h"

#include "app/ai/clients/ai_json_reply.h"

#include <algorithm>

namespace quorvel {

OpenAiStyleClient::OpenAiStyleClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                                     std::optional<QString> key, Options options)
    : m_target(makeAiHttpTarget(network, name, baseAddress, options.timeoutSeconds, key))
    , m_base(withoutTrailingSlash(baseAddress.trimmed()))
    , m_key(key.value_or(QString()))
    , m_options(options)
{}

AiHeaders OpenAiStyleClient::headers() const
{
    if (m_key.isEmpty())
        return {};
    return {{"Authorization", "Bearer " + m_key.toUtf8()}};
}

AiJson OpenAiStyleClient::requestBody(const AiRequest &request, EAiEffort effort, const QString &model,
                                      AiJsonMode mode) const
{
    AiJson body = {{"model", model.toStdString()},
                   {"messages",
                    AiJson::array({{{"role", "system"}, {"content", withJsonSchemaInstruction(request).toStdString()}},
                                   {{"role", "user"}, {"content", request.user.toStdString()}}})}};
    // Schema mode sends the schema with strict checking, object mode asks for some JSON object,
    // and text mode sends no response_format.
    if (mode == AiJsonMode::schema)
        body["response_format"] = {
            {"type", "json_schema"},
            {"json_schema",
             {{"name", request.schemaName.toStdString()}, {"strict", true}, {"schema", request.schema}}}};
    else if (mode == AiJsonMode::object)
        body["response_format"] = {{"type", "json_object"}};
    // With auto_ no effort is sent, leaving the choice to the server. OpenRouter takes a nested
    // object, the others a flat field. Here none is sent by its name, not as false as in
    // OllamaClient.
    if (effort != EAiEffort::auto_) {
        if (m_options.openRouter)
            body["reasoning"] = {{"effort", enumName(effort).toStdString()}};
        else
            body["reasoning_effort"] = enumName(effort).toStdString();
    }
    return body;
}

namespace {

void readUsage(const AiJson &reply, AiUsage &usage)
{
    const AiJson &counts = jsonAt(reply, "usage");
    // A reply without usage counts is valid and leaves the usage as it was.
    if (!counts.is_object())
        return;
    usage.inputTokens = wholeNumberAt(counts, "prompt_tokens");
    usage.outputTokens = wholeNumberAt(counts, "completion_tokens");
    usage.cost = toNumberOrNull(jsonAt(counts, "cost"));
}

} // namespace

QCoro::Task<AiAnswer> OpenAiStyleClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    model = model.trimmed();
    requireModel(m_target, model);
    // The default applies until a request for this model has succeeded once.
    AiJsonMode mode = m_modes.value(model, m_options.defaultMode);
    AiJson reply;
    for (;;) {
        std::optional<AiHttpFailure> failure;
        try {
            reply = co_await postJson(m_target, m_base + QStringLiteral("/chat/completions"),
                                      requestBody(request, effort, model, mode), cancel, headers());
        } catch (const AiHttpFailure &failed) {
            failure = failed;
        }
        if (!failure)
            break;
        // A refusal in text mode cannot be met by a lower mode, so it falls through to the error.
        if (mode != AiJsonMode::text && refusesStructuredOutput(*failure)) {
            mode = lowerJsonMode(mode);
            continue;
        }
        throw classifyProviderError(m_target, *failure, model);
    }
    // Stored after success, under the trimmed id, so the next call skips the modes that were
    // refused.
    m_modes.insert(model, mode);

    // Stands in for a missing first choice, so that choice.value() below runs on an object; it
    // would throw on null. An empty "choices" list thus ends in the empty-answer error. Being
    // static, it outlives the reference bound to it.
    static const AiJson noChoice = AiJson::object();
    const AiJson &choices = jsonAt(reply, "choices");
    const AiJson &choice = choices.is_array() && !choices.empty() && choices[0].is_object() ? choices[0] : noChoice;
    const AiJson &message = jsonAt(choice, "message");
    AiAnswer answer;
    if (auto plain = plainJsonReply(jsonAt(message, "content"))) {
        answer.reply = std::move(*plain);
        readUsage(reply, answer.usage);
        co_return answer;
    }
    // The content may be a text or a list of parts; contentText() accepts both.
    QString text = contentText(jsonAt(message, "content"));
    // With blank content the reasoning is tried, "reasoning_content" first and "reasoning" if that
    // field is absent.
    if (text.trimmed().isEmpty() && message.is_object())
        text = contentText(message.contains("reasoning_content") ? message["reasoning_content"]
                                                                 : jsonAt(message, "reasoning"));
    if (text.trimmed().isEmpty())
        throw AiError(AiErrorKind::badAnswer,
                      aiText("errors.ai.emptyAnswer", {{QStringLiteral("connection"), m_target.name}}));
    // A finish reason of "length" means the output limit was hit, so the JSON may be incomplete.
    answer.reply = readAiJsonReply(m_target, text, choice.value("finish_reason", AiJson()) == "length");
    readUsage(reply, answer.usage);
    co_return answer;
}

QCoro::Task<QString> OpenAiStyleClient::check()
{
    if (m_options.openRouter) {
        std::optional<AiHttpFailure> failure;
        try {
            co_await getJson(m_target, m_base + QStringLiteral("/key"), nullptr, headers());
        } catch (const AiHttpFailure &failed) {
            failure = failed;
        }
        // A failure other than 404 ends the check here, before the model list is requested.
        if (failure && failure->status != 404)
            throw classifyProviderError(m_target, *failure);
    }
    co_return modelCountText((co_await listModels()).size());
}

QCoro::Task<std::vector<AiModelEntry>> OpenAiStyleClient::listModels()
{
    AiJson list = co_await getModelList(m_target, m_base + QStringLiteral("/models"), headers());
    std::vector<AiModelEntry> models;
    if (list.contains("data") && list["data"].is_array())
        for (const AiJson &item : list["data"]) {
            if (!item.is_object() || !item.contains("id") || !item["id"].is_string())
                continue;
            const QString id = jsonText(item["id"]);
            if (!isChatModel(id))
                continue;
            models.push_back({id, m_options.openRouter ? priceText(item.value("pricing", AiJson())) : QString()});
        }
    // Compares code units, so capitals come before small letters: "Z" sorts ahead of "a". Equal
    // ids keep the server's order.
    std::stable_sort(models.begin(), models.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    co_return models;
}

QString contentText(const AiJson &value)
{
    if (value.is_string())
        return jsonText(value);
    if (!value.is_array())
        return {};
    QString text;
    // Parts are joined without a separator, and an object without "text" adds nothing: "a",
    // {"text": "b"} and {"type": "x"} give "ab".
    for (const AiJson &item : value)
        text += item.is_object() ? (item.contains("text") ? jsonText(item["text"]) : QString()) : jsonText(item);
    return text;
}

bool isChatModel(const QString &id)
{
    // A word counts wherever it stands in the id and in either case, so "Text-Embedding-3" is left
    // out because of "embed".
    const QString lower = id.toLower();
    for (const char *word :
         {"embed", "whisper", "transcribe", "tts", "realtime", "dall-e", "image", "sora", "moderation", "guard"})
        if (lower.contains(QLatin1String(word)))
            return false;
    return true;
}

std::optional<double> toNumberOrNull(const AiJson &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QString priceText(const AiJson &pricing)
{
    if (!pricing.is_object())
        return {};
    const auto prompt = toNumberOrNull(pricing.value("prompt", AiJson()));
    const auto completion = toNumberOrNull(pricing.value("completion", AiJson()));
    // Half a price is not shown: both numbers must be readable.
    if (!prompt || !completion)
        return {};
    // Both must be zero to count as free; if just one is, it appears as "$0.00" beside the other.
    if (*prompt == 0 && *completion == 0)
        return aiText("settings.ai.free");
    // Prices arrive per token and are shown per million: 0.000003 times 1e6 is 3, shown as
    // "$3.00".
    const auto dollars = [](double perToken) { return QStringLiteral("$") + QString::number(perToken * 1e6, 'f', 2); };
    return aiText(
        "settings.ai.price",
        {{QStringLiteral("inputPrice"), dollars(*prompt)}, {QStringLiteral("outputPrice"), dollars(*completion)}});
}

} // namespace quorvel
