/*
 * Asks a model through generateContent and reads the candidate's text parts as the JSON object
 * asked for. Each question starts in the JSON mode that last worked for its model, schema at
 * first, and steps down while the service refuses the setting; m_modes keeps the mode that got
 * through. The reply is then checked for a block or refusal before its texts and token counts are
 * read. listModels offers only the chat models that can generate content.
 */
#include "app/ai/clients/gemini_client.h"

#include "app/ai/clients/ai_json_reply.h"
#include "app/ai/clients/openai_style_client.h"

#include <QUrl>

namespace quorvel {

namespace {

// The 7 is the length of models/, so models/abc becomes abc. Both answer and listModels strip it,
// which gives one model a single key in m_modes and keeps the prefix from appearing twice in the
// request path.
QString withoutModelsPrefix(const QString &name)
{
    return name.startsWith(QLatin1String("models/")) ? name.mid(7) : name;
}

} // namespace

GeminiClient::GeminiClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                           std::optional<QString> key)
    : m_target(makeAiHttpTarget(network, name, baseAddress, 300, key))
    , m_base(withoutTrailingSlash(baseAddress.trimmed()))
    , m_key(key.value_or(QString()))
{}

AiHeaders GeminiClient::headers() const
{
    return {{"x-goog-api-key", m_key.toUtf8()}};
}

// The three modes differ in where the demand for JSON stands: schema sends the MIME type and the
// schema, object sends the MIME type and puts the schema in the system text, and text relies on
// the system text alone.
AiJson GeminiClient::requestBody(const AiRequest &request, EAiEffort effort, AiJsonMode mode) const
{
    const QString system = mode == AiJsonMode::schema ? request.system : withJsonSchemaInstruction(request);
    AiJson config = AiJson::object();
    if (mode != AiJsonMode::text)
        config["responseMimeType"] = "application/json";
    if (mode == AiJsonMode::schema)
        config["responseJsonSchema"] = request.schema;
    if (effort != EAiEffort::auto_)
        config["thinkingConfig"] = {{"thinkingLevel", enumName(effort).toUpper().toStdString()}};
    return {{"systemInstruction", {{"parts", AiJson::array({{{"text", system.toStdString()}}})}}},
            {"contents",
             AiJson::array({{{"role", "user"}, {"parts", AiJson::array({{{"text", request.user.toStdString()}}})}}})},
            {"generationConfig", config}};
}

QCoro::Task<AiAnswer> GeminiClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    model = withoutModelsPrefix(model.trimmed());
    requireModel(m_target, model);
    AiJsonMode mode = m_modes.value(model, AiJsonMode::schema);
    // The model name is percent-encoded so that it stays one path segment: a/b becomes a%2Fb. The
    // colon before generateContent belongs to the address and is added after the encoding.
    const QString address = m_base + QStringLiteral("/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model)) +
        QStringLiteral(":generateContent");
    AiJson reply;
    for (;;) {
        std::optional<AiHttpFailure> failure;
        try {
            reply = co_await postJson(m_target, address, requestBody(request, effort, mode), cancel, headers());
        } catch (const AiHttpFailure &failed) {
            failure = failed;
        }
        if (!failure)
            break;
        // The test for text is what ends the loop: lowerJsonMode leaves text as it is, so without
        // it a service that keeps refusing would be asked forever. With it, at most three requests
        // go out.
        if (mode != AiJsonMode::text && refusesStructuredOutput(*failure)) {
            mode = lowerJsonMode(mode);
            continue;
        }
        throw classifyProviderError(m_target, *failure, model);
    }
    // Reached only after a request succeeded. If schema is refused and object then fails for
    // another reason, nothing is stored and the next question starts from the earlier mode again.
    m_modes.insert(model, mode);

    const auto refused = [this] {
        return AiError(AiErrorKind::badAnswer,
                       aiText("errors.ai.refused", {{QStringLiteral("connection"), m_target.name}}));
    };
    // A blocked prompt is tested first, since such a reply may come without any candidate.
    const AiJson &feedback = jsonAt(reply, "promptFeedback");
    if (feedback.is_object() && feedback.contains("blockReason") && !feedback["blockReason"].is_null())
        throw refused();
    // Stands in for a missing candidate, so the reads below find no finish reason and no parts. As
    // a named constant it also lets the reference bind to either choice without copying the
    // candidate.
    static const AiJson noCandidate = AiJson::object();
    const AiJson &candidates = jsonAt(reply, "candidates");
    const AiJson &candidate =
        candidates.is_array() && !candidates.empty() && candidates[0].is_object() ? candidates[0] : noCandidate;
    const QString finish = candidate.contains("finishReason") ? jsonText(candidate["finishReason"]) : QString();
    if (QStringList{"SAFETY", "RECITATION", "PROHIBITED_CONTENT", "BLOCKLIST", "SPII"}.contains(finish))
        throw refused();
    // Only pointers into reply are collected. Parts marked as thought are passed over, since they
    // are the model's reasoning and would spoil the JSON; a part without the mark counts as
    // answer.
    std::vector<const AiJson *> texts;
    const AiJson &content = jsonAt(candidate, "content");
    if (content.is_object() && content.contains("parts") && content["parts"].is_array())
        for (const AiJson &part : content["parts"])
            if (part.is_object() && part.value("thought", AiJson()) != true && part.contains("text"))
                texts.push_back(&part["text"]);
    AiAnswer answer;
    answer.reply = readTextPartsReply(m_target, texts, finish == QLatin1String("MAX_TOKENS"));
    const AiJson &usage = jsonAt(reply, "usageMetadata");
    if (usage.is_object()) {
        answer.usage.inputTokens = wholeNumberAt(usage, "promptTokenCount");
        // Thinking is counted apart from the answer, so both are added: 120 for the candidate and
        // 380 for thoughts give 500.
        answer.usage.outputTokens = wholeNumberAt(usage, "candidatesTokenCount").value_or(0) +
            wholeNumberAt(usage, "thoughtsTokenCount").value_or(0);
    }
    co_return answer;
}

QCoro::Task<std::vector<AiModelEntry>> GeminiClient::listModels()
{
    AiJson list = co_await getModelList(m_target, m_base + QStringLiteral("/models?pageSize=1000"), headers());
    std::vector<AiModelEntry> models;
    if (list.contains("models") && list["models"].is_array())
        for (const AiJson &item : list["models"]) {
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
                continue;
            const QString id = withoutModelsPrefix(jsonText(item["name"]));
            // The default covers an entry without the field; it is then null, not an array, and
            // the model is left out.
            const AiJson methods = item.value("supportedGenerationMethods", AiJson());
            const bool generates = methods.is_array() &&
                std::find(methods.begin(), methods.end(), AiJson("generateContent")) != methods.end();
            // Both tests are needed: the first asks what the service says the model supports, the
            // second judges by the id alone.
            if (!generates || !isChatModel(id))
                continue;
            models.push_back({id, item.contains("displayName") ? jsonText(item["displayName"]) : QString()});
        }
    co_return models;
}

} // namespace quorvel
