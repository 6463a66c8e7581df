/*
 * Runs an agent once in a given folder and rebuilds its answer from a stream of JSON events. The
 * configuration file is written first, then the program runs with the prompt on its input, and its
 * output is split into events that are scanned separately for text, an error and usage. A run with
 * exit code 0 and some text is parsed into the reply; otherwise an exception is thrown.
 */
#include "app/ai/agents/opencode_adapter.h"

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/agents/agent_files.h"
#include "app/ai/agents/agent_output.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_reply.h"
#include "app/ai/clients/openai_style_client.h"

namespace quorvel {

namespace {

// The program reads this as the configuration of its working folder.
QByteArray folderConfiguration()
{
    const AiJson configuration = {{"$schema", "https://opencode.ai/config.json"},
                                  {"permission", {{"edit", "deny"}, {"bash", "deny"}, {"webfetch", "deny"}}}};
    return QByteArray::fromStdString(configuration.dump(2));
}

QStringList openCodeArguments(const QString &model, EAiEffort effort)
{
    QStringList arguments = {QStringLiteral("run"), QStringLiteral("--format"), QStringLiteral("json")};
    if (!model.trimmed().isEmpty())
        arguments << QStringLiteral("--model") << model.trimmed();
    // With auto_ the flag is left out altogether, just as a blank model leaves out its own.
    if (effort != EAiEffort::auto_)
        arguments << QStringLiteral("--variant") << enumName(effort);
    return arguments;
}

bool hasObject(const AiJson &event, const char *key)
{
    // The key must be known to exist before it is read, because indexing a const JSON object does
    // not create a missing one.
    return event.contains(key) && event[key].is_object();
}

QString answerText(const std::vector<AiJson> &events)
{
    QString text;
    // Pieces are joined in event order with nothing between them: "{\"a\":" and "1}" give
    // "{\"a\":1}".
    for (const AiJson &event : events)
        if (event.value("type", AiJson()) == "text" && hasObject(event, "part") && event["part"].contains("text"))
            text += jsonText(event["part"]["text"]);
    return text;
}

AiUsage openCodeUsage(const std::vector<AiJson> &events)
{
    // The fields stay unset until an event supplies them, so a run that reports no counts differs
    // from one that reports zero. Steps are summed: inputs of 100 and 50 give 150, and a tokens
    // object without "input" adds 0.
    AiUsage usage;
    for (const AiJson &event : events) {
        if (event.value("type", AiJson()) != "step_finish" || !hasObject(event, "part"))
            continue;
        const AiJson &part = event["part"];
        if (hasObject(part, "tokens")) {
            usage.inputTokens = usage.inputTokens.value_or(0) + wholeNumberAt(part["tokens"], "input").value_or(0);
            usage.outputTokens = usage.outputTokens.value_or(0) + wholeNumberAt(part["tokens"], "output").value_or(0);
        }
        if (const auto cost = toNumberOrNull(part.value("cost", AiJson())))
            usage.cost = usage.cost.value_or(0) + *cost;
    }
    return usage;
}

// The message of the first error event, however the program words it.
std::optional<QString> openCodeError(const std::vector<AiJson> &events)
{
    // Nothing means there was no error event, an empty string an error event without a usable
    // message.
    for (const AiJson &event : events) {
        if (event.value("type", AiJson()) != "error")
            continue;
        const AiJson error = event.value("error", AiJson());
        // The most specific wording wins: the message inside data, then the error's own message,
        // then its name. An error that is not an object is used only when the event has no message
        // of its own.
        if (error.is_object()) {
            if (hasObject(error, "data") && error["data"].contains("message"))
                return jsonText(error["data"]["message"]);
            for (const char *key : {"message", "name"})
                if (error.contains(key))
                    return jsonText(error[key]);
            return QString();
        }
        if (event.contains("message"))
            return jsonText(event["message"]);
        return event.contains("error") ? jsonText(error) : QString();
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<AiAnswer> askOpenCode(AiRequest request, QString model, EAiEffort effort, CancelHandle cancel,
                                  QString program, QString folder, QString name)
{
    writeAgentFile(folder, QStringLiteral("opencode.json"), folderConfiguration(), program);
    const QString input = withJsonSchemaInstruction(request) + QStringLiteral("\n\n") + request.user;
    const AgentRunResult result =
        co_await runAgentProgram(program, openCodeArguments(model, effort), folder, cancel, input);
    const std::vector<AiJson> events = jsonLinesOf(result.output);
    const QString text = answerText(events);
    const std::optional<QString> error = openCodeError(events);
    // Text with exit code 0 wins even when an error event is among the output.
    if (result.exitCode == 0 && !text.trimmed().isEmpty()) {
        AiAnswer answer;
        answer.reply = parseAiJsonReply(text, name);
        answer.usage = openCodeUsage(events);
        co_return answer;
    }
    // An error event without words and exit code 0 falls through to the empty-answer error below.
    if (result.exitCode != 0 || (error && !error->trimmed().isEmpty()))
        throw classifyAgentFailure(result, error.value_or(QString()),
                                   agentCommandLine(program, {QStringLiteral("auth"), QStringLiteral("login")}), name);
    throw AiError(AiErrorKind::badAnswer, aiText("errors.ai.emptyAnswer", {{QStringLiteral("connection"), name}}));
}

} // namespace quorvel
