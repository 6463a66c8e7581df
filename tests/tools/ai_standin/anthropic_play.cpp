// Anthropic's messages and models under "/v1": the key in "x-api-key" (or as a bearer token), the version header,
// the body's required fields, unknown fields refused, and the answer whole or as events.
#include "service_play.h"

namespace quorvel::standin {

namespace {

// The body each refusal here carries; the HTTP status is passed to refused() separately, so the
// two have to be chosen to match.
Json error(const char *type, const QString &message)
{
    return {{"type", "error"}, {"error", {{"type", type}, {"message", message.toStdString()}}}};
}

Json usageOf(const Scenario &scenario)
{
    return {{"input_tokens", scenario.inputTokens},
            {"cache_creation_input_tokens", 0},
            {"cache_read_input_tokens", 0},
            {"output_tokens", scenario.outputTokens}};
}

// Checks the request from the outside in: content type, JSON object, field names, required fields,
// then the model. The first problem decides the answer, so a malformed request for an unknown
// model gets 400 and not 404.
HttpAnswer messages(const Scenario &scenario, const HttpRequest &request)
{
    if (!request.header("content-type").startsWith("application/json"))
        return refused(400, error("invalid_request_error", "Content-Type must be application/json"),
                       "no JSON content type");
    const auto body = objectBody(request);
    if (!body)
        return refused(400, error("invalid_request_error", "The body is not a JSON object"), "body not an object");
    const QStringList unknown = unknownFields(*body,
                                              {"model", "max_tokens", "system", "messages", "output_config", "stream",
                                               "metadata", "stop_sequences", "temperature", "top_p", "top_k",
                                               "thinking", "tools", "tool_choice", "service_tier"});
    // One unknown field is enough to refuse the request, and only the first is named even when
    // there are several.
    if (!unknown.isEmpty())
        return refused(400, error("invalid_request_error", unknown.first() + ": Extra inputs are not permitted"),
                       "unknown field " + unknown.first());
    const QString model = textOf(*body, "model");
    if (model.isEmpty())
        return refused(400, error("invalid_request_error", "model: Field required"), "no model");
    // The order matters: the const operator[] needs the key to be present, and get() throws on a
    // value that is not a number. Zero and negative limits are refused with the same message as a
    // missing one.
    if (!body->contains("max_tokens") || !(*body)["max_tokens"].is_number_integer() ||
        (*body)["max_tokens"].get<qint64>() < 1)
        return refused(400, error("invalid_request_error", "max_tokens: Field required"), "no max_tokens");
    // A missing list becomes null and fails the array test, and the empty test has to come before
    // turns[0] is read. Only the first turn is inspected.
    const Json &turns = body->value("messages", Json());
    if (!turns.is_array() || turns.empty() || !turns[0].is_object() || textOf(turns[0], "role") != "user")
        return refused(400, error("invalid_request_error", "messages: the first message must use the user role"),
                       "messages");
    // The system text is optional, but when present it must be a string or an array; an explicit
    // null is refused.
    if (body->contains("system") && !(*body)["system"].is_string() && !(*body)["system"].is_array())
        return refused(400, error("invalid_request_error", "system: Input should be a valid string"), "system");
    if (!offersModel(scenario, model))
        return refused(404, error("not_found_error", "model: " + model), "unknown model " + model);

    // Shared by both forms of the answer, so a scenario without a stop reason ends with "end_turn"
    // whether streamed or not.
    const std::string stop = scenario.stopReason.isEmpty() ? "end_turn" : scenario.stopReason.toStdString();
    if (!body->value("stream", false)) {
        return jsonAnswer({{"id", "msg_standin"},
                           {"type", "message"},
                           {"role", "assistant"},
                           {"model", model.toStdString()},
                           {"content", Json::array({{{"type", "text"}, {"text", scenario.text.toStdString()}}})},
                           {"stop_reason", stop},
                           {"stop_sequence", nullptr},
                           {"usage", usageOf(scenario)}});
    }
    // The opening event describes a message that has not been written yet: empty content and a
    // null stop reason, both supplied by the events that follow.
    Json start = {{"id", "msg_standin"},          {"type", "message"},         {"role", "assistant"},
                  {"model", model.toStdString()}, {"content", Json::array()},  {"stop_reason", nullptr},
                  {"stop_sequence", nullptr},     {"usage", usageOf(scenario)}};
    // Replaces the total that usageOf() filled in. With outputTokens 42 the stream opens with 1
    // and message_delta reports 42, so a client that keeps the opening count ends up with the
    // wrong number.
    start["usage"]["output_tokens"] = 1;
    QList<QByteArray> events{
        namedEvent("message_start", {{"type", "message_start"}, {"message", start}}),
        namedEvent(
            "content_block_start",
            {{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}}),
        namedEvent("ping", {{"type", "ping"}}),
    };
    // Every delta carries index 0, the single text block opened above and closed right after the
    // loop.
    for (const QString &piece : textPieces(scenario))
        events << namedEvent("content_block_delta",
                             {{"type", "content_block_delta"},
                              {"index", 0},
                              {"delta", {{"type", "text_delta"}, {"text", piece.toStdString()}}}});
    events << namedEvent("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}});
    // The stop reason and the final output count travel here, after the text block has closed and
    // before message_stop ends the message.
    events << namedEvent("message_delta",
                         {{"type", "message_delta"},
                          {"delta", {{"stop_reason", stop}, {"stop_sequence", nullptr}}},
                          {"usage", {{"output_tokens", scenario.outputTokens}}}});
    events << namedEvent("message_stop", {{"type", "message_stop"}});
    return eventStream(events);
}

HttpAnswer models(const Scenario &scenario)
{
    Json data = Json::array();
    for (const ScenarioModel &model : scenario.models)
        data.push_back({{"type", "model"},
                        {"id", model.id.toStdString()},
                        {"display_name", model.detail.toStdString()},
                        {"created_at", "2026-01-01T00:00:00Z"}});
    // front() and back() must not be called on an empty array, so a scenario without models gives
    // null for both ids. Models "a" and "b" give first_id "a" and last_id "b".
    return jsonAnswer({{"data", data},
                       {"has_more", false},
                       {"first_id", data.empty() ? Json() : data.front()["id"]},
                       {"last_id", data.empty() ? Json() : data.back()["id"]}});
}

} // namespace

// Settles the key first, then the version header, then the path, so an unknown path with a wrong
// key is answered 401 and not 404.
HttpAnswer playAnthropic(const Scenario &scenario, const HttpRequest &request)
{
    // The key comes in "x-api-key", or as a bearer token (the newer SDKs send it so).
    QByteArray key = request.header("x-api-key");
    // The bearer token is looked at only when "x-api-key" is absent or empty; a wrong "x-api-key"
    // is not rescued by a good token.
    if (key.isEmpty())
        key = bearerKey(request).value_or(QString()).toUtf8();
    // A scenario without a key skips both key checks and accepts requests with or without one.
    if (scenario.key && key.isEmpty())
        return refused(401, error("authentication_error", "x-api-key header is required"), "no key");
    if (scenario.key && key != scenario.key->toUtf8())
        return refused(401, error("authentication_error", "invalid x-api-key"), "wrong key");
    if (request.header("anthropic-version").isEmpty())
        return refused(400, error("invalid_request_error", "anthropic-version: header is required"), "no version");
    if (request.method == "POST" && request.path == "/v1/messages")
        return messages(scenario, request);
    if (request.method == "GET" && request.path == "/v1/models")
        return models(scenario);
    // Also reached by a known path with the wrong method, such as a POST to "/v1/models".
    return refused(404, error("not_found_error", "Not Found"), "no such path");
}

} // namespace quorvel::standin
