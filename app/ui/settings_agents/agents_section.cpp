/*
 * Builds the agents section of the settings page from the values the controller holds.
 * agentsSection picks up the setup operations and any server failure from the container, starts
 * the controller's refresh and hands out a closure over agentsGroups. Each run of that closure
 * reads the agent list, the busy set and the console tool's state anew, so the rows follow what
 * the operations have published. The buttons in the rows lead back into connectAgent or copy a
 * command line.
 */
#include "app/ui/settings_agents/agents_section.h"

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/server/action_server.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/settings_agents/agent_setup_operations.h"
#include "app/ui/settings_agents/connected_mark.h"
#include "app/ui/settings_page/page_note.h"
#include "app/ui/settings_page/settings_entry_row.h"

#include <QPointer>

namespace quorvel {

namespace {

constexpr int spinnerSide = 18;

// A row that is just a note. The text and key are copied into the closure because the widget is
// built later, when the row gets its parent.
SettingsEntry messageEntry(const QString &key, const QString &text)
{
    SettingsEntry entry;
    entry.key = key;
    entry.description = text;
    entry.row = [text, key](QWidget *parent) -> QWidget * {
        auto *note = new PageNote(text, parent);
        note->setObjectName(key);
        return note;
    };
    return entry;
}

// A button that puts a text on the clipboard and says so.
std::function<QWidget *()> copyButton(const QString &label, const QString &text, const QString &copied,
                                      QPointer<SettingsPageController> controller, const QString &name)
{
    // Both closures capture by value, since the button may be built and clicked long after this
    // call. The copy comes first in the condition: the text reaches the clipboard even when the
    // controller is gone, and the notice needs a successful copy, a live controller and its notice
    // service.
    return [=] {
        auto *button = new PillButton(label, [=] {
            if (copyToClipboard(text) && controller && controller->notices())
                controller->notices()->showSuccessNotice(copied);
        });
        button->setObjectName(name);
        return button;
    };
}

// One agent's row. An agent whose kind is not recognised is still listed, under its host name, but
// gets no connect button.
SettingsEntry agentEntry(const SettingsPageContext &context, const AgentSetupUseCases &setup, const AgentFound &found,
                         bool busy)
{
    const auto &agents = context.texts->settings().agents();
    const std::optional<AgentKind> kind = agentKindOf(found);
    const QString title = kind ? agentTitle(*kind) : found.host;
    // A detail from the agent wins over the two standard notes, even for a connected agent.
    const QString description =
        found.detail ? *found.detail : (found.connected ? agents.connectedNote() : agents.notConnectedNote());
    // Serves both as the row's key and as the control's object name, so two agents must not share
    // a host.
    const QString key = QStringLiteral("agents/") + found.host;
    // Guarded, because the button built from this row can be clicked after the controller has been
    // destroyed.
    QPointer<SettingsPageController> controller = context.controller;
    const QString connectLabel = agents.connect();
    const QString connectedLabel = agents.isConnected();
    const bool connected = found.connected;
    SettingsEntry entry = settingsEntryOf(key, title, description, [=]() -> QWidget * {
        QWidget *control = nullptr;
        // The order decides what shows: a running connect hides the mark and the button, so a
        // second click is not offered while it runs. The button is last and needs a known kind,
        // which makes the dereference in its click handler valid.
        if (busy)
            control = new BusySpinner(spinnerSide);
        else if (connected)
            control = new ConnectedMark(connectedLabel);
        else if (kind)
            control =
                new PillButton(connectLabel, [controller, setup, kind] { connectAgent(controller, setup, *kind); });
        // Still null for an idle, unconnected agent of unknown kind; the row then has no control.
        if (control)
            control->setObjectName(key);
        return control;
    });
    return entry;
}

// What the line to copy does, by the steps it holds.
template <typename AgentTexts>
QString consolePathNote(const CliToolState &tool, const AgentTexts &agents)
{
    // The first match wins. With the link folder already on the path the link note is used
    // whatever linked says; the two later notes name the profile.
    if (tool.linkFolderOnPath)
        return agents.consoleLinkNote();
    if (tool.linked)
        return agents.consoleProfileNote({tool.profile});
    return agents.consoleNote({tool.profile});
}

} // namespace

QString serverCommandOf(const QString &toolPath)
{
    // The argument stays outside the quotes. A path with a space, such as /opt/my tools/q, is
    // quoted as one word and mcp follows as the next.
    return shellQuoted(toolPath) + QStringLiteral(" mcp");
}

// Returns one group or two: the agents found, then the manual setup once the console tool's state
// is known. Without a controller the first group says it is still looking and the second is left
// out.
std::vector<SettingsGroup> agentsGroups(const SettingsPageContext &context, const AgentSetupUseCases &setup,
                                        const std::optional<QString> &serverFailure)
{
    const auto &agents = context.texts->settings().agents();
    SettingsPageController *controller = context.controller;
    std::vector<SettingsGroup> groups;

    SettingsGroup found;
    found.heading = agents.found();
    found.foot = agents.footWindows();
    // The failure comes above the agents and has no control, so its builder returns null.
    if (serverFailure) {
        SettingsEntry channel = settingsEntryOf(QStringLiteral("agents.channel"), agents.channelClosed(),
                                                *serverFailure, [] { return static_cast<QWidget *>(nullptr); });
        found.entries.push_back(std::move(channel));
    }
    // Three states follow: no value means the agents have not been read yet, an empty list means
    // none were found, and a filled list gives one row per agent.
    const std::optional<std::vector<AgentFound>> list =
        controller ? controller->agentsFound.value() : std::optional<std::vector<AgentFound>>();
    if (!list) {
        found.entries.push_back(messageEntry(QStringLiteral("agents.looking"), agents.looking()));
    } else if (list->empty()) {
        found.entries.push_back(messageEntry(QStringLiteral("agents.none"), agents.noneFound()));
    } else {
        // The controller is not null here, because a list can only have come from it.
        const std::set<QString> busy = controller->agentsBusy.value();
        for (const AgentFound &agent : *list)
            found.entries.push_back(agentEntry(context, setup, agent, busy.contains(agent.host)));
    }
    groups.push_back(std::move(found));

    const std::optional<CliToolState> tool = controller ? controller->cliToolState.value() : std::nullopt;
    if (!tool)
        return groups;
    SettingsGroup manual;
    manual.heading = agents.manualTitle();
    const auto none = [] { return static_cast<QWidget *>(nullptr); };
    // Without the tool there is no command to copy, so the group ends after the row that says so.
    if (!tool->installed) {
        manual.entries.push_back(
            settingsEntryOf(QStringLiteral("agents.console"), agents.console(), agents.notBuilt(), none));
        groups.push_back(std::move(manual));
        return groups;
    }
    // The same string is shown in the note and put on the clipboard, so what the user reads is
    // what gets pasted.
    const QString serverCommand = serverCommandOf(tool->toolPath);
    manual.entries.push_back(settingsEntryOf(QStringLiteral("agents.other"), agents.other(),
                                             agents.otherNote({serverCommand}),
                                             copyButton(agents.copyServer(), serverCommand, agents.serverCopied(),
                                                        controller, QStringLiteral("copyServerCommand"))));
    // A tool already on the path gets a mark; otherwise the row offers the line that puts it
    // there.
    if (tool->onPath) {
        const QString label = agents.isConnected();
        manual.entries.push_back(settingsEntryOf(QStringLiteral("agents.console"), agents.console(),
                                                 agents.consoleReady(), [label]() -> QWidget * {
                                                     auto *mark = new ConnectedMark(label);
                                                     mark->setObjectName(QStringLiteral("consoleReady"));
                                                     return mark;
                                                 }));
    } else {
        manual.entries.push_back(
            settingsEntryOf(QStringLiteral("agents.console"), agents.console(), consolePathNote(*tool, agents),
                            copyButton(agents.copyCommand(), tool->pathLine, agents.commandCopied(), controller,
                                       QStringLiteral("copyPathCommand"))));
    }
    groups.push_back(std::move(manual));
    return groups;
}

SettingsSection agentsSection(const SettingsPageContext &context)
{
    SettingsSection section;
    section.id = ESettingsSection::agents;
    section.title = context.texts->settings().sections().agents();
    section.intro = context.texts->settings().intros().agents();
    section.icon = settingsSectionIconName(ESettingsSection::agents);
    // Starts with empty callables. They stay empty when the container is absent, disposed or has
    // no agent setup, and the listAgents test below then skips the refresh.
    AgentSetupUseCases setup;
    std::optional<QString> serverFailure;
    if (ServiceContainer *services = context.services; services && !services->isDisposed()) {
        if (services->kindOf<AgentSetupUseCases>())
            setup = *services->make<AgentSetupUseCases>();
        // kindOf is asked first so that a container without an action server still yields a
        // section. The cast leaves the failure unset when the handle is some other implementation.
        if (services->kindOf<ActionServerHandle>()) {
            if (auto *server = dynamic_cast<ActionServer *>(&services->resolve<ActionServerHandle>()))
                serverFailure = server->actionServerFailure();
        }
    }
    if (context.controller && setup.listAgents)
        startAgentSetup(*context.controller, setup);
    // The context arrives by reference and the closure outlives this call, so it keeps a copy. The
    // server failure is captured too: it is the value at the time the section was built, unlike
    // the controller's values, which are read on each run.
    const SettingsPageContext held = context;
    section.groups = [held, setup, serverFailure] { return agentsGroups(held, setup, serverFailure); };
    return section;
}

} // namespace quorvel
