/*
 * Asks agent programs for their models or version by running them and reading the lines they
 * print. listCliModels does the runs and turns a failed one into an empty list, so its callers
 * cannot tell failure from a program that printed nothing. The parsers then keep just the lines in
 * the form they expect, which drops headings and notices.
 */
#include "app/ai/agents/agent_models.h"

#include "app/ai/agents/agent_run.h"
#include "app/ai/clients/ai_error.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

constexpr int listingSeconds = 20;

} // namespace

QCoro::Task<QStringList> listCliModels(QString program, QStringList arguments)
{
    AgentRunResult result;
    try {
        result = co_await runAgentProgram(program, arguments, QString(), nullptr, QString(), listingSeconds);
    } catch (const AiError &) {
        co_return QStringList{};
    }
    // Output of a failed run is discarded whole, so an error message cannot be read as a model or
    // a version.
    if (result.exitCode != 0)
        co_return QStringList{};
    QStringList lines;
    for (const QString &line : result.output.split(QLatin1Char('\n')))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    co_return lines;
}

std::vector<AiModelEntry> claudeModelAliases()
{
    return {{QStringLiteral("haiku"), {}},
            {QStringLiteral("sonnet"), {}},
            {QStringLiteral("opus"), {}},
            {QStringLiteral("fable"), {}}};
}

std::vector<AiModelEntry> cursorAgentModelEntries(const QStringList &lines)
{
    // The first part may hold no blanks, so the split falls at the first " - ": "abc - Fast - new"
    // gives "abc" and "Fast - new".
    static const QRegularExpression entry(QStringLiteral("^(\\S+) - (.+)$"));
    std::vector<AiModelEntry> entries;
    for (const QString &line : lines)
        if (const auto match = entry.match(line); match.hasMatch())
            entries.push_back({match.captured(1), match.captured(2).trimmed()});
    return entries;
}

std::vector<AiModelEntry> openCodeModelEntries(const QStringList &lines)
{
    // "provider/model" passes, while "see docs/models for more" has a slash but also blanks and is
    // dropped.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    std::vector<AiModelEntry> entries;
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('/')) && !line.contains(blank))
            entries.push_back({line, {}});
    return entries;
}

QCoro::Task<std::vector<AiModelEntry>> listCursorAgentModels(QString program)
{
    const QStringList lines = co_await listCliModels(program, QStringList(QStringLiteral("models")));
    co_return cursorAgentModelEntries(lines);
}

QCoro::Task<std::vector<AiModelEntry>> listOpenCodeModels(QString program)
{
    const QStringList lines = co_await listCliModels(program, QStringList(QStringLiteral("models")));
    co_return openCodeModelEntries(lines);
}

QCoro::Task<QString> checkAgentProgram(QString program)
{
    // The version is optional: when the run fails or prints nothing, the program is still reported
    // as found, by path alone. Of several lines the first is taken as the version.
    const QStringList lines = co_await listCliModels(program, QStringList(QStringLiteral("--version")));
    if (lines.isEmpty())
        co_return aiText("settings.connections.found", {{QStringLiteral("path"), program}});
    co_return aiText("settings.connections.foundVersion",
                     {{QStringLiteral("path"), program}, {QStringLiteral("version"), lines.first()}});
}

} // namespace quorvel
