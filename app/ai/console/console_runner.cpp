/*
 * Carries one console session from its words to its exit code. CatalogueConsoleCommands::run()
 * fills a ConsoleContext and awaits runConsoleCommand(), which finds the entry, parses the
 * arguments, asks before destroying actions and hands over to runAndWait(). The context is shared
 * by reference across those coroutines and must outlive them; its progressShown flag records
 * whether a progress line has to be erased before other output. Usage and operation errors become
 * exit codes in runConsoleCommand(), while other failures reach run(), which reports them,
 * finishes the session and throws them on.
 */
#include "app/ai/console/console_runner.h"

#include "app/ai/console/console_arguments.h"
#include "app/ai/console/console_help.h"
#include "app/ai/console/console_render.h"
#include "app/core/util/operation_error.h"
#include "app/sources/calls/stop_signal.h"

#include <QObject>
#include <QPointer>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype longestProgress = 110;
// Back to the start of the line, then the terminal sequence that erases it, so each progress text
// replaces the last.
const QString eraseLine = QStringLiteral("\r\033[2K");

// A string comes without its JSON quotes, so that a task id can be passed on as it is.
QString jsonText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void write(ConsoleContext &context, bool toErrors, const QString &text)
{
    if (context.writer)
        sendTerminalOutput(*context.writer, toErrors, text);
}

// With a total, the count follows the message: "Loading", 3 and 10 give "Loading (3/10)". A
// missing count is shown as 0, and without a total no count is shown.
void showProgressLine(ConsoleContext &context, std::optional<int> done, std::optional<QString> message,
                      std::optional<int> total)
{
    if (!context.showProgress)
        return;
    QString text = message.value_or(QString());
    if (total)
        text += QStringLiteral(" (%1/%2)").arg(done.value_or(0)).arg(*total);
    // At most 110 characters, ellipsis included, because the erase sequence clears a single
    // terminal row.
    if (text.size() > longestProgress)
        text = text.left(longestProgress - 1) + u'\u2026';
    write(context, true, eraseLine + text);
    context.progressShown = true;
}

void clearProgressLine(ConsoleContext &context)
{
    if (!context.progressShown)
        return;
    write(context, true, eraseLine);
    context.progressShown = false;
}

// Picks the tasks whose state is "queued" or "running". An answer of another shape gives an empty
// list, which ends the waiting in runAndWait().
QStringList activeTaskIds(const Json &answer)
{
    QStringList ids;
    if (!answer.is_object())
        return ids;
    const auto tasks = answer.find("tasks");
    if (tasks == answer.end() || !tasks->is_array())
        return ids;
    for (const Json &task : *tasks) {
        if (!task.is_object())
            continue;
        const auto state = task.find("state");
        if (state == task.end() || !(*state == "queued" || *state == "running"))
            continue;
        const auto id = task.find("id");
        ids += id == task.end() ? QStringLiteral("null") : jsonText(*id);
    }
    return ids;
}

// Rethrowing is the way to get at the exception behind the pointer; one that is no std::exception
// has no message to show.
QString errorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

} // namespace

void writeConsoleLine(ConsoleContext &context, bool toErrors, const QString &text)
{
    write(context, toErrors, text + u'\n');
}

QCoro::Task<bool> confirmDestructive(ConsoleContext &context, const ToolCatalogEntry &entry,
                                     const nlohmann::json &arguments)
{
    // Thrown before anything is asked or run, so a script without a terminal gets the usage exit
    // code instead of a wait for an answer.
    if (!context.canAsk || !context.input)
        throw ConsoleUsageError(context.texts.needsYes, &entry);
    QStringList values;
    // Only positional arguments are named in the question, in the entry's order, and absent or
    // null ones are skipped. A title "Delete list" with the value "shoes" begins the question with
    // "Delete list — shoes.".
    for (const QString &name : entry.positionalArguments) {
        const auto value = arguments.find(name.toStdString());
        if (value == arguments.end() || value->is_null())
            continue;
        values += value->is_string()
            ? QString::fromStdString(value->get<std::string>())
            : QString::fromStdString(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    QString question = entry.title;
    if (!values.isEmpty())
        question += QStringLiteral(" \u2014 ") + values.join(QStringLiteral(" \u00b7 "));
    question += QStringLiteral(". ") + context.texts.question + u' ';
    write(context, true, question);
    QPointer<ConsoleInput> input = context.input;
    auto asking = input->askLine();
    const std::optional<QString> answer = co_await asking;
    // No answer at all is treated like an empty line, and both decline. Only "y", "yes" and the
    // Cyrillic "д" and "да" agree, in either case and with spaces around them.
    const QString said = answer.value_or(QString()).trimmed().toLower();
    co_return said == QStringLiteral("y") || said == QStringLiteral("yes") || said == QStringLiteral("\u0434") ||
        said == QStringLiteral("\u0434\u0430");
}

// The stop signal is shared by the action and the waits that follow, so one interrupt reaches
// whichever is under way. After it the loop ends and the tasks still unfinished in the last answer
// are stopped one by one.
QCoro::Task<Json> runAndWait(ConsoleContext &context, const ToolCatalogEntry &entry, nlohmann::json arguments)
{
    const StopSignalPtr stop = StopSignal::create();
    QMetaObject::Connection listening;
    if (context.input) {
        // The handler holds the signal by shared pointer but the context by reference, so it must
        // be disconnected before this coroutine ends. Further interrupts do nothing once the
        // signal has fired.
        listening = QObject::connect(context.input, &ConsoleInput::interrupted, context.input, [&context, stop] {
            if (stop->isFired())
                return;
            stop->fire();
            if (context.showProgress)
                write(context, true, u'\n' + context.texts.stopping + u'\n');
        });
    }
    const RunProgress progress = [&context](std::optional<int> done, std::optional<QString> text,
                                            std::optional<int> total) {
        showProgressLine(context, done, std::move(text), total);
    };
    // A failure is kept here first, so that the disconnect below runs on success and failure
    // alike.
    std::exception_ptr failure;
    Json answer;
    try {
        auto first = context.actions.run(entry.name, std::move(arguments), progress, stop);
        answer = co_await first;
        if (entry.startsTask) {
            // Each answer of tasks_wait replaces the last, and its active ids make up the next
            // wait: if "a" and "b" were running and only "b" still is, the next call names "b"
            // alone.
            while (!stop->isFired()) {
                const QStringList ids = activeTaskIds(answer);
                if (ids.isEmpty())
                    break;
                nlohmann::json waitArguments = {{"ids", nlohmann::json::array()}};
                for (const QString &id : ids)
                    waitArguments["ids"].push_back(id.toStdString());
                auto waiting =
                    context.actions.run(QStringLiteral("tasks_wait"), std::move(waitArguments), progress, stop);
                answer = co_await waiting;
            }
        }
        clearProgressLine(context);
        if (entry.startsTask && stop->isFired()) {
            Json stopped = Json::array();
            bool collected = false;
            for (const QString &id : activeTaskIds(answer)) {
                // These calls get no stop signal, because the shared one has already fired.
                auto stopping =
                    context.actions.run(QStringLiteral("task_stop"), {{"id", id.toStdString()}}, {}, nullptr);
                const Json reply = co_await stopping;
                collected = true;
                if (reply.is_object()) {
                    const auto task = reply.find("task");
                    if (task != reply.end() && task->is_object())
                        stopped.push_back(*task);
                }
            }
            // The answer becomes the stopped tasks as their replies describe them, leaving out
            // replies without a task object. When nothing was left to stop, the last answer
            // stands.
            if (collected)
                answer = Json{{"tasks", std::move(stopped)}};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(listening);
    if (failure) {
        clearProgressLine(context);
        std::rethrow_exception(failure);
    }
    co_return answer;
}

// An unknown word still prints the general usage, but with code 2; no word at all gives 0.
int runHelpCommand(ConsoleContext &context, const std::optional<QString> &word)
{
    const ToolCatalogEntry *entry = word ? findConsoleCommand(*word) : nullptr;
    if (entry) {
        writeConsoleLine(context, false, commandHelp(*entry));
        return 0;
    }
    writeConsoleLine(context, false, generalUsage() + QStringLiteral("\n\n") + context.texts.helpHint);
    return word ? 2 : 0;
}

QCoro::Task<int> runConsoleCommand(ConsoleContext &context, QStringList words)
{
    // Both switches are taken out before the command is looked up, so they may stand before it as
    // well as after. With "--json" alone no words remain, and the general usage follows.
    const bool json = words.contains(QStringLiteral("--json"));
    const bool yes = words.contains(QStringLiteral("--yes"));
    words.removeAll(QStringLiteral("--json"));
    words.removeAll(QStringLiteral("--yes"));
    // Checked before the catalogue, so these words never reach findConsoleCommand().
    if (words.isEmpty() || words.first() == QStringLiteral("help") || words.first() == QStringLiteral("--help") ||
        words.first() == QStringLiteral("-h"))
        co_return runHelpCommand(context, words.size() > 1 ? std::optional<QString>(words.at(1)) : std::nullopt);

    try {
        const ToolCatalogEntry *entry = findConsoleCommand(words.first());
        if (!entry)
            throw ConsoleUsageError(context.texts.unknownCommand + QStringLiteral(": ") + words.first(), nullptr);
        nlohmann::json arguments = parseConsoleArguments(*entry, words.mid(1));
        if (entry->effect == EActionEffect::destroys && !yes) {
            auto asking = confirmDestructive(context, *entry, arguments);
            const bool agreed = co_await asking;
            // Declining ends with code 1 before the action has been started.
            if (!agreed) {
                writeConsoleLine(context, true, context.texts.declined);
                co_return 1;
            }
        }
        auto running = runAndWait(context, *entry, std::move(arguments));
        const Json answer = co_await running;
        writeConsoleLine(context, false, json ? answerJsonText(answer) : renderAnswer(answer));
        co_return 0;
    } catch (const ConsoleUsageError &error) {
        writeConsoleLine(context, true, context.texts.errorLabel + QStringLiteral(": ") + error.message());
        writeConsoleLine(context, true, QString());
        // An error that carries its command shows that command's help; an unknown word has no
        // entry and gets the general usage.
        writeConsoleLine(context, true, error.command() ? commandHelp(*error.command()) : generalUsage());
        co_return 2;
    } catch (const OperationError &error) {
        // The error object goes to standard output, where a script reads the answer too. Usage
        // errors stay text on the error stream even with --json.
        if (json) {
            writeConsoleLine(context, false, answerJsonText(Json{{"error", operationErrorToJson(error)}}));
            co_return 1;
        }
        writeConsoleLine(context, true, context.texts.errorLabel + QStringLiteral(": ") + error.message());
        if (!error.choices().empty())
            writeConsoleLine(context, true, renderAnswer(Json(error.choices())));
        if (error.hint())
            writeConsoleLine(context, true, *error.hint());
        co_return 1;
    }
}

CatalogueConsoleCommands::CatalogueConsoleCommands(CallerFor callerFor) : m_callerFor(std::move(callerFor)) {}

QCoro::Task<void> CatalogueConsoleCommands::run(ConsoleSession console)
{
    ConsoleContext context;
    context.actions = m_callerFor(console.session);
    context.writer = console.writer;
    context.input = console.input;
    // Progress needs just the error stream to be a terminal. A question needs the input as well,
    // since it is written to the one and answered on the other.
    context.showProgress = console.message.terminal.errors;
    context.canAsk = console.message.terminal.input && console.message.terminal.errors;
    context.texts = consoleTexts();
    std::exception_ptr failure;
    // Stays 1 when the command throws, because the assignment below is then never reached.
    int code = 1;
    try {
        auto running = runConsoleCommand(context, console.message.argv);
        code = co_await running;
    } catch (...) {
        failure = std::current_exception();
        writeConsoleLine(context, true, context.texts.errorLabel + QStringLiteral(": ") + errorText(failure));
    }
    // Comes before the rethrow, so the session is finished with its code even when the failure
    // travels on to the caller.
    finishConsoleSession(console, code);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
