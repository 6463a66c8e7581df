/*
 * Puts one question to the codex program and collects the reply from two places. The schema goes
 * into a file before the run and the question to standard input; the answer comes back in a reply
 * file, while standard output carries JSON events. Those events supply the error message of a
 * failed run and the token counts of a good one. The folder holds both files and is the working
 * folder, so it must exist until the reply has been read.
 */
#include "app/ai/agents/codex_adapter.h"

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/agents/agent_files.h"
#include "app/ai/agents/agent_output.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_reply.h"

#include <QDir>
#include <QFile>

namespace quorvel {

namespace {

// A value for codex's "-c key=value": the value is read as TOML, so a quoted JSON string.
QString configValue(const char *key, const QString &value)
{
    // The key "model" with the value my-model gives model="my-model". Dumping as JSON also escapes
    // quotes and backslashes inside the value, which would otherwise end or change the string.
    return QString::fromLatin1(key) + QLatin1Char('=') + QString::fromStdString(AiJson(value.toStdString()).dump());
}

QStringList codexArguments(const QString &model, EAiEffort effort, bool ignoreUserConfig, const QString &shapeFile,
                           const QString &replyFile)
{
    QStringList arguments = {QStringLiteral("exec")};
    if (ignoreUserConfig)
        arguments << QStringLiteral("--ignore-user-config");
    arguments << QStringLiteral("--skip-git-repo-check") << QStringLiteral("--sandbox") << QStringLiteral("read-only")
              << QStringLiteral("--color") << QStringLiteral("never") << QStringLiteral("--json");
    if (!model.trimmed().isEmpty())
        arguments << QStringLiteral("-c") << configValue("model", model.trimmed());
    if (effort != EAiEffort::auto_)
        arguments << QStringLiteral("-c") << configValue("model_reasoning_effort", enumName(effort));
    // The last "-" stands in the place of the prompt and makes codex read it from standard input,
    // so a long question does not count towards the size of the command line.
    arguments << QStringLiteral("--output-schema") << shapeFile << QStringLiteral("-o") << replyFile
              << QStringLiteral("-");
    return arguments;
}

// The first error message among the events, in their order.
QString codexErrorDetail(const std::vector<AiJson> &events)
{
    // A message can sit in two places: directly in an event of type "error", or inside an "error"
    // object of another event. With neither, the empty result leaves classifyAgentFailure to find
    // a reason in the raw output.
    for (const AiJson &event : events) {
        if (event.value("type", AiJson()) == "error" && event.contains("message"))
            return jsonText(event["message"]);
        const AiJson error = event.value("error", AiJson());
        if (error.is_object() && error.contains("message"))
            return jsonText(error["message"]);
    }
    return {};
}

AiUsage codexUsage(const std::vector<AiJson> &events)
{
    // The counts stay unset until a finished turn reports its usage, so "not reported" differs
    // from 0. Turns are added up: 100 and 50 input tokens give 150.
    AiUsage usage;
    for (const AiJson &event : events) {
        if (event.value("type", AiJson()) != "turn.completed")
            continue;
        const AiJson counts = event.value("usage", AiJson());
        if (!counts.is_object())
            continue;
        usage.inputTokens = usage.inputTokens.value_or(0) + wholeNumberAt(counts, "input_tokens").value_or(0);
        usage.outputTokens = usage.outputTokens.value_or(0) + wholeNumberAt(counts, "output_tokens").value_or(0);
    }
    return usage;
}

QString readReplyFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a run that exits with 0 but leaves no reply
    // ends as an empty answer in askCodex.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QCoro::Task<AiAnswer> askCodex(AiRequest request, QString model, EAiEffort effort, bool ignoreUserConfig,
                               CancelHandle cancel, QString program, QString folder, QString name)
{
    const QString shapeFile =
        writeAgentFile(folder, QStringLiteral("shape.json"), QByteArray::fromStdString(request.schema.dump()), program);
    const QString replyFile = QDir(folder).filePath(QStringLiteral("reply.json"));
    // Both texts go in as one input, the system text first, with a blank line between them.
    const QString input = request.system + QStringLiteral("\n\n") + request.user;
    const AgentRunResult result = co_await runAgentProgram(
        program, codexArguments(model, effort, ignoreUserConfig, shapeFile, replyFile), folder, cancel, input);
    // Decoded before the exit code is checked, because a failed run needs the events for its error
    // message.
    const std::vector<AiJson> events = jsonLinesOf(result.output);
    if (result.exitCode != 0)
        throw classifyAgentFailure(result, codexErrorDetail(events),
                                   agentCommandLine(program, {QStringLiteral("login")}), name);
    const QString reply = readReplyFile(replyFile);
    if (reply.trimmed().isEmpty())
        throw AiError(AiErrorKind::badAnswer, aiText("errors.ai.emptyAnswer", {{QStringLiteral("connection"), name}}));
    AiAnswer answer;
    answer.reply = parseAiJsonReply(reply, name);
    answer.usage = codexUsage(events);
    co_return answer;
}

} // namespace quorvel
