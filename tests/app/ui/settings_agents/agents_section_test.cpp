// The agents section built from the controller's values and shown in a themed window:
// its entries, its controls pressed with QTest, the notices and the clipboard.
#include "app/core/settings/notice_service.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/settings_agents/agent_setup_operations.h"
#include "app/ui/settings_agents/agents_section.h"
#include "app/ui/settings_agents/connected_mark.h"
#include "app/ui/settings_page/settings_entry_row.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Ends up in the text copied by "agents.other": the clipboard test expects this path followed by "
// mcp".
const QString toolPath = QStringLiteral("/opt/Quorvel/bin/quorvel");

// Agent setup whose registrations end when the test says so.
struct HeldSetup
{
    // Copied out each time listAgents runs, so a test fills it before refreshAgentSetup. Left
    // empty, it leads to the "agents.none" entry.
    std::vector<AgentStatus> agents;
    // Starts as a tool that exists but is not on the PATH, with "ln -s it" as the line to copy.
    // Tests flip toolExists and onUserPath to move the console entry on.
    ConsoleToolState tool{true, QStringLiteral("ln -s it"), false, toolPath, QString()};
    // Holds one unfinished registration per kind. The map shares each promise with the coroutine
    // waiting on it, so finish() can drop the entry before the promise ends.
    std::map<AgentKind, std::shared_ptr<QPromise<AgentStatus>>> pending;

    // The lambdas capture this and read the members when called, so changes made to agents or tool
    // after this call still count. The struct must outlive the returned use cases.
    AgentSetupUseCases useCases()
    {
        AgentSetupUseCases setup;
        setup.listAgents = [this]() -> QCoro::Task<std::vector<AgentStatus>> { co_return agents; };
        // Runs on another thread than the window's and returns a copy. Tests therefore change tool
        // only once the value of the last refresh has arrived.
        setup.consoleToolState = [this] { return tool; };
        // The member is touched only before the co_await. After it the coroutine needs just the
        // promise in its own frame, so it can resume even when the AgentSetupUseCases it was
        // called through is gone.
        setup.registerMcpServer = [this](AgentKind kind) -> QCoro::Task<AgentStatus> {
            auto promise = std::make_shared<QPromise<AgentStatus>>();
            promise->start();
            // Entered before the coroutine suspends, so that finish() finds the promise as soon as
            // the registration has begun.
            pending[kind] = promise;
            co_return co_await promise->future();
        };
        return setup;
    }
    // Needs a registration pending for this kind: at() throws otherwise. The waiting coroutine
    // goes on through the event loop, which is why tests spin until the controller's value has
    // changed.
    void finish(AgentKind kind, AgentStatus status)
    {
        const auto promise = pending.at(kind);
        // The local shared pointer keeps the promise alive past the erase, and the map is free for
        // a new registration of the same kind.
        pending.erase(kind);
        // The result has to go in before finish(), since a finished future takes no more results.
        promise->addResult(status);
        promise->finish();
    }
};

// The parameter chooses the theme, true for dark. Nothing here redraws by itself: a test changes
// the controller's values, waits for them, calls rebuild() and then looks its controls up again.
class AgentsSectionTest : public testing::TestWithParam<bool>
{
protected:
    // The controller is handed the address of notices, so notices must stay declared before it:
    // members are built in declaration order and destroyed in reverse.
    AgentsSectionTest() : window(GetParam(), false), controller({&notices, nullptr})
    {
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { shown.push_back(notice); });
    }

    // Builds the groups anew into the window, as the page does on each change.
    void rebuild(const std::optional<QString> &failure = std::nullopt)
    {
        // Takes the rows of the last build with it, as the layout made them children of host.
        // Control pointers fetched before a rebuild() are dead afterwards. On the first call host
        // is null and the delete does nothing.
        delete host;
        host = new QWidget(window.widget());
        auto *column = new QVBoxLayout(host);
        SettingsPageContext context;
        context.texts = &texts::currentTranslations();
        context.controller = &controller;
        // The stored row pointers went with the old host, so they are dropped before new ones are
        // added.
        entries.clear();
        for (const SettingsGroup &group : agentsGroups(context, held.useCases(), failure)) {
            for (const SettingsEntry &entry : group.entries) {
                QWidget *row = entry.row(host);
                column->addWidget(row);
                entries.push_back({entry.key, row});
            }
        }
        host->setGeometry(0, 0, 900, 700);
        // A child added to a window already on screen stays hidden until it is shown itself.
        host->show();
        // Lets the layout settle, so that a click at a control's centre or a pixel read meets the
        // final geometry.
        QCoreApplication::processEvents();
    }
    // Keeps the order in which the rows stand, so comparing the list checks the order of the
    // entries as well as their presence.
    QStringList keys() const
    {
        QStringList list;
        for (const auto &[key, row] : entries)
            list += key;
        return list;
    }
    QWidget *rowOf(const QString &key) const
    {
        for (const auto &[entryKey, row] : entries)
            if (entryKey == key)
                return row;
        return nullptr;
    }
    // Null when the key has no row and also when the row holds another kind of control. Tests use
    // this to tell states apart: "agents/claudeCode" answers to PillButton, then to BusySpinner
    // while busy, then to PillButton again.
    template <typename T>
    T *controlOf(const QString &key) const
    {
        auto *row = qobject_cast<SettingsEntryRow *>(rowOf(key));
        return row ? qobject_cast<T *>(row->control()) : nullptr;
    }
    // Reads a freshly built set of groups, not the widgets, so it follows the controller's present
    // values even without a rebuild(). An unknown key gives an empty string.
    QString descriptionOf(const QString &key) const
    {
        for (const SettingsGroup &group : currentGroups())
            for (const SettingsEntry &entry : group.entries)
                if (entry.key == key)
                    return entry.description;
        return {};
    }
    // The casts let const helpers build groups, which take non-const pointers. No failure is
    // passed, so the "agents.channel" entry is not found through here.
    std::vector<SettingsGroup> currentGroups() const
    {
        SettingsPageContext context;
        context.texts = &texts::currentTranslations();
        context.controller = const_cast<SettingsPageController *>(&controller);
        return agentsGroups(context, const_cast<HeldSetup &>(held).useCases(), std::nullopt);
    }
    // A null control fails the test, but the assertion returns only from this helper; the test
    // body runs on.
    void press(QWidget *control)
    {
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    ThemedWindow window;
    NoticeService notices;
    SettingsPageController controller;
    HeldSetup held;
    QWidget *host = nullptr;
    // Keys with their rows in display order. The rows belong to host, not to this list.
    std::vector<std::pair<QString, QWidget *>> entries;
    std::vector<Notice> shown;
};

} // namespace

// Looking, then none found; a failed channel stands first.
TEST_P(AgentsSectionTest, LookingNoneFoundAndTheChannelFailure)
{
    // No refresh has run yet, so agentsFound is empty and the section says it is looking. That
    // differs from a value holding an empty list, which gives "agents.none" below.
    ASSERT_TRUE(window.show(QSize(900, 700)));
    rebuild(QStringLiteral("Address already in use"));
    EXPECT_EQ(keys(), QStringList({"agents.channel", "agents.looking"}));
    refreshAgentSetup(&controller, held.useCases());
    ASSERT_TRUE(spinUntil([this] { return controller.agentsFound.value().has_value(); }));
    // The failure is an argument of the build and not kept by the controller, so leaving it out is
    // enough to remove the channel entry.
    rebuild();
    EXPECT_EQ(keys(), QStringList({"agents.none", "agents.other", "agents.console"}));
    EXPECT_EQ(descriptionOf(QStringLiteral("agents.none")),
              texts::currentTranslations().settings().agents().noneFound());
}

// Two agents connecting at once: two rings, each entry changing when its own ends; the
// connected mark in the high-score colour; a note in place of the standard one.
TEST_P(AgentsSectionTest, TwoAgentsConnectAtOnce)
{
    ASSERT_TRUE(window.show(QSize(900, 700)));
    // The third agent carries a note, which must take the place of its usual description.
    held.agents = {{AgentKind::claudeCode, false, std::nullopt},
                   {AgentKind::cursor, false, std::nullopt},
                   {AgentKind::gemini, false, QStringLiteral("Its settings do not read: /x")}};
    refreshAgentSetup(&controller, held.useCases());
    ASSERT_TRUE(spinUntil([this] { return controller.agentsFound.value().has_value(); }));
    rebuild();
    EXPECT_EQ(descriptionOf(QStringLiteral("agents/gemini")), QStringLiteral("Its settings do not read: /x"));
    press(controlOf<PillButton>(QStringLiteral("agents/claudeCode")));
    rebuild();
    // The button is looked up after the rebuild(), since the one from the first build no longer
    // exists.
    press(controlOf<PillButton>(QStringLiteral("agents/cursor")));
    rebuild();
    // The busy set holds bare names such as "cursor", while the entry keys carry the prefix, as in
    // "agents/cursor".
    EXPECT_EQ(controller.agentsBusy.value(), (std::set<QString>{"claudeCode", "cursor"}));
    EXPECT_NE(controlOf<BusySpinner>(QStringLiteral("agents/claudeCode")), nullptr);
    EXPECT_NE(controlOf<BusySpinner>(QStringLiteral("agents/cursor")), nullptr);
    EXPECT_EQ(controlOf<BusySpinner>(QStringLiteral("agents/claudeCode"))->size(), QSize(18, 18));

    // Ends the second one pressed first, to show that the entries do not wait for each other.
    held.finish(AgentKind::cursor, {AgentKind::cursor, true, std::nullopt});
    ASSERT_TRUE(spinUntil([this] { return !controller.agentsBusy.value().contains(QStringLiteral("cursor")); }));
    rebuild();
    EXPECT_NE(controlOf<BusySpinner>(QStringLiteral("agents/claudeCode")), nullptr);
    auto *mark = controlOf<ConnectedMark>(QStringLiteral("agents/cursor"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->label(), texts::currentTranslations().settings().agents().isConnected());
    // The check's ring, drawn in the high-score colour, crosses the icon's middle row at its left edge.
    bool ringFound = false;
    // Samples the centre of each pixel in the left half of the icon: with an iconSide of 16, x
    // runs from 0.5 to 7.5. One match is enough, so the test does not depend on the exact column
    // of the ring.
    for (int x = 0; x < ConnectedMark::iconSide / 2; ++x)
        ringFound = ringFound ||
            nearColour(window.pixelOf(mark, QPointF(x + 0.5, mark->height() / 2.0)), paletteScoreHigh(mark).rgba(), 40);
    EXPECT_TRUE(ringFound);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, NoticeKind::success);
    EXPECT_EQ(shown[0].text, QStringLiteral("Cursor runs the MCP server of Quorvel now. Start a new session in it."));

    // A failed registration comes back as an ordinary status, not connected and with a note. The
    // button returns and the note becomes the description.
    held.finish(AgentKind::claudeCode, {AgentKind::claudeCode, false, QStringLiteral("Exception: exit 2")});
    ASSERT_TRUE(spinUntil([this] { return controller.agentsBusy.value().empty(); }));
    rebuild();
    EXPECT_NE(controlOf<PillButton>(QStringLiteral("agents/claudeCode")), nullptr);
    EXPECT_EQ(descriptionOf(QStringLiteral("agents/claudeCode")), QStringLiteral("Exception: exit 2"));
    EXPECT_EQ(shown.size(), 1u); // not connected: no notice
    saveShot(window.grab(), GetParam() ? QStringLiteral("agents_dark") : QStringLiteral("agents_light"));
}

// A registration that ends after the page closed publishes nothing.
TEST_P(AgentsSectionTest, AFinishAfterTheCloseIsNotPublished)
{
    held.agents = {{AgentKind::cursor, false, std::nullopt}};
    refreshAgentSetup(&controller, held.useCases());
    ASSERT_TRUE(spinUntil([this] { return controller.agentsFound.value().has_value(); }));
    connectAgent(&controller, held.useCases(), AgentKind::cursor);
    connectAgent(&controller, held.useCases(), AgentKind::cursor); // busy: nothing more
    EXPECT_EQ(held.pending.size(), 1u);
    // Has to come before finish(), so that the registration ends on a controller already disposed.
    controller.dispose();
    held.finish(AgentKind::cursor, {AgentKind::cursor, true, std::nullopt});
    QCoreApplication::processEvents();
    // The values stay as they were at the close: "cursor" still counts as busy and is still not
    // connected, although its registration succeeded.
    EXPECT_EQ(controller.agentsBusy.value(), std::set<QString>{QStringLiteral("cursor")});
    EXPECT_FALSE(controller.agentsFound.value()->front().connected);
    EXPECT_TRUE(shown.empty());
}

// The copy buttons put the server command and the PATH line on the clipboard; with the
// tool on the PATH the console entry is a mark; without the tool only its note.
TEST_P(AgentsSectionTest, CopyButtonsAndTheConsoleEntry)
{
    ASSERT_TRUE(window.show(QSize(900, 700)));
    refreshAgentSetup(&controller, held.useCases());
    ASSERT_TRUE(spinUntil([this] { return controller.cliToolState.value().has_value(); }));
    rebuild();
    press(controlOf<PillButton>(QStringLiteral("agents.other")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/opt/Quorvel/bin/quorvel mcp"));
    press(controlOf<PillButton>(QStringLiteral("agents.console")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ln -s it"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, texts::currentTranslations().settings().agents().serverCopied());
    EXPECT_EQ(shown[1].text, texts::currentTranslations().settings().agents().commandCopied());

    held.tool.onUserPath = true;
    refreshAgentSetup(&controller, held.useCases());
    // The optional is already filled by the first refresh, so waiting for has_value() would end at
    // once on the old state. The wait looks for the changed field instead.
    ASSERT_TRUE(spinUntil([this] { return controller.cliToolState.value()->onPath; }));
    rebuild();
    EXPECT_NE(controlOf<ConnectedMark>(QStringLiteral("agents.console")), nullptr);
    EXPECT_EQ(descriptionOf(QStringLiteral("agents.console")),
              texts::currentTranslations().settings().agents().consoleReady());

    held.tool.toolExists = false;
    refreshAgentSetup(&controller, held.useCases());
    ASSERT_TRUE(spinUntil([this] { return !controller.cliToolState.value()->installed; }));
    rebuild();
    // The dot in the filter keeps the section's fixed entries and leaves out agents, whose keys
    // have a slash. "agents.other" is gone too, as there is no tool whose command could be copied.
    EXPECT_EQ(keys().filter(QStringLiteral("agents.")), QStringList({"agents.none", "agents.console"}));
    EXPECT_EQ(descriptionOf(QStringLiteral("agents.console")),
              texts::currentTranslations().settings().agents().notBuilt());
}

// The console tool's state asks the user's shell for its PATH, which can take seconds: the
// window's thread never waits for it, and the entry shows it once it is read.
TEST_P(AgentsSectionTest, TheConsoleToolIsLookedAtOffTheWindowsThread)
{
    ASSERT_TRUE(window.show(QSize(900, 700)));
    AgentSetupUseCases setup = held.useCases();
    // Atomic because it is written on the reading thread and loaded on this one.
    std::atomic<QThread *> readOn = nullptr;
    setup.consoleToolState = [this, &readOn] {
        readOn = QThread::currentThread();
        return held.tool;
    };
    refreshAgentSetup(&controller, setup);
    ASSERT_TRUE(spinUntil([this] { return controller.cliToolState.value().has_value(); }));
    // Checked first, as a null pointer would also differ from the current thread and let the next
    // line pass without any read.
    EXPECT_NE(readOn.load(), nullptr);
    EXPECT_NE(readOn.load(), QThread::currentThread());
    EXPECT_EQ(*controller.cliToolState.value(), cliToolStateOf(held.tool));
}

// The page may close, its services with it, while the shell is asked for the PATH: the
// agents are then not listed, as their use case reads the services' registrar.
TEST_P(AgentsSectionTest, APageClosedWhileThePathIsReadListsNoAgents)
{
    AgentSetupUseCases setup = held.useCases();
    // Shared and captured by value, so the blocked thread still has a valid flag and semaphore if
    // an assertion ends the test body early.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    auto go = std::make_shared<QSemaphore>();
    setup.consoleToolState = [this, reached, go] {
        *reached = true;
        // The semaphore starts with no permits, so the read hangs here until the test releases
        // one.
        go->acquire();
        return held.tool;
    };
    bool listed = false;
    setup.listAgents = [&listed]() -> QCoro::Task<std::vector<AgentStatus>> {
        listed = true;
        co_return std::vector<AgentStatus>{};
    };
    // The task is kept so that the test can wait for the whole refresh to end.
    QCoro::Task<void> refreshing = refreshAgentSetup(&controller, setup);
    // Makes sure the read is under way before the controller is disposed; otherwise the close
    // could come before the read had begun.
    ASSERT_TRUE(spinUntil([&] { return reached->load(); }));
    controller.dispose();
    go->release();
    // Only after the refresh has ended does an unset flag mean that the agents were not listed,
    // and not merely not yet.
    ASSERT_TRUE(spinUntil([&] { return refreshing.isReady(); }));
    EXPECT_FALSE(listed);
    EXPECT_FALSE(controller.cliToolState.value().has_value());
    EXPECT_TRUE(shown.empty());
}

// The console entry over the states a home can be in: ready only when the PATH leads to
// the tool; otherwise the note says what the copied line does and the line does just that.
TEST_P(AgentsSectionTest, TheConsoleEntrySaysWhatItsLineDoes)
{
    QTemporaryDir root;
    const QString tool = root.filePath(QStringLiteral("bin/quorvel"));
    // Opening a file for writing does not create its folder.
    QDir().mkpath(root.filePath(QStringLiteral("bin")));
    {
        QFile made(tool);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const QString home = root.filePath(QStringLiteral("home"));
    const QString links = QDir(home).filePath(QStringLiteral(".local/bin"));
    QDir().mkpath(links);
    // The four combinations of link and PATH. A null description stands for the ready mark, and
    // TOOL is replaced by the temporary tool's path at run time, since that differs from run to
    // run.
    const struct
    {
        const char *name;
        bool linkMade;
        bool linksOnPath;
        const char *description; // none: the ready mark
        const char *command;
    } cases[] = {
        {"link made and on the PATH", true, true, nullptr, ""},
        {"link made and not on the PATH", true, false,
         "quorvel is linked into ~/.local/bin, but that folder is on no PATH. Paste the command into the terminal: it "
         "adds the folder to your PATH in ~/.bashrc. Then open the terminal anew",
         "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.bashrc"},
        {"no link, the folder on the PATH", false, true,
         "Paste the command into the terminal: it links quorvel into ~/.local/bin, a folder of your PATH. Then type "
         "quorvel help",
         "mkdir -p ~/.local/bin && ln -sf TOOL ~/.local/bin/quorvel"},
        {"no link and no folder", false, false,
         "Paste the command into the terminal: it links quorvel into ~/.local/bin and adds that folder to your PATH "
         "in ~/.bashrc. Then open the terminal anew",
         "mkdir -p ~/.local/bin && ln -sf TOOL ~/.local/bin/quorvel && "
         "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.bashrc"},
    };
    ASSERT_TRUE(window.show(QSize(900, 700)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = QDir(links).filePath(QStringLiteral("quorvel"));
        // Clears the link of the case before, because QFile::link fails when the name is taken.
        // With no link there the remove just returns false.
        QFile::remove(link);
        if (c.linkMade)
            ASSERT_TRUE(QFile::link(tool, link));
        // The PATH is passed as a string, for instance "/usr/bin:" and then the links folder, so
        // the test's own environment plays no part.
        const QString path = c.linksOnPath ? QStringLiteral("/usr/bin:") + links : QStringLiteral("/usr/bin");
        held.tool = consoleToolStateFor(tool, path, home, QStringLiteral("/bin/bash"));
        const CliToolState expected = cliToolStateOf(held.tool);
        refreshAgentSetup(&controller, held.useCases());
        // Compares the whole state, since from the second case on the controller still holds a
        // value from the case before. An empty optional equals no state, so the first case waits
        // as well.
        ASSERT_TRUE(spinUntil([&] { return controller.cliToolState.value() == expected; }));
        rebuild();
        if (!c.description) {
            EXPECT_NE(controlOf<ConnectedMark>(QStringLiteral("agents.console")), nullptr);
            EXPECT_EQ(descriptionOf(QStringLiteral("agents.console")),
                      QStringLiteral("Type quorvel help in the terminal"));
            continue;
        }
        EXPECT_EQ(descriptionOf(QStringLiteral("agents.console")), QString::fromUtf8(c.description));
        auto *copy = controlOf<PillButton>(QStringLiteral("agents.console"));
        ASSERT_NE(copy, nullptr);
        // Without this a command left by an earlier case or test could pass for a fresh copy.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(clickInWindowOnceShown(copy));
        QString command = QString::fromUtf8(c.command);
        command.replace(QStringLiteral("TOOL"), tool);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), command);
    }
}

// Runs each test twice and puts the theme in its name, so a failure shows whether it came from
// "dark" or "light".
INSTANTIATE_TEST_SUITE_P(Themes, AgentsSectionTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });
