// Gemini's generate-content interface under "/v1beta" (and "/v1"): the key in "x-goog-api-key" or
// "?key=", unknown fields refused by name, the answer whole, as events (alt=sse) or as
// one JSON array of chunks.
#include "service_play.h"

namespace quorvel::standin {

namespace {

// The code is repeated inside the body, so callers must give refused() the same number. The
// details block appears only when a reason is given, which here is the wrong key's case.
Json error(int code, const char *status, const QString &message, const char *reason = nullptr)
{
    Json body = {{"code", code}, {"message", message.toStdString()}, {"status", status}};
    if (reason)
        body["details"] = Json::array({{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                                        {"reason", reason},
                                        {"domain", "googleapis.com"}}});
    return {{"error", body}};
}

// Keeps the HTTP status and the code in the body together at 400 for the malformed requests found
// below.
HttpAnswer invalid(const QString &message, const QString &problem)
{
    return refused(400, error(400, "INVALID_ARGUMENT", message), problem);
}

// The total is computed, not taken from the scenario: 12 prompt and 30 answer tokens report 42.
Json usageOf(const Scenario &scenario)
{
    return {{"promptTokenCount", scenario.inputTokens},
            {"candidatesTokenCount", scenario.outputTokens},
            {"totalTokenCount", scenario.inputTokens + scenario.outputTokens}};
}

// Builds both the whole answer and each piece of a streamed one. An empty finish or a null usage
// leaves its field out altogether instead of writing null, which is how a piece that is not the
// last is marked.
Json chunk(const QString &text, const QString &model, const std::optional<QString> &finish, const Json &usage)
{
    Json candidate = {{"content", {{"parts", Json::array({{{"text", text.toStdString()}}})}, {"role", "model"}}},
                      {"index", 0}};
    if (finish)
        candidate["finishReason"] = finish->toStdString();
    Json out = {{"candidates", Json::array({candidate})}};
    if (!usage.is_null())
        out["usageMetadata"] = usage;
    out["modelVersion"] = model.toStdString();
    out["responseId"] = "standin";
    return out;
}

// Returns the refusal to send, or nothing when the body passes. Names at the top level are checked
// before contents, and contents before generationConfig, so the first problem in that order is the
// one reported.
std::optional<HttpAnswer> checkBody(const Json &body)
{
    const QStringList unknown = unknownFields(body,
                                              {"contents", "systemInstruction", "generationConfig", "safetySettings",
                                               "tools", "toolConfig", "cachedContent"});
    if (!unknown.isEmpty())
        return invalid(QStringLiteral("Invalid JSON payload received. Unknown name \"%1\": Cannot find field.")
                           .arg(unknown.first()),
                       "unknown field " + unknown.first());
    const Json &contents = body.value("contents", Json());
    if (!contents.is_array() || contents.empty())
        return invalid("* GenerateContentRequest.contents: contents is not specified", "no contents");
    for (const Json &content : contents)
        if (!content.is_object() || !content.value("parts", Json()).is_array())
            return invalid("* GenerateContentRequest.contents.parts: contents.parts must not be empty", "no parts");
    // A missing generationConfig counts as an empty object, so the checks below pass without a
    // special case.
    const Json &config = body.value("generationConfig", Json::object());
    const QStringList unknownConfig =
        unknownFields(config,
                      {"responseMimeType", "responseJsonSchema", "responseSchema", "thinkingConfig", "temperature",
                       "topP", "topK", "maxOutputTokens", "candidateCount", "stopSequences", "seed", "presencePenalty",
                       "frequencyPenalty", "responseModalities"});
    if (!unknownConfig.isEmpty())
        return invalid(QStringLiteral("Invalid JSON payload received. Unknown name \"%1\" at 'generation_config': "
                                      "Cannot find field.")
                           .arg(unknownConfig.first()),
                       "unknown generationConfig field " + unknownConfig.first());
    const QString mime = textOf(config, "responseMimeType");
    // The JSON type is demanded only together with responseJsonSchema; asking for JSON without
    // that schema passes.
    if (config.contains("responseJsonSchema") && mime != "application/json")
        return invalid("* GenerateContentRequest.generation_config.response_mime_type: must be application/json "
                       "when a response_json_schema is given",
                       "schema without the JSON type");
    return std::nullopt;
}

// The model comes from the path and not from the body, and is looked up only after the body has
// passed, so a malformed request for an unknown model gets 400.
HttpAnswer generate(const Scenario &scenario, const HttpRequest &request, const QString &model, bool streamed)
{
    const auto body = objectBody(request);
    if (!body)
        return invalid("Invalid JSON payload received.", "body not an object");
    if (auto problem = checkBody(*body))
        return *problem;
    if (!offersModel(scenario, model))
        return refused(
            404,
            error(404, "NOT_FOUND",
                  "models/" + model + " is not found for API version v1beta, or is not supported for generateContent."),
            "unknown model " + model);
    // The whole answer and the last streamed piece use the same reason, "STOP" unless the scenario
    // names another.
    const QString finish = scenario.stopReason.isEmpty() ? QStringLiteral("STOP") : scenario.stopReason;
    if (!streamed)
        return jsonAnswer(chunk(scenario.text, model, finish, usageOf(scenario)));

    const QStringList pieces = textPieces(scenario);
    QList<Json> chunks;
    // Only the last piece carries the finish reason and the usage. With three pieces, the first
    // two hold text alone and the third holds text, reason and token counts.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        chunks << chunk(pieces[i], model, last ? std::optional(finish) : std::nullopt,
                        last ? usageOf(scenario) : Json());
    }
    // The same chunks go out in one of two forms: with alt=sse each becomes an event of its own,
    // otherwise they are collected into a single JSON array.
    if (request.queryItem("alt") == "sse") {
        QList<QByteArray> events;
        // These events have no name line, only data; the blank line made by the second line break
        // is what ends each event.
        for (const Json &piece : chunks)
            events << "data: " + QByteArray::fromStdString(piece.dump()) + "\r\n\r\n";
        return eventStream(events);
    }
    Json array = Json::array();
    for (const Json &piece : chunks)
        array.push_back(piece);
    return jsonAnswer(array);
}

// Used for the list and for a single model, so both describe a model alike. An "embedding" model
// advertises embedContent only; every other type advertises generation and token counting.
Json modelEntry(const ScenarioModel &model)
{
    return {
        {"name", "models/" + model.id.toStdString()},
        {"displayName", model.detail.toStdString()},
        {"supportedGenerationMethods",
         model.type == "embedding" ? Json::array({"embedContent"}) : Json::array({"generateContent", "countTokens"})}};
}

} // namespace

// Checks the key before looking at the path, then serves the model list, a single model or a
// generation. Whatever matches none of these falls through to the 404 at the end.
HttpAnswer playGemini(const Scenario &scenario, const HttpRequest &request)
{
    QByteArray key = request.header("x-goog-api-key");
    // The query is consulted only when the header is absent or empty, so the header wins if both
    // are sent.
    if (key.isEmpty())
        key = request.queryItem("key").value_or(QByteArray());
    // A missing key is answered 403 and a wrong one 400 with a reason, so a client has to tell the
    // two apart by more than one status. Without a key in the scenario neither check applies.
    if (scenario.key && key.isEmpty())
        return refused(403,
                       error(403, "PERMISSION_DENIED",
                             "Method doesn't allow unregistered callers (callers without established identity). "
                             "Please use API Key or other form of API consumer identity to call this API."),
                       "no key");
    if (scenario.key && key != scenario.key->toUtf8())
        return refused(
            400, error(400, "INVALID_ARGUMENT", "API key not valid. Please pass a valid API key.", "API_KEY_INVALID"),
            "wrong key");

    // The service answers under both of its versions.
    const QByteArray prefix = request.path.startsWith("/v1beta/") ? "/v1beta/models" : "/v1/models";
    if (request.method == "GET" && request.path == prefix) {
        Json models = Json::array();
        for (const ScenarioModel &model : scenario.models)
            models.push_back(modelEntry(model));
        return jsonAnswer({{"models", models}});
    }
    // The added slash keeps longer names that merely begin with "models" from matching, and the +
    // 1 below skips that slash.
    if (request.path.startsWith(prefix + "/")) {
        const QString rest = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path.mid(prefix.size() + 1)));
        // Splits at the last colon, so a colon inside the model's own id stays with the id. For
        // "/v1beta/models/m1:generateContent" the rest is "m1:generateContent", the colon is at 2,
        // the model is "m1" and the method "generateContent". Percent escapes are decoded first,
        // so a colon sent as %3A splits as well.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        const QString model = colon < 0 ? rest : rest.left(colon);
        const QString method = colon < 0 ? QString() : rest.mid(colon + 1);
        if (request.method == "POST" && method == "generateContent")
            return generate(scenario, request, model, false);
        if (request.method == "POST" && method == "streamGenerateContent")
            return generate(scenario, request, model, true);
        // A path without a method asks about the model itself; an id the scenario does not offer
        // leaves the loop and gets the 404 below.
        if (request.method == "GET" && method.isEmpty())
            for (const ScenarioModel &offered : scenario.models)
                if (offered.id == model)
                    return jsonAnswer(modelEntry(offered));
    }
    return refused(404, error(404, "NOT_FOUND", "Requested entity was not found."), "no such path");
}

} // namespace quorvel::standin
