// OpenAI's interface under "/v1" (OpenRouter's under "/api/v1", with its key read): chat
// completions whole or as events ending "data: [DONE]", the Responses stream, models.
#include "service_play.h"

#include <QDateTime>

namespace quorvel::standin {

namespace {

// "param" and "code" stay in the object as null when not given, so a client finds the same four
// fields in each error.
Json error(const QString &message, const char *type, const Json &code = nullptr, const Json &param = nullptr)
{
    return {{"error", {{"message", message.toStdString()}, {"type", type}, {"param", param}, {"code", code}}}};
}

// The message goes to the client in the body; the problem is the short reason that refused()
// stores beside the answer.
HttpAnswer invalid(const QString &message, const QString &problem, const Json &param = nullptr)
{
    return refused(400, error(message, "invalid_request_error", nullptr, param), problem);
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The counts come from the scenario and are not measured from the text: 12 in and 5 out give a
// total of 17, whatever was sent. The cost appears only when the scenario sets one.
Json usageOf(const Scenario &scenario)
{
    Json usage = {{"prompt_tokens", scenario.inputTokens},
                  {"completion_tokens", scenario.outputTokens},
                  {"total_tokens", scenario.inputTokens + scenario.outputTokens}};
    if (scenario.cost)
        usage["cost"] = *scenario.cost;
    return usage;
}

// Returns nullopt when the request passes, otherwise the finished refusal. The first failure wins,
// and the model is looked up last, so a wrong field and an unknown model together give 400, not
// 404.
std::optional<HttpAnswer> checkChat(const Scenario &scenario, const Json &body, bool openRouter)
{
    // This list is strict: a top-level field missing from it gets the request refused, so a client
    // that starts to send a new field needs it added here.
    QStringList known{"model",
                      "messages",
                      "response_format",
                      "reasoning_effort",
                      "stream",
                      "stream_options",
                      "temperature",
                      "top_p",
                      "max_tokens",
                      "max_completion_tokens",
                      "n",
                      "stop",
                      "seed",
                      "tools",
                      "tool_choice",
                      "user",
                      "metadata",
                      "store",
                      "logprobs",
                      "top_logprobs",
                      "presence_penalty",
                      "frequency_penalty",
                      "logit_bias",
                      "parallel_tool_calls",
                      "service_tier",
                      "verbosity",
                      "prompt_cache_key",
                      "safety_identifier"};
    // These fields pass only for OpenRouter; "reasoning" sent to the plain OpenAI interface is
    // refused as unknown.
    if (openRouter)
        known << "reasoning"
              << "provider"
              << "usage"
              << "models"
              << "transforms";
    // Only the first unknown field is reported; a client with two of them learns of the second
    // after removing the first.
    const QStringList unknown = unknownFields(body, known);
    if (!unknown.isEmpty())
        return invalid("Unrecognized request argument supplied: " + unknown.first(),
                       "unknown field " + unknown.first());
    const QString model = textOf(body, "model");
    if (model.isEmpty())
        return invalid("you must provide a model parameter", "no model", "model");
    // An absent field becomes null and fails the list test. An empty list is refused too, unlike
    // in the Ollama chat.
    const Json &messages = body.value("messages", Json());
    if (!messages.is_array() || messages.empty())
        return invalid("'messages' must contain at least one message", "no messages", "messages");
    static const QStringList roles{"system", "developer", "user", "assistant", "tool"};
    // Only the presence of "content" is checked, not its type, so a message with null content
    // passes.
    for (const Json &message : messages)
        if (!message.is_object() || !roles.contains(textOf(message, "role")) || !message.contains("content"))
            return invalid("Invalid value for 'messages': each message needs a role and a content", "message",
                           "messages");
    if (body.contains("response_format")) {
        const Json &format = body["response_format"];
        // A format that is no object yields an empty type and ends in the refusal below. The
        // value() call in the schema branch therefore only meets an object, which it needs in
        // order not to throw.
        const QString type = textOf(format, "type");
        if (type == "json_schema") {
            const Json &schema = format.value("json_schema", Json());
            // The order matters: a "json_schema" that is absent or no object has an empty name, so
            // the test stops before value() is called on it.
            if (textOf(schema, "name").isEmpty() || !schema.value("schema", Json()).is_object())
                return invalid("Missing required parameter: 'response_format.json_schema.name'", "json_schema",
                               "response_format");
        } else if (type != "json_object" && type != "text") {
            return invalid("Invalid value: '" + type +
                               "'. Supported values are: 'json_object', 'json_schema', and "
                               "'text'.",
                           "response_format type", "response_format");
        }
    }
    // An explicit null or a number reads as an empty string and is refused; leaving the field out
    // is accepted.
    if (body.contains("reasoning_effort")) {
        static const QStringList efforts{"none", "minimal", "low", "medium", "high", "xhigh"};
        if (!efforts.contains(textOf(body, "reasoning_effort")))
            return invalid("Invalid value for 'reasoning_effort'", "reasoning_effort", "reasoning_effort");
    }
    if (!offersModel(scenario, model))
        return refused(404,
                       error("The model `" + model + "` does not exist or you do not have access to it.",
                             "invalid_request_error", "model_not_found"),
                       "unknown model " + model);
    return std::nullopt;
}

// Answers from the scenario once checkChat has passed; apart from the model name, the stream
// choice and the usage option, the request does not shape the answer. With two pieces and no usage
// the stream has five events: role, two texts, finish and the end mark.
HttpAnswer chat(const Scenario &scenario, const HttpRequest &request, bool openRouter)
{
    const auto body = objectBody(request);
    if (!body)
        return invalid("We could not parse the JSON body of your request.", "body not an object");
    if (auto problem = checkChat(scenario, *body, openRouter))
        return *problem;
    const std::string model = textOf(*body, "model").toStdString();
    const std::string finish = scenario.stopReason.isEmpty() ? "stop" : scenario.stopReason.toStdString();
    // Streaming is off unless asked for, the opposite of Ollama's default.
    if (!body->value("stream", false)) {
        return jsonAnswer(
            {{"id", "chatcmpl-standin"},
             {"object", "chat.completion"},
             {"created", now()},
             {"model", model},
             {"choices",
              Json::array({{{"index", 0},
                            {"message",
                             {{"role", "assistant"}, {"content", scenario.text.toStdString()}, {"refusal", nullptr}}},
                            {"logprobs", nullptr},
                            {"finish_reason", finish}}})},
             {"usage", usageOf(scenario)}});
    }
    // The id and model are the same in each chunk; only the delta and the finish reason vary. A
    // null reason means that more is to come.
    const auto chunkOf = [&](const Json &delta, const Json &finishReason) {
        return Json{{"id", "chatcmpl-standin"},
                    {"object", "chat.completion.chunk"},
                    {"created", now()},
                    {"model", model},
                    {"choices", Json::array({{{"index", 0}, {"delta", delta}, {"finish_reason", finishReason}}})}};
    };
    // The role is sent once, with empty content, before the text; the later deltas do not repeat
    // it.
    QList<QByteArray> events{dataEvent(chunkOf({{"role", "assistant"}, {"content", ""}}, nullptr))};
    for (const QString &piece : textPieces(scenario))
        events << dataEvent(chunkOf({{"content", piece.toStdString()}}, nullptr));
    // The finish reason comes in a chunk of its own with an empty delta, after the last text.
    events << dataEvent(chunkOf(Json::object(), finish));
    // OpenRouter gets the usage chunk without asking; otherwise the client must set
    // "include_usage" in "stream_options".
    if (body->value("stream_options", Json::object()).value("include_usage", false) || openRouter) {
        Json last = chunkOf(Json::object(), nullptr);
        // The usage chunk has an empty choices list, so a client must not read a first choice from
        // every chunk.
        last["choices"] = Json::array();
        last["usage"] = usageOf(scenario);
        events << dataEvent(last);
    }
    // Written by hand because the end mark is not JSON; dataEvent would put it in quotes.
    events << "data: [DONE]\n\n";
    return eventStream(events);
}

// The Responses interface: the answer as one response object, or the events of its stream.
HttpAnswer responses(const Scenario &scenario, const HttpRequest &request)
{
    const auto body = objectBody(request);
    if (!body)
        return invalid("We could not parse the JSON body of your request.", "body not an object");
    const QString model = textOf(*body, "model");
    if (model.isEmpty())
        return invalid("Missing required parameter: 'model'.", "no model", "model");
    // A string or a list will do, and its contents are not examined, so an empty one passes.
    // Unlike in chat, unknown fields are not refused here.
    const Json &input = body->value("input", Json());
    if (!input.is_string() && !input.is_array())
        return invalid("Missing required parameter: 'input'.", "no input", "input");
    if (!offersModel(scenario, model))
        return refused(404,
                       error("The model `" + model + "` does not exist or you do not have access to it.",
                             "invalid_request_error", "model_not_found"),
                       "unknown model " + model);
    // This interface names its counts differently from chat completions, so usageOf does not fit.
    // The scenario's cost is not reported.
    const Json usage = {{"input_tokens", scenario.inputTokens},
                        {"input_tokens_details", {{"cached_tokens", 0}}},
                        {"output_tokens", scenario.outputTokens},
                        {"output_tokens_details", {{"reasoning_tokens", 0}}},
                        {"total_tokens", scenario.inputTokens + scenario.outputTokens}};
    // A null text means that no content exists yet and gives an empty list. An empty text that is
    // not null still gives one part, so callers pass QString() only for the opening item.
    const auto message = [&](const QString &text, const char *status) {
        return Json{
            {"type", "message"},
            {"id", "msg_standin"},
            {"status", status},
            {"role", "assistant"},
            {"content",
             text.isNull()
                 ? Json::array()
                 : Json::array(
                       {{{"type", "output_text"}, {"text", text.toStdString()}, {"annotations", Json::array()}}})}};
    };
    // The usage is passed in because it is null while the response is in progress and filled in
    // only when completed.
    const auto response = [&](const char *status, const Json &output, const Json &used) {
        return Json{{"id", "resp_standin"},         {"object", "response"}, {"created_at", now()}, {"status", status},
                    {"model", model.toStdString()}, {"output", output},     {"usage", used}};
    };
    if (!body->value("stream", false))
        return jsonAnswer(response("completed", Json::array({message(scenario.text, "completed")}), usage));

    // Numbers the events from 0 without gaps. With three pieces the opening events take 0 to 3,
    // the deltas 4 to 6 and the closing events 7 to 10.
    int sequence = 0;
    QList<QByteArray> events;
    // The type goes into both the event line and the data. update() overwrites equal keys, so the
    // data passed in must not carry its own "type" or "sequence_number" at the top level.
    const auto add = [&](const char *type, Json data) {
        Json event = {{"type", type}, {"sequence_number", sequence++}};
        event.update(data);
        events << namedEvent(type, event);
    };
    add("response.created", {{"response", response("in_progress", Json::array(), nullptr)}});
    add("response.in_progress", {{"response", response("in_progress", Json::array(), nullptr)}});
    // The item is opened before its part, and below they close in reverse: text, part, item,
    // response. The add calls must keep this order, since it also sets the sequence numbers.
    add("response.output_item.added", {{"output_index", 0}, {"item", message(QString(), "in_progress")}});
    add("response.content_part.added",
        {{"item_id", "msg_standin"},
         {"output_index", 0},
         {"content_index", 0},
         {"part", {{"type", "output_text"}, {"text", ""}, {"annotations", Json::array()}}}});
    // There is one item with one part, so both indexes stay 0 and the item id matches the one made
    // by message().
    for (const QString &piece : textPieces(scenario))
        add("response.output_text.delta",
            {{"item_id", "msg_standin"}, {"output_index", 0}, {"content_index", 0}, {"delta", piece.toStdString()}});
    // The closing events each repeat the whole text, so a client may take it from there instead of
    // joining the deltas.
    add("response.output_text.done",
        {{"item_id", "msg_standin"}, {"output_index", 0}, {"content_index", 0}, {"text", scenario.text.toStdString()}});
    add("response.content_part.done",
        {{"item_id", "msg_standin"},
         {"output_index", 0},
         {"content_index", 0},
         {"part", {{"type", "output_text"}, {"text", scenario.text.toStdString()}, {"annotations", Json::array()}}}});
    add("response.output_item.done", {{"output_index", 0}, {"item", message(scenario.text, "completed")}});
    // This event ends the stream and is the only one with the usage; no "[DONE]" follows as it
    // does in chat.
    add("response.completed",
        {{"response", response("completed", Json::array({message(scenario.text, "completed")}), usage)}});
    return eventStream(events);
}

// A scenario without models gives an empty list here, although offersModel then accepts any name
// in a request.
HttpAnswer models(const Scenario &scenario, bool openRouter)
{
    Json data = Json::array();
    for (const ScenarioModel &model : scenario.models) {
        Json entry = {
            {"id", model.id.toStdString()}, {"object", "model"}, {"created", 1767225600}, {"owned_by", "standin"}};
        if (openRouter) {
            entry["name"] = model.detail.toStdString();
            // Prices are strings, and a model without its own is listed with "0" for both.
            entry["pricing"] = model.pricing.value_or(Json{{"prompt", "0"}, {"completion", "0"}});
        }
        data.push_back(entry);
    }
    return jsonAnswer({{"object", "list"}, {"data", data}});
}

} // namespace

// Checks the key before the path, so an unknown path without the right key gets 401 rather than
// 404. Without a key in the scenario, requests pass with or without a header.
HttpAnswer playOpenAi(const Scenario &scenario, const HttpRequest &request)
{
    const bool openRouter = scenario.service == "openrouter";
    const auto key = bearerKey(request);
    if (scenario.key && !key)
        return refused(401,
                       error("You didn't provide an API key. You need to provide your API key in an Authorization "
                             "header using Bearer auth (i.e. Authorization: Bearer YOUR_KEY).",
                             "invalid_request_error"),
                       "no key");
    // Reading *key relies on the check before it: when the scenario has a key, a request without
    // one has already returned.
    if (scenario.key && *key != *scenario.key)
        return refused(401,
                       error("Incorrect API key provided: " + *key + ".", "invalid_request_error", "invalid_api_key"),
                       "wrong key");
    const QByteArray prefix = openRouter ? "/api/v1" : "/v1";
    // Leaves the path after the prefix, or nothing when the prefix does not match. For OpenRouter
    // "/api/v1/models" becomes "/models", while "/v1/models" becomes empty and ends in the 404.
    // The added slash keeps "/v10/models" from matching "/v1".
    const QByteArray path = request.path.startsWith(prefix + "/") ? request.path.mid(prefix.size()) : QByteArray();
    if (request.method == "POST" && path == "/chat/completions")
        return chat(scenario, request, openRouter);
    // OpenRouter has no Responses interface here, so the same request to it falls through to the
    // 404.
    if (request.method == "POST" && path == "/responses" && !openRouter)
        return responses(scenario, request);
    if (request.method == "GET" && path == "/models")
        return models(scenario, openRouter);
    // The key's details are fixed and do not follow the scenario's cost or counts.
    if (request.method == "GET" && path == "/key" && openRouter)
        return jsonAnswer({{"data",
                            {{"label", "sk-or-v1-st…"},
                             {"limit", nullptr},
                             {"usage", 0.25},
                             {"is_free_tier", false},
                             {"limit_remaining", nullptr}}}});
    // Names the path as requested, since the shortened one may be empty.
    return refused(
        404,
        error("Invalid URL (" + QString::fromUtf8(request.method + " " + request.path) + ")", "invalid_request_error"),
        "no such path");
}

} // namespace quorvel::standin
