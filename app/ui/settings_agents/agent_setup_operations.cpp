/*
 * Reads the state of the console tool and the agents, connects an agent on request, and publishes
 * the results through the page controller's values. startAgentSetup begins the first refresh and
 * repeats it when the application becomes active. The coroutines hold the controller weakly and
 * check it after each wait, because the page can close meanwhile. Failures end up as error
 * notices.
 */
#include "app/ui/settings_agents/agent_setup_operations.h"

#include "app/core/settings/notice_service.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

const char *startedProperty = "quorvelAgentSetupStarted";

// Rethrowing is the way to look inside an exception_ptr. It must not be null, so callers test it
// first.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

// The text is dropped quietly when the page or its notice service is gone.
void showError(const QPointer<SettingsPageController> &controller, const QString &text)
{
    if (controller && controller->notices())
        controller->notices()->showErrorNotice(text);
}

} // namespace

AgentFound agentFoundOf(const AgentStatus &status)
{
    return {status.connected, enumName(status.kind), status.note};
}

// Reverses the enumName call in agentFoundOf; a host name that matches no kind gives an empty
// result.
std::optional<AgentKind> agentKindOf(const AgentFound &found)
{
    return tryEnumFromName<AgentKind>(found.host);
}

// Fields are filled by position, so the order here must follow the declaration of CliToolState.
CliToolState cliToolStateOf(const ConsoleToolState &state)
{
    // The server command follows from the tool path (serverCommandOf); the note stays empty.
    return {state.toolExists, state.toolPath, state.onUserPath,       state.pathCommand,
            QString(),        state.linked,   state.linkFolderOnPath, state.profile};
}

QCoro::Task<void> refreshAgentSetup(QPointer<SettingsPageController> controller, AgentSetupUseCases setup)
{
    std::exception_ptr failure;
    try {
        // The terminal's PATH comes from a run of the user's shell, which may take seconds:
        // it runs off the window's thread.
        auto reading = QtConcurrent::run(setup.consoleToolState);
        const ConsoleToolState tool = co_await reading;
        // The page may have closed with its services while the shell ran: the agents' use
        // case reads the services' registrar, gone with them.
        if (!controller || controller->isDisposed())
            co_return;
        // Published before the agents are listed, so the tool's state still shows if the listing
        // fails.
        controller->cliToolState.set(cliToolStateOf(tool));
        auto listing = setup.listAgents();
        const std::vector<AgentStatus> agents = co_await listing;
        if (controller && !controller->isDisposed()) {
            std::vector<AgentFound> found;
            for (const AgentStatus &status : agents)
                found.push_back(agentFoundOf(status));
            controller->agentsFound.set(found);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showError(controller, failureText(failure));
}

// The busy set blocks a second registration of the same agent while one is running; different
// agents may run side by side.
QCoro::Task<void> connectAgent(QPointer<SettingsPageController> controller, AgentSetupUseCases setup, AgentKind kind)
{
    if (!controller)
        co_return;
    const QString name = enumName(kind);
    std::set<QString> busy = controller->agentsBusy.value();
    if (busy.contains(name))
        co_return;
    busy.insert(name);
    controller->agentsBusy.set(busy);
    std::exception_ptr failure;
    try {
        auto registering = setup.registerMcpServer(kind);
        const AgentStatus status = co_await registering;
        if (controller && !controller->isDisposed()) {
            // Only an entry already in the list is replaced. If no list has arrived yet, an empty
            // one is stored and the agent is not added.
            std::vector<AgentFound> agents = controller->agentsFound.value().value_or(std::vector<AgentFound>());
            for (AgentFound &found : agents) {
                if (found.host == name)
                    found = agentFoundOf(status);
            }
            controller->agentsFound.set(agents);
            // A call can return without a connection; then the entry is updated but no success is
            // announced.
            if (status.connected && controller->notices())
                controller->notices()->showSuccessNotice(
                    texts::currentTranslations().settings().agents().connected({agentTitle(kind)}));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showError(controller, failureText(failure));
    if (controller && !controller->isDisposed()) {
        // Read afresh because other agents may have started or finished during the wait. If A and
        // B are both busy when A ends, B stays marked; the earlier copy could have lost it. This
        // runs after a failure too, so the agent can be tried again.
        std::set<QString> left = controller->agentsBusy.value();
        left.erase(name);
        controller->agentsBusy.set(left);
    }
}

void startAgentSetup(SettingsPageController &controller, AgentSetupUseCases setup)
{
    // The mark lives on the controller itself, so repeated calls for the same page neither refresh
    // again nor add a second connection.
    if (controller.property(startedProperty).toBool())
        return;
    controller.setProperty(startedProperty, true);
    QPointer<SettingsPageController> held(&controller);
    // The task is not awaited: a QCoro task starts at once and carries on after its handle is
    // dropped.
    refreshAgentSetup(held, setup);
    // Without a GUI application the cast gives null, and only the first refresh takes place.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        controller.registry().add(QObject::connect(application, &QGuiApplication::applicationStateChanged, &controller,
                                                   [held, setup](Qt::ApplicationState state) {
                                                       if (state == Qt::ApplicationActive && held &&
                                                           !held->isDisposed())
                                                           refreshAgentSetup(held, setup);
                                                   }));
    }
}

} // namespace quorvel
