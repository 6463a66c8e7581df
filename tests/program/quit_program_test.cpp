// Quitting the real Quorvel program from its tray menu while two modules are busy: a
// command module (a Python program that starts a child and waits) serving the App Store's
// hints and an MCP server over its standard streams (one that starts a child for each
// tool call and answers none) serving Google Play's. Each is asked through `quorvel mcp`;
// once both calls are in flight (their children are seen in /proc), the test's desktop
// bus asks the tray icon for its menu, the menu's Quit is chosen with the keys, and the
// program ends. Then no process of either module is left: each one seen busy ends (its
// pidfd is waited on), and /proc holds no other living process in the modules' folders.
#include "app/core/settings/settings_json.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "tests/platform/desktop/fake_desktop_bus.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A module folder in the home: the fixture's program and a manifest that serves the
// hints of one store, given five minutes to answer.
QString writeModule(const QString &root, const QString &id, const QString &fixture, const QString &program,
                    const QString &run, const QString &store)
{
    const QString folder = QDir(root).filePath(id);
    QDir().mkpath(folder);
    QFile::copy(fixturePath(QStringLiteral("sources/modules/") + fixture + QLatin1Char('/') + program),
                QDir(folder).filePath(program));
    QFile manifest(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(QStringLiteral(R"({"format": "quorvel-module", "version": 1,
  "module": {"id": "%1", "name": "%1", "version": "1.0", "description": "Busy until it is stopped."},
  "run": %2, "answerLimit": 300,
  "reads": {"stores": ["%3"], "operations": ["hints"]}, "limit": {"every": 0.001}})")
                       .arg(id, run, store)
                       .toUtf8());
    return folder;
}

// A process of this user, as /proc tells it.
struct SeenProcess
{
    qint64 pid = 0;
    QString folder; // its working folder
    QString command; // its command line, blanks between the arguments
};

// The living processes (zombies aside) whose working folder lies under the root.
QList<SeenProcess> processesUnder(const QString &root)
{
    QList<SeenProcess> seen;
    const QString prefix = QDir(root).canonicalPath() + QLatin1Char('/');
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        const QString folder = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
        if (!(folder + QLatin1Char('/')).startsWith(prefix))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        // The state follows the command's name, which is in parentheses.
        const qsizetype close = fields.lastIndexOf(')');
        if (close < 0 || fields.mid(close + 2, 1) == "Z")
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.open(QIODevice::ReadOnly);
        QByteArray command = cmdline.readAll();
        command.replace('\0', ' ');
        seen.append({pid, folder, QString::fromUtf8(command).trimmed()});
    }
    return seen;
}

QString listed(const QList<SeenProcess> &processes)
{
    QStringList lines;
    for (const SeenProcess &process : processes)
        lines << QStringLiteral("%1 %2 (in %3)").arg(process.pid).arg(process.command, process.folder);
    return lines.join(QLatin1Char('\n'));
}

// Waits for the process to end, by its pidfd: true at once when it is gone already.
bool endsWithin(qint64 pid, std::chrono::milliseconds limit)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, int(limit.count()));
    ::close(fd);
    return ready == 1;
}

// `quorvel mcp` of the home, with its session open and one tool call sent.
class ToolCall
{
public:
    ToolCall(const QString &home, const QByteArray &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        markOnboardingDone(home);
        environment.insert(QStringLiteral("QUORVEL_HOME"), home);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUORVEL_TOOL), {QStringLiteral("mcp")});
        m_process.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                        R"("capabilities":{},"clientInfo":{"name":"quit test","version":"1"}}})"
                        "\n");
        m_opened = spinUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                             std::chrono::seconds(60)) &&
            m_process.readLine().contains(R"("id":1)");
        m_process.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                        "\n");
        m_process.write(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"store_hints",)"
                        R"("arguments":)" +
                        arguments + "}}\n");
    }
    ~ToolCall()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool opened() const { return m_opened; }

private:
    QProcess m_process;
    bool m_opened = false;
};

} // namespace

TEST(QuitProgram, QuittingFromTheTrayLeavesNoProcessOfABusyModule)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeDesktopPeers desktop(bus);
    ASSERT_TRUE(desktop.startWatcher());
    ASSERT_TRUE(desktop.startNotifications());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString modules = QDir(home.path()).filePath(QStringLiteral("modules under test"));
    const QString command =
        writeModule(modules, QStringLiteral("busy-command"), QStringLiteral("behaviours"), QStringLiteral("behave.py"),
                    QStringLiteral(R"({"command": ["python3", "behave.py", "hang"]})"), QStringLiteral("appStore"));
    const QString server = writeModule(
        modules, QStringLiteral("busy-mcp"), QStringLiteral("mcp-misbehaving"), QStringLiteral("server.py"),
        QStringLiteral(R"({"mcp": {"command": ["python3", "server.py", "hang"]}})"), QStringLiteral("googlePlay"));
    AppSettings settings;
    for (const auto &[id, folder] :
         {std::pair{QStringLiteral("busy-command"), command}, {QStringLiteral("busy-mcp"), server}})
        settings = settingsWithModule(settings, {id, folder, {}, std::nullopt}, readModuleFolder(folder),
                                      QDateTime::currentDateTimeUtc());
    {
        QFile file(QDir(home.path()).filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    }

    QProcess program;
    QProcessEnvironment environment = onDisplay(display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    markOnboardingDone(home.path());
    environment.insert(QStringLiteral("QUORVEL_HOME"), home.path());
    environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), units.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUORVEL_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto stopProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });

    // The tray icon is on the desktop's bus, the action server takes tool calls.
    QString item;
    ASSERT_TRUE(spinUntil(
        [&] {
            const QStringList registered = desktop.watcher()->registrations();
            item = registered.value(0).section(QLatin1Char('@'), -1);
            return !item.isEmpty();
        },
        std::chrono::seconds(60)))
        << "the tray icon was never shown";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(QDir(home.path()).filePath(QStringLiteral("quorvel.channel"))); },
                          std::chrono::seconds(60)));

    // Each module is asked, and each starts its child: both are busy.
    ToolCall hintsOfTheAppStore(home.path(), R"({"market":"us","term":"chess"})");
    ToolCall hintsOfGooglePlay(home.path(), R"({"market":"gp-us","term":"chess"})");
    ASSERT_TRUE(hintsOfTheAppStore.opened() && hintsOfGooglePlay.opened()) << "no MCP session";
    QList<SeenProcess> busy;
    const auto busyIn = [&](const QString &folder) {
        int programs = 0, children = 0;
        for (const SeenProcess &process : std::as_const(busy)) {
            if (process.folder != QDir(folder).canonicalPath())
                continue;
            programs += process.command.endsWith(QLatin1String(".py hang"));
            children += process.command.startsWith(QLatin1String("sleep "));
        }
        return programs == 1 && children == 1;
    };
    ASSERT_TRUE(spinUntil(
        [&] {
            busy = processesUnder(modules);
            return busyIn(command) && busyIn(server);
        },
        std::chrono::seconds(60)))
        << "the modules never got busy:\n"
        << listed(busy).toStdString();

    // The tray menu, asked for by the desktop at the screen's corner; Up reaches its
    // last line, Quit.
    const QString shot = QDir(home.path()).filePath(QStringLiteral("quit_program.png"));
    const QRect menuArea(20, 20, 120, 60);
    const QImage before = screenshot(display, shot);
    QDBusConnection desktopCalls = bus.connect(QStringLiteral("desktop calls"));
    QDBusMessage contextMenu =
        QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ContextMenu"));
    contextMenu << 20 << 20;
    ASSERT_TRUE(desktopCalls.send(contextMenu));
    ASSERT_TRUE(spinUntil([&] { return screenshot(display, shot).copy(menuArea) != before.copy(menuArea); },
                          std::chrono::seconds(30)))
        << "no tray menu";
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // Every process seen busy ends; none is left in the modules' folders.
    for (const SeenProcess &process : std::as_const(busy))
        EXPECT_TRUE(endsWithin(process.pid, std::chrono::seconds(10)))
            << "left behind: " << process.pid << ' ' << process.command.toStdString();
    EXPECT_EQ(listed(processesUnder(modules)), QString());
}
