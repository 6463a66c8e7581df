// The model servers of this computer: Ollama's own interface ("/api/chat" whole or as JSON
// lines, "/api/tags", "/api/version") and LM Studio's ("/api/v1/models", its load, and the
// OpenAI-style interface under "/v1").
#include "service_play.h"

#include <QDateTime>

namespace quorvel::standin {

namespace {

// Ollama puts the message directly under "error" as a string, while LM Studio and OpenAI nest an
// object there, so the error builders cannot be shared.
Json ollamaError(const QString &message)
{
    return {{"error", message.toStdString()}};
}

std::string createdAt()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

// The first failed check decides the answer. The model is looked up last, so a malformed request
// for an unknown model gets 400 rather than 404.
HttpAnswer ollamaChat(const Scenario &scenario, const HttpRequest &request)
{
    const auto body = objectBody(request);
    if (!body)
        return refused(400, ollamaError("invalid character in the request body"), "body not an object");
    const QString model = textOf(*body, "model");
    if (model.isEmpty())
        return refused(400, ollamaError("model is required"), "no model");
    // A missing "messages" counts as an empty list and passes. A value that is present but no
    // list, null included, is refused.
    const Json &messages = body->value("messages", Json::array());
    if (!messages.is_array())
        return refused(400, ollamaError("messages must be a list"), "messages");
    // Accepts a schema object or the exact string "json"; an explicit null is refused because the
    // key is present. The contains test must come first, as reading an absent key from a const
    // Json is not allowed.
    if (body->contains("format") && !(*body)["format"].is_object() && (*body)["format"] != "json")
        return refused(400, ollamaError("invalid format: expected \"json\" or a JSON schema"), "format");
    // textOf turns a number or null into an empty string, which is not among the levels, so those
    // are refused along with unknown words.
    if (body->contains("think") && !(*body)["think"].is_boolean()) {
        static const QStringList levels{"low", "medium", "high"};
        if (!levels.contains(textOf(*body, "think")))
            return refused(400, ollamaError("invalid think value: must be a boolean or low, medium or high"), "think");
    }
    if (!offersModel(scenario, model))
        return refused(404, ollamaError("model \"" + model + "\" not found, try pulling it first"),
                       "unknown model " + model);

    const std::string done = scenario.stopReason.isEmpty() ? "stop" : scenario.stopReason.toStdString();
    // Builds both the streamed lines and the whole answer, so the two forms cannot drift apart.
    // Each call takes a fresh time.
    const auto line = [&](const QString &text, bool last) {
        Json out = {{"model", model.toStdString()},
                    {"created_at", createdAt()},
                    {"message", {{"role", "assistant"}, {"content", text.toStdString()}}},
                    {"done", last}};
        // The reason and the counts belong only to the object that ends the answer.
        if (last) {
            out["done_reason"] = done;
            out["total_duration"] = 1000000;
            out["prompt_eval_count"] = scenario.inputTokens;
            out["eval_count"] = scenario.outputTokens;
        }
        return out;
    };
    // Ollama streams unless told not to.
    if (!body->value("stream", true)) {
        // The whole answer is the closing line with the full text in it instead of an empty one.
        Json whole = line(scenario.text, true);
        whole.erase("done");
        whole["done"] = true;
        return jsonAnswer(whole);
    }
    // dump() without an indent escapes line breaks inside the text, so the "\n" added here is the
    // only one and a client can split the stream on it.
    QList<QByteArray> lines;
    for (const QString &piece : textPieces(scenario))
        lines << QByteArray::fromStdString(line(piece, false).dump()) + "\n";
    // The closing line has empty content; a client that joins the contents gains nothing from it
    // but learns the reason and counts.
    lines << QByteArray::fromStdString(line(QString(), true).dump()) + "\n";
    return eventStream(lines, "application/x-ndjson");
}

// Lists the instances named by the scenario first, then the one loaded through lmStudioLoad. A
// scenario context of 8192 and a later load with 4096 give two instances, both with the model's
// id.
Json lmStudioEntry(const ScenarioModel &model, const PlayState &state)
{
    Json instances = Json::array();
    std::vector<qint64> contexts = model.loadedContexts;
    if (state.loadedContexts.contains(model.id))
        contexts.push_back(state.loadedContexts[model.id]);
    for (qint64 context : contexts)
        instances.push_back({{"id", model.id.toStdString()}, {"config", {{"context_length", context}}}});
    return {{"type", model.type.toStdString()},
            {"key", model.id.toStdString()},
            {"display_name", model.detail.toStdString()},
            {"loaded_instances", instances}};
}

// A body that is no object, a missing model and a model that is no string all leave the name empty
// and share one refusal.
HttpAnswer lmStudioLoad(const Scenario &scenario, PlayState &state, const HttpRequest &request)
{
    const auto body = objectBody(request);
    const QString model = body ? textOf(*body, "model") : QString();
    if (model.isEmpty())
        return refused(400, {{"error", {{"message", "'model' is required"}}}}, "no model");
    if (!offersModel(scenario, model))
        return refused(404, {{"error", {{"message", "Model not found: " + model.toStdString()}}}},
                       "unknown model " + model);
    // The body is known to hold a value here, since without one the empty model name has already
    // returned.
    const Json &context = body->value("context_length", Json());
    // Null means the same as absent. Otherwise the value must be an integer of at least 1: 0,
    // 4096.5 and "4096" are refused.
    if (!context.is_null() && (!context.is_number_integer() || context.get<qint64>() < 1))
        return refused(400, {{"error", {{"message", "'context_length' must be a positive whole number"}}}},
                       "context_length");
    // There is one entry per model, so a second load replaces the first: 8192 followed by a load
    // without a context leaves 4096. The next model list shows it.
    state.loadedContexts[model] = context.is_null() ? 4096 : context.get<qint64>();
    return jsonAnswer(
        {{"type", "llm"}, {"instance_id", model.toStdString()}, {"status", "loaded"}, {"load_time_seconds", 0.01}});
}

} // namespace

// Method and path must both match, so a GET of "/api/chat" ends in the 404 below. The scenario's
// key is not looked at.
HttpAnswer playOllama(const Scenario &scenario, const HttpRequest &request)
{
    if (request.method == "POST" && request.path == "/api/chat")
        return ollamaChat(scenario, request);
    if (request.method == "GET" && request.path == "/api/tags") {
        Json models = Json::array();
        for (const ScenarioModel &model : scenario.models)
            models.push_back({{"name", model.id.toStdString()},
                              {"model", model.id.toStdString()},
                              {"modified_at", "2026-01-01T00:00:00Z"},
                              {"size", 1000000},
                              {"digest", "0000"},
                              {"details",
                               {{"format", "gguf"},
                                {"family", "standin"},
                                {"parameter_size", model.detail.toStdString()},
                                {"quantization_level", "Q4_K_M"}}}});
        return jsonAnswer({{"models", models}});
    }
    if (request.method == "GET" && request.path == "/api/version")
        return jsonAnswer({{"version", "0.12.6"}});
    // Built by hand because refused() makes a JSON body and this answer is plain text.
    HttpAnswer missing;
    missing.status = 404;
    missing.headers = {{"Content-Type", "text/plain"}};
    missing.body = "404 page not found";
    missing.problem = QStringLiteral("no such path");
    return missing;
}

// The state must outlive the single request: a load writes to it and a later model list reads it.
HttpAnswer playLmStudio(const Scenario &scenario, PlayState &state, const HttpRequest &request)
{
    // Without a key in the scenario nothing is checked. A missing header gives nullopt, which
    // differs from a set key, so it is refused like a wrong one. This comes before the paths, so
    // an unknown path with a wrong key gets 401.
    if (scenario.key && bearerKey(request) != scenario.key)
        return refused(401, {{"error", {{"message", "Invalid or missing API token"}}}}, "wrong key");
    if (request.method == "GET" && request.path == "/api/v1/models") {
        Json models = Json::array();
        for (const ScenarioModel &model : scenario.models)
            models.push_back(lmStudioEntry(model, state));
        return jsonAnswer({{"models", models}});
    }
    if (request.method == "POST" && request.path == "/api/v1/models/load")
        return lmStudioLoad(scenario, state, request);
    if (request.path.startsWith("/v1/")) {
        // The copy keeps the service name, from which playOpenAi chooses its path prefix; "/v1" is
        // matched as long as that name is not "openrouter".
        Scenario asOpenAi = scenario;
        asOpenAi.key.reset(); // checked above
        return playOpenAi(asOpenAi, request);
    }
    return refused(404, {{"error", {{"message", "Unexpected endpoint or method."}}}}, "no such path");
}

} // namespace quorvel::standin
