/*
 * Pins the help texts down to their characters: the general usage, the usage line of a command,
 * its full help and the option list. Each text comes back as one string, which the tests compare
 * whole or split at line breaks to check single lines and columns. Commands are taken from the
 * catalogue, so a change of its titles, options or descriptions can show up here.
 */
#include "app/ai/console/console_help.h"

#include "app/ai/console/console_arguments.h"
#include "app/ai/console/console_options.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const ToolCatalogEntry &entryOf(const char *command)
{
    const ToolCatalogEntry *entry = findConsoleCommand(QString::fromUtf8(command));
    EXPECT_NE(entry, nullptr) << command;
    return *entry;
}

} // namespace

// Sixty lines, every title in column 21, mcp and help after the catalogue.
TEST(ConsoleHelp, GeneralUsageListsEveryCommand)
{
    const QStringList lines = generalUsage().split(u'\n');
    ASSERT_EQ(lines.size(), 60);
    EXPECT_EQ(lines.at(0), QStringLiteral("quorvel — the console of Quorvel, and its MCP server for AI agents."));
    EXPECT_EQ(lines.at(1), QString());
    EXPECT_EQ(lines.at(2), QStringLiteral("Usage: quorvel <command> [arguments] [--json] [--yes]"));
    EXPECT_EQ(lines.at(3), QString());
    EXPECT_EQ(lines.at(4), QStringLiteral("  apps              List apps"));
    // Indices 4 to 57 are the 54 command lines. Two spaces of indent and up to 16 characters of
    // name fill 18 places, as write-directions does, then come two blanks and the title at index
    // 20.
    for (int line = 4; line < 58; ++line) {
        EXPECT_NE(lines.at(line).at(20), u' ') << lines.at(line).toStdString();
        EXPECT_EQ(lines.at(line).mid(18, 2), QStringLiteral("  ")) << line;
    }
    EXPECT_EQ(
        lines.at(56),
        QStringLiteral("  mcp               Run the MCP server of Quorvel for an AI agent, over stdin and stdout"));
    EXPECT_EQ(lines.at(57), QStringLiteral("  help              Tell more of a command: quorvel help keywords"));
    EXPECT_EQ(lines.at(58), QString());
    EXPECT_EQ(lines.at(59),
              QStringLiteral("Quorvel runs in the notification area: quorvel starts it when it does not run."));
}

// One usage line of each form.
TEST(ConsoleHelp, UsageLinesOfEachForm)
{
    // Angle brackets mark what is required, square ones what may be left out, and … a word that
    // can be repeated. remove-app shows no [options] although its help lists --yes and --json, as
    // those two aren't options of its own.
    const std::pair<const char *, const char *> rows[] = {
        {"apps", "quorvel apps"},
        {"listing", "quorvel listing <app> <market>"},
        {"overview", "quorvel overview <app> [options]"},
        {"sources", "quorvel sources [store] [options]"},
        {"cards", "quorvel cards <market> <ids…>"},
        {"wait", "quorvel wait [ids…] [options]"},
        {"remove", "quorvel remove <app> [phrase…] [options]"},
        {"remove-app", "quorvel remove-app <app>"},
        {"keywords", "quorvel keywords <app> [options]"},
    };
    for (const auto &[command, line] : rows)
        EXPECT_EQ(commandUsageLine(entryOf(command)), QString::fromUtf8(line)) << command;
}

// Three layouts: the full text of a command without options of its own, notes joined to a
// description, and an option list with its column.
TEST(ConsoleHelp, CommandHelpLayouts)
{
    const ToolCatalogEntry &removeApp = entryOf("remove-app");
    EXPECT_EQ(commandHelp(removeApp),
              QStringLiteral("quorvel remove-app <app>\n\n") + removeApp.description +
                  QStringLiteral("\n\n--yes   Without the question: it removes or replaces "
                                 "data.\n--json  The answer as JSON, for scripts."));

    const ToolCatalogEntry &addIdea = entryOf("add-idea");
    EXPECT_EQ(commandHelp(addIdea).split(u'\n').at(2),
              addIdea.description + u' ' + asksSourcesNote() + u' ' + spendsAiNote());

    const QStringList keywords = commandHelp(entryOf("keywords")).split(u'\n');
    EXPECT_EQ(keywords.first(), QStringLiteral("quorvel keywords <app> [options]"));
    EXPECT_EQ(keywords.last(), QStringLiteral("--json  The answer as JSON, for scripts."));
    EXPECT_FALSE(keywords.contains(QStringLiteral("--yes   Without the question: it removes or replaces data.")));
    // The longest title is --rank-from=<n> (15): the column is 19 wide.
    const auto sort = std::find_if(keywords.begin(), keywords.end(),
                                   [](const QString &line) { return line.startsWith(QStringLiteral("--sort ")); });
    ASSERT_NE(sort, keywords.end());
    // --sort takes 6 places and 13 blanks fill the column up to 19, where the text starts; the
    // allowed values follow on the next line under it.
    EXPECT_TRUE(sort->mid(6, 13).trimmed().isEmpty());
    EXPECT_NE(sort->at(19), u' ');
    EXPECT_TRUE((sort + 1)->startsWith(QString(19, u' ') + u'['));

    const QStringList exportHelp = commandHelp(entryOf("export")).split(u'\n');
    EXPECT_TRUE(exportHelp.at(4).startsWith(QStringLiteral("--out ")));
}

// The overview's options: --market and --days=<n> in a column of 14.
TEST(ConsoleHelp, OptionListOfOverview)
{
    const ToolCatalogEntry &overview = entryOf("overview");
    const QStringList lines = optionsUsage(buildConsoleOptions(overview)).split(u'\n');
    // --json isn't among the lines: the option list holds the command's own options, and
    // commandHelp adds the common ones.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("--market      A market")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("--days=<n>    Days back")));
}

// Flags read --[no-]; descriptions of many lines and allowed values go under the column.
TEST(ConsoleHelp, OptionListLayout)
{
    ConsoleOptions options(3);
    options[0].name = QStringLiteral("all");
    options[0].kind = EConsoleOptionKind::flag;
    // Line breaks at both ends are dropped, while the one inside splits the text over two lines.
    options[0].description = QStringLiteral("\nFirst\nsecond\n\n");
    options[1].name = QStringLiteral("n");
    options[1].valueHint = QStringLiteral("n");
    options[2].name = QStringLiteral("kind");
    options[2].description = QStringLiteral("Which");
    options[2].allowedValues = {QStringLiteral("a"), QStringLiteral("b")};
    // The column is the longest title plus 4: --[no-]all has 10 characters, so the texts start at
    // 14. An option without a description keeps the blanks up to there, and one without a hint
    // shows no =<…>.
    EXPECT_EQ(optionsUsage(options),
              QStringLiteral("--[no-]all    First\n"
                             "              second\n"
                             "--n=<n>       \n"
                             "--kind        Which\n"
                             "              [a, b]"));
    EXPECT_EQ(optionsUsage({}), QString());
}
