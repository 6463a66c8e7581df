/*
 * Puts one question to the claude program and reads its reply. The system text is written to a
 * file in the given folder, the user's text goes to standard input, and the schema and options
 * travel as arguments. The printed JSON object then either becomes an answer with its usage and
 * cost, or is thrown as an AiError. The folder must exist until the run ends, as it is also the
 * working folder.
 */
#include "app/ai/agents/claude_adapter.h"

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/agents/agent_output.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_reply.h"
#include "app/ai/clients/openai_style_client.h"

#include <QDir>
#include <QFile>

namespace quorvel {

namespace {

QStringList claudeArguments(const AiRequest &request, const QString &model, EAiEffort effort, const QString &promptFile)
{
    QStringList arguments = {QStringLiteral("-p"),
                             QStringLiteral("--output-format"),
                             QStringLiteral("json"),
                             QStringLiteral("--json-schema"),
                             QString::fromStdString(request.schema.dump()),
                             QStringLiteral("--system-prompt-file"),
                             promptFile,
                             QStringLiteral("--tools"),
                             QString(),
                             QStringLiteral("--strict-mcp-config"),
                             QStringLiteral("--no-session-persistence")};
    // With a blank model, or with the automatic effort, the option is left out and the choice
    // stays with the program.
    if (!model.trimmed().isEmpty())
        arguments << QStringLiteral("--model") << model.trimmed();
    if (effort != EAiEffort::auto_)
        arguments << QStringLiteral("--effort") << enumName(effort);
    return arguments;
}

AiError emptyAnswer(const QString &name)
{
    return AiError(AiErrorKind::badAnswer, aiText("errors.ai.emptyAnswer", {{QStringLiteral("connection"), name}}));
}

AiAnswer readClaudeAnswer(const AgentRunResult &result, const QString &program, const QString &name)
{
    const std::optional<AiJson> object = decodeJsonObject(result.output);
    const QString resultText = object && object->contains("result") ? jsonText((*object)["result"]) : QString();
    // Three things must hold: the output is one JSON object, it does not report is_error as true,
    // and the exit code is 0. Output that cannot be decoded is therefore a failure even when the
    // program exits with 0; a missing is_error counts as false.
    const bool succeeded = object && object->value("is_error", AiJson(false)) != true && result.exitCode == 0;
    if (!succeeded)
        throw classifyAgentFailure(result, resultText, agentCommandLine(program, {}), name);
    const AiJson structured = object->value("structured_output", AiJson());
    // Either form of the answer is enough. The structured object is preferred below, and the
    // result text is parsed only when there is none.
    if (!structured.is_object() && resultText.trimmed().isEmpty())
        throw emptyAnswer(name);
    AiAnswer answer;
    answer.reply = structured.is_object() ? structured : parseAiJsonReply(resultText, name);
    const AiJson usage = object->value("usage", AiJson());
    if (usage.is_object()) {
        qint64 input = 0;
        // The input count is the sum of three counters, with a missing one taken as 0: 10 plain,
        // 200 written to the cache and 3000 read from it give 3210. Without a usage object the
        // count is not set at all.
        for (const char *field : {"input_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"})
            input += wholeNumberAt(usage, field).value_or(0);
        answer.usage.inputTokens = input;
        answer.usage.outputTokens = wholeNumberAt(usage, "output_tokens");
    }
    answer.usage.cost = toNumberOrNull(object->value("total_cost_usd", AiJson()));
    return answer;
}

} // namespace

QCoro::Task<AiAnswer> askClaude(AiRequest request, QString model, EAiEffort effort, CancelHandle cancel,
                                QString program, QString folder, QString name)
{
    const QString promptFile = QDir(folder).filePath(QStringLiteral("system-prompt.txt"));
    QFile prompt(promptFile);
    if (!prompt.open(QIODevice::WriteOnly) || prompt.write(request.system.toUtf8()) < 0)
        throw AiError(AiErrorKind::failed,
                      aiText("errors.ai.cannotStart",
                             {{QStringLiteral("program"), program}, {QStringLiteral("error"), prompt.errorString()}}));
    // Closing flushes the text to the file; the program opens it by path, so this has to happen
    // before the run starts.
    prompt.close();
    const QStringList arguments = claudeArguments(request, model, effort, promptFile);
    const AgentRunResult result = co_await runAgentProgram(program, arguments, folder, cancel, request.user);
    co_return readClaudeAnswer(result, program, name);
}

} // namespace quorvel
