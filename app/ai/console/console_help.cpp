/*
 * Builds the help texts as lists of lines joined by line feeds: the general usage walks the whole
 * catalogue, while a command's help is put together from its one entry. The usage line and the
 * option list both rest on buildConsoleOptions(), so they agree on whether a command has options.
 * Nothing is kept between calls.
 */
#include "app/ai/console/console_help.h"

#include "app/ai/console/console_arguments.h"
#include "app/ai/console/console_options.h"

#include <QStringList>

#include <algorithm>

namespace quorvel {

namespace {

// Angle brackets mark a required argument, square ones an optional one, and an ellipsis inside
// them an array: a required array "ids" gives <ids…>, an optional string "id" gives [id]. A name
// that is not among the properties is shown as no array.
QString positionalForm(const ToolCatalogEntry &entry, const QString &name)
{
    bool array = false;
    for (const auto &[property, schema] : toolProperties(entry)) {
        if (property == name)
            array = schema.value("type", std::string()) == "array";
    }
    const bool required = toolRequired(entry).contains(name);
    if (array)
        return required ? u'<' + name + QStringLiteral("\u2026>") : u'[' + name + QStringLiteral("\u2026]");
    return required ? u'<' + name + u'>' : u'[' + name + u']';
}

QString commandNotes(const ToolCatalogEntry &entry)
{
    QString notes = entry.description;
    if (entry.asksSources)
        notes += u' ' + asksSourcesNote();
    if (entry.spendsAi)
        notes += u' ' + spendsAiNote();
    return notes;
}

} // namespace

QString generalUsage()
{
    const auto &catalog = toolCatalog();
    qsizetype width = 3;
    for (const ToolCatalogEntry &entry : catalog)
        width = std::max(width, entry.command.size());
    // Pads the word to the common column; leftJustified() never cuts, so a longer word only pushes
    // its title to the right.
    const auto line = [width](const QString &word, const QString &title) {
        return QStringLiteral("  ") + word.leftJustified(width, u' ') + QStringLiteral("  ") + title;
    };
    QStringList lines{QStringLiteral("quorvel \u2014 the console of Quorvel, and its MCP server for AI agents."),
                      QString(), QStringLiteral("Usage: quorvel <command> [arguments] [--json] [--yes]"), QString()};
    for (const ToolCatalogEntry &entry : catalog)
        lines += line(entry.command, entry.title);
    lines += line(QStringLiteral("mcp"),
                  QStringLiteral("Run the MCP server of Quorvel for an AI agent, over stdin and stdout"));
    lines += line(QStringLiteral("help"), QStringLiteral("Tell more of a command: quorvel help keywords"));
    lines += QString();
    lines += QStringLiteral("Quorvel runs in the notification area: quorvel starts it when it does not run.");
    return lines.join(u'\n');
}

QString commandUsageLine(const ToolCatalogEntry &entry)
{
    QStringList parts{QStringLiteral("quorvel"), entry.command};
    for (const QString &name : entry.positionalArguments)
        parts += positionalForm(entry, name);
    // The phrases are no positional argument of the entry, so their form is added by hand, after
    // the positional ones.
    if (needsMarketOption(entry))
        parts += QStringLiteral("[phrase\u2026]");
    QString line = parts.join(u' ');
    if (!optionsUsage(buildConsoleOptions(entry)).isEmpty())
        line += QStringLiteral(" [options]");
    return line;
}

QString commandHelp(const ToolCatalogEntry &entry)
{
    QStringList lines{commandUsageLine(entry), QString(), commandNotes(entry)};
    const QString options = optionsUsage(buildConsoleOptions(entry));
    if (!options.isEmpty()) {
        lines += QString();
        lines += options;
    }
    lines += QString();
    // Shown just for destroying actions, since runConsoleCommand() asks its question for no
    // others.
    if (entry.effect == EActionEffect::destroys)
        lines += QStringLiteral("--yes   Without the question: it removes or replaces data.");
    lines += QStringLiteral("--json  The answer as JSON, for scripts.");
    return lines.join(u'\n');
}

} // namespace quorvel
