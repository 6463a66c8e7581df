#pragma once
// The app's side of a console session: one command line of the `quorvel` tool run as an
// action of the catalogue, its answer written to the tool's streams, an exit code.
#include "app/ai/actions/tool_catalog.h"
#include "app/ai/console/console_texts.h"
#include "app/ai/server/mcp_session.h"
#include "app/ai/server/terminal_bridge.h"

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// One console session's state.
struct ConsoleContext
{
    ActionCaller actions;
    ChannelWriter *writer = nullptr;
    ConsoleInput *input = nullptr;
    // The tool's error stream is a terminal.
    bool showProgress = false;
    // Its input and error stream are terminals.
    bool canAsk = false;
    // A progress line stands unfinished on the error stream.
    bool progressShown = false;
    ConsoleTexts texts;
};

// The text and a line feed (a line feed alone for an empty text).
void writeConsoleLine(ConsoleContext &context, bool toErrors, const QString &text);

// True when the user agreed; a ConsoleUsageError when no question can be asked.
QCoro::Task<bool> confirmDestructive(ConsoleContext &context, const ToolCatalogEntry &entry,
                                     const nlohmann::json &arguments);

// Runs the action and, for the commands that queue tasks, waits until they end; an
// interrupt stops the waiting and then the unfinished tasks. Failures pass through.
QCoro::Task<nlohmann::ordered_json> runAndWait(ConsoleContext &context, const ToolCatalogEntry &entry,
                                               nlohmann::json arguments);

// The general usage or a command's help on standard output; 2 for a word that names no command.
int runHelpCommand(ConsoleContext &context, const std::optional<QString> &word);

// Runs one command line; gives the exit code 0, 1 or 2.
QCoro::Task<int> runConsoleCommand(ConsoleContext &context, QStringList words);

// The runner of the action server's console sessions.
class CatalogueConsoleCommands : public ConsoleCommandRunner
{
public:
    using CallerFor = std::function<ActionCaller(std::shared_ptr<ActionSession>)>;
    explicit CatalogueConsoleCommands(CallerFor callerFor = sessionActionCaller);

    QCoro::Task<void> run(ConsoleSession console) override;

private:
    CallerFor m_callerFor;
};

} // namespace quorvel
