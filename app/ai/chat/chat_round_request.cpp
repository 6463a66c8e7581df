/*
 * Turns the state of one answer round into a request: a JSON schema for the reply, the system
 * text, and a user text put together as a list of lines. The shape used for checking is made from
 * the schema that is sent, so both hold the same action names and required fields. The tools
 * switch decides in both whether there is more than "reply".
 */
#include "app/ai/chat/chat_round_request.h"

#include "app/ai/actions/tool_catalog.h"
#include "app/ai/chat/chat_system_text.h"
#include "app/ai/chat/conversation_text.h"

#include <QStringList>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The enum limits "action" to the names in the catalogue. Each property is also listed as
// required, so an action that takes no arguments still has to send a text for them, "{}".
Json actionEntrySchema(const std::vector<const ToolCatalogEntry *> &actions, bool withWhy)
{
    Json names = Json::array();
    for (const ToolCatalogEntry *action : actions)
        names.push_back(action->name.toStdString());
    Json properties = {{"action", {{"type", "string"}, {"enum", names}}}, {"arguments", {{"type", "string"}}}};
    Json required = Json::array({"action", "arguments"});
    if (withWhy) {
        properties["why"] = {{"type", "string"}};
        required.push_back("why");
    }
    return {{"type", "object"}, {"properties", properties}, {"required", required}, {"additionalProperties", false}};
}

} // namespace

AiJson chatAnswerSchema(const ChatMode &mode)
{
    Json properties = {{"reply", {{"type", "string"}}}};
    Json required = Json::array({"reply"});
    if (mode.tools) {
        // Built anew rather than added to, because ordered JSON keeps the order of insertion:
        // "reads" has to stand before "reply", not after it.
        properties = Json{{"reads", {{"type", "array"}, {"items", actionEntrySchema(readTools(), false)}}},
                          {"reply", {{"type", "string"}}},
                          {"proposals", {{"type", "array"}, {"items", actionEntrySchema(changeTools(), true)}}}};
        required = Json::array({"reads", "reply", "proposals"});
    }
    return {{"type", "object"}, {"properties", properties}, {"required", required}, {"additionalProperties", false}};
}

AiJson chatAnswerShape(const ChatMode &mode)
{
    Json shape = chatAnswerSchema(mode);
    for (const char *list : {"reads", "proposals"}) {
        // With tools off neither list is in the schema. The contains check matters, since
        // operator[] on a missing key would add an empty property to the shape.
        Json *entries = shape["properties"].contains(list) ? &shape["properties"][list] : nullptr;
        if (entries)
            (*entries)["items"]["properties"]["arguments"]["type"] = Json::array({"string", "object"});
    }
    return shape;
}

AiRequest chatRoundRequest(const ChatRoundInput &input)
{
    AiRequest request;
    request.purpose = AiPurpose::smart;
    request.schemaName = QStringLiteral("chat_answer");
    request.schema = chatAnswerSchema(input.mode);

    request.system = chatSystemText(input.apps, input.mode);

    QStringList lines;
    // The empty string at the end of a section becomes a blank line when the lines are joined.
    if (input.appsText)
        lines << QStringLiteral("The apps Quorvel tracks (apps_list):") << *input.appsText << QString();
    if (const QString conversation = conversationText(input.earlier, input.proposals); !conversation.isEmpty())
        lines << QStringLiteral("The conversation so far:") << conversation << QString();
    lines << QStringLiteral("The question now — the owner (window: ") + screenContextText(input.question.context) +
            QStringLiteral("):")
          << input.question.content;
    if (!input.reads.empty()) {
        lines << QString() << QStringLiteral("What you read for this answer:");
        for (const ReadResult &read : input.reads) {
            // The call is repeated with its arguments as compact JSON, such as {"app":"Fitness
            // Pro","market":"us"}, so two reads with the same action can be told apart.
            const QString call = QStringLiteral("- ") + read.call.action + QLatin1Char(' ') +
                QString::fromStdString(read.call.arguments.dump());
            // A failed read shows its own text when it has one, else the error kept in its record.
            if (!read.call.error)
                lines << call + QStringLiteral(" gave:\n") + read.text;
            else
                lines << call + QStringLiteral(" failed: ") + (read.text.isEmpty() ? *read.call.error : read.text);
        }
    }
    if (!input.problems.isEmpty()) {
        lines << QString()
              << QStringLiteral("Your proposals cannot be used as they are; put them right or leave them out:");
        for (const QString &problem : input.problems)
            lines << QStringLiteral("- ") + problem;
    }
    // With tools off there is nothing to read, so the warning would make no sense.
    if (input.lastRound && input.mode.tools)
        lines << QString() << QStringLiteral("This is the last round: read nothing more, answer with what you have.");
    const QString user = lines.join(QLatin1Char('\n'));
    request.user = user;
    return request;
}

} // namespace quorvel
