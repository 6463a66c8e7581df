/*
 * Turns the text an agent program printed into JSON values, and a failed run into an error for the
 * user. Output is decoded either as one object or line by line, and the line reader uses the same
 * object decoder for each candidate line. A failure is first matched against known phrases in
 * everything the run produced; when none fits, a short reason is quoted. Nothing here keeps state
 * between calls.
 */
#include "app/ai/agents/agent_output.h"

#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_decode.h"

namespace quorvel {

namespace {

constexpr qsizetype reasonLength = 300;

} // namespace

std::optional<AiJson> decodeJsonObject(const QString &text)
{
    // Trimmed as bytes, in place: an output runs to megabytes.
    std::optional<AiJson> value = decodeJson(text.toUtf8().trimmed());
    // Valid JSON that is an array, a number or a string counts as nothing too, so a caller may
    // look up fields without checking the type again.
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

std::vector<AiJson> jsonLinesOf(const QString &output)
{
    std::vector<AiJson> events;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Log lines and blank lines are dropped before any parsing. A line that opens with a brace
        // but is cut short fails in the decoder and is skipped as well.
        if (!trimmed.startsWith(QLatin1Char('{')))
            continue;
        if (auto event = decodeJsonObject(trimmed))
            events.push_back(std::move(*event));
    }
    return events;
}

AiError classifyAgentFailure(const AgentRunResult &result, const QString &detail, const QString &command,
                             const QString &name)
{
    QStringList parts;
    for (const QString &part : {detail, result.error, result.output})
        if (!part.trimmed().isEmpty())
            parts << part;
    const QString joined = parts.join(QLatin1Char('\n')).trimmed();
    const QString lower = joined.toLower();
    const std::pair<QString, QString> connection{QStringLiteral("connection"), name};
    // The phrases are in lower case because they are matched against the lowered text. The order
    // of the tests decides: a text with both "not logged in" and "rate limit" is reported as a
    // sign-in problem.
    if (containsAny(
            lower,
            {"not logged in", "please log in", "please run /login", "authentication required", "invalid api key"}) ||
        (lower.contains(QLatin1String("login")) && lower.contains(QLatin1String("required"))))
        return AiError(AiErrorKind::notSignedIn,
                       aiText("errors.ai.notSignedIn", {connection, {QStringLiteral("command"), command}}));
    if (containsAny(lower, {"usage limit", "rate limit", "limit reached"}))
        return AiError(AiErrorKind::limited, aiText("errors.ai.planLimit", {connection}));
    if (containsAny(lower, {"credit balance", "insufficient credits"}))
        return AiError(AiErrorKind::noCredits, aiText("errors.ai.noCredits", {connection}));

    QString reason = detail.trimmed();
    if (reason.isEmpty()) {
        const QStringList lines = joined.split(QLatin1Char('\n'));
        // Without a detail the last line that is not blank is quoted. Output is joined after
        // error, so an error of "a" and an output of "b" give "b".
        for (auto line = lines.crbegin(); line != lines.crend() && reason.isEmpty(); ++line)
            reason = line->trimmed();
    }
    // The empty reply of a model says "empty output"; a run that printed nothing says this.
    if (reason.isEmpty())
        reason = aiText("errors.ai.noOutput");
    if (reason.size() > reasonLength)
        reason = reason.left(reasonLength) + QStringLiteral("…");
    return AiError(AiErrorKind::failed,
                   aiText("errors.ai.agentFailed",
                          {connection,
                           {QStringLiteral("code"), QString::number(result.exitCode)},
                           {QStringLiteral("error"), reason}}));
}

} // namespace quorvel
