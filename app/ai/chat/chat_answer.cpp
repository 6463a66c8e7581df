/*
 * Turns the model's JSON reply into a ChatAnswer. parseChatAnswer reads both request lists through
 * requestsOf, which leaves out unusable entries and passes each entry's raw arguments to
 * argumentsAsJsonObject.
 */
#include "app/ai/chat/chat_answer.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_json_decode.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The value must be a string, otherwise get throws; the callers check this first.
QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// A text as it stands, any other value as its JSON.
QString anyTextOf(const Json &value)
{
    return value.is_string() ? textOf(value) : QString::fromStdString(value.dump());
}

// A missing key or a value that is not an array counts as an empty list.
std::vector<ActionRequest> requestsOf(const Json &reply, const char *key, bool withWhy)
{
    std::vector<ActionRequest> requests;
    const auto found = reply.find(key);
    if (found == reply.end() || !found->is_array())
        return requests;
    for (const Json &entry : *found) {
        if (!entry.is_object())
            continue;
        const auto action = entry.find("action");
        if (action == entry.end() || !action->is_string())
            continue;
        ActionRequest request;
        request.action = textOf(*action).trimmed();
        const auto arguments = entry.find("arguments");
        // Unusable arguments do not drop the entry: it stays with none, so the read can be refused
        // with a reason the model gets to see.
        request.arguments = argumentsAsJsonObject(arguments == entry.end() ? nullptr : &*arguments);
        if (withWhy) {
            const auto why = entry.find("why");
            if (why != entry.end())
                request.why = anyTextOf(*why).trimmed();
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace

std::optional<Json> argumentsAsJsonObject(const Json *value)
{
    if (!value || value->is_null())
        return Json::object();
    if (value->is_object())
        return *value;
    // A model may send the arguments as JSON inside a string: the text {"limit":5} gives that
    // object, while [1] or broken JSON gives none.
    if (!value->is_string())
        return std::nullopt;
    const std::string text = QString::fromStdString(value->get_ref<const std::string &>()).trimmed().toStdString();
    if (text.empty())
        return Json::object();
    std::optional<Json> parsed = decodeJson(QByteArray::fromStdString(text));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

ChatAnswer parseChatAnswer(const Json &reply)
{
    if (!reply.is_object())
        throw AiError(AiErrorKind::badAnswer, aiText("chat.noAnswer"));
    ChatAnswer answer;
    answer.reads = requestsOf(reply, "reads", false);
    answer.proposals = requestsOf(reply, "proposals", true);
    const auto text = reply.find("reply");
    if (text != reply.end() && text->is_string())
        answer.reply = textOf(*text).trimmed();
    return answer;
}

} // namespace quorvel
