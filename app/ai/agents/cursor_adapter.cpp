/*
 * Puts one question to a command-line agent and turns the JSON object it prints into an AiAnswer.
 * The schema instruction and the user's text are joined into one input, the run is awaited, and
 * its result is then either parsed as a reply or ends in a throw.
 */
#include "app/ai/agents/cursor_adapter.h"

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/agents/agent_output.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_reply.h"

namespace quorvel {

namespace {

QStringList cursorArguments(const QString &model)
{
    QStringList arguments = {QStringLiteral("-p"), QStringLiteral("--output-format"), QStringLiteral("json")};
    if (!model.trimmed().isEmpty())
        arguments << QStringLiteral("--model") << model.trimmed();
    return arguments;
}

AiAnswer readCursorAnswer(const AgentRunResult &result, const QString &program, const QString &name)
{
    const std::optional<AiJson> object = decodeJsonObject(result.output);
    const QString resultText = object && object->contains("result") ? jsonText((*object)["result"]) : QString();
    // A missing is_error counts as false, so an object without it succeeds when the exit code is
    // 0; output that does not decode to an object fails whatever the code.
    const bool succeeded = object && object->value("is_error", AiJson(false)) != true && result.exitCode == 0;
    if (!succeeded)
        throw classifyAgentFailure(result, resultText, agentCommandLine(program, {QStringLiteral("login")}), name);
    // Tested after failure, so that a blank result from a failed run is reported as that failure.
    if (resultText.trimmed().isEmpty())
        throw AiError(AiErrorKind::badAnswer, aiText("errors.ai.emptyAnswer", {{QStringLiteral("connection"), name}}));
    AiAnswer answer;
    answer.reply = parseAiJsonReply(resultText, name);
    return answer;
}

} // namespace

QCoro::Task<AiAnswer> askCursorAgent(AiRequest request, QString model, CancelHandle cancel, QString program,
                                     QString folder, QString name)
{
    const QString input = withJsonSchemaInstruction(request) + QStringLiteral("\n\n") + request.user;
    const AgentRunResult result = co_await runAgentProgram(program, cursorArguments(model), folder, cancel, input);
    co_return readCursorAnswer(result, program, name);
}

} // namespace quorvel
