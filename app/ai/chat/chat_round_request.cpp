#include "app/ai/chat/chat_round_request.h"

#include "app/ai/actions/tool_catalog.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

QString roleName(EChatRole role)
{
    switch (role) {
    case EChatRole::user:
        return QStringLiteral("Owner");
    case EChatRole::assistant:
        return QStringLiteral("Assistant");
    case EChatRole::failure:
        return QStringLiteral("Failure");
    }
    return {};
}

Json actionEntrySchema(bool withWhy)
{
    Json properties = {{"action", {{"type", "string"}}}, {"arguments", {{"type", "object"}}}};
    Json required = Json::array({"action", "arguments"});
    if (withWhy) {
        properties["why"] = {{"type", "string"}};
        required.push_back("why");
    }
    return {{"type", "object"}, {"properties", properties}, {"required", required}, {"additionalProperties", false}};
}

QString toolLines(const std::vector<const ToolCatalogEntry *> &tools)
{
    QString lines;
    for (const ToolCatalogEntry *tool : tools)
        lines += QStringLiteral("- %1: %2 Arguments: %3\n")
                     .arg(tool->name, tool->description, QString::fromStdString(tool->inputSchema.dump()));
    return lines;
}

} // namespace

AiJson chatAnswerSchema(const ChatMode &mode)
{
    Json properties = {{"reply", {{"type", "string"}}}};
    Json required = Json::array({"reply"});
    if (mode.tools) {
        properties = Json{{"reads", {{"type", "array"}, {"items", actionEntrySchema(false)}}},
                          {"reply", {{"type", "string"}}},
                          {"proposals", {{"type", "array"}, {"items", actionEntrySchema(true)}}}};
        required = Json::array({"reads", "reply", "proposals"});
    }
    return {{"type", "object"}, {"properties", properties}, {"required", required}, {"additionalProperties", false}};
}

QString chatSystemText(const ChatMode &mode)
{
    QString system = QStringLiteral(
        "You are the assistant of a desktop app for app-store optimisation. Answer the owner in their language, "
        "in Markdown. You change nothing yourself: a change is a proposal the owner applies or rejects.\n");
    if (mode.tools) {
        system += QStringLiteral("\nReads you may ask for in \"reads\" (they run before your next round):\n");
        system += toolLines(readTools());
        system += QStringLiteral("\nChanges you may propose in \"proposals\", each with a short \"why\":\n");
        system += toolLines(changeTools());
    } else {
        system += QStringLiteral("\nYou read no data of the app: answer from the conversation alone.\n");
    }
    return system;
}

AiRequest chatRoundRequest(const ChatRoundInput &input)
{
    AiRequest request;
    request.purpose = AiPurpose::smart;
    request.schemaName = QStringLiteral("chat_answer");
    request.schema = chatAnswerSchema(input.mode);

    request.system = chatSystemText(input.mode);

    QString user;
    if (input.appsText)
        user += QStringLiteral("Tracked apps: ") + *input.appsText + QStringLiteral("\n\n");
    for (const ChatMessage &message : input.earlier)
        user += roleName(message.role) + QStringLiteral(": ") + message.content + QStringLiteral("\n\n");
    user += QStringLiteral("Owner: ") + input.question.content + QStringLiteral("\n");
    if (!input.question.context.empty())
        user += QStringLiteral("On the screen: ") + QString::fromStdString(input.question.context.dump()) +
            QStringLiteral("\n");
    for (const ReadResult &read : input.reads) {
        const QString call = read.call.action + QLatin1Char(' ') + QString::fromStdString(read.call.arguments.dump());
        if (!read.call.error)
            user += QStringLiteral("\nRead %1 gave: %2\n").arg(call, read.text);
        else
            user +=
                QStringLiteral("\nRead %1 failed: %2\n").arg(call, read.text.isEmpty() ? *read.call.error : read.text);
    }
    if (!input.problems.isEmpty())
        user += QStringLiteral("\nYour proposals cannot be used as they are; put them right or leave them out:\n") +
            input.problems.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (input.lastRound && input.mode.tools)
        user += QStringLiteral("\nThis is the last round: no more reads, answer now.\n");
    request.user = user;
    return request;
}

} // namespace quorvel
