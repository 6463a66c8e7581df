// The Quorvel program as a user starts it: its window on a real X display, a second
// start handing over to the first, hidden starts staying hidden, starts racing for
// the lock, and starts in a support folder that cannot be used.

#include "platform/desktop/show_window_signal.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace quorvel::test;

namespace {

// The desktop's notification server, as far as the program uses it: it keeps the
// notices it is sent.
class NoticeServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList notices;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        notices << summary + QLatin1Char('\n') + body;
        return uint(notices.size());
    }
};

// A session bus of the test's own with the notice server on it.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("notices"));
        if (bus.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
            bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                               QDBusConnection::ExportAllSlots))
            m_ready = true;
    }
    ~PrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notices"));
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    bool isReady() const { return m_ready; }
    QString address() const { return m_address; }

    NoticeServer server;

private:
    QProcess m_daemon;
    QString m_address;
    bool m_ready = false;
};

// Whether a process could take the lock on the file now.
bool lockIsFree(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(m_home.isValid() && m_units.isValid());
    }

    void TearDown() override
    {
        for (auto *process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
            delete process;
        }
    }

    // Without a bus address the program has no session bus and so no tray, as on
    // a bare desktop. Standard error is kept when asked for, else passed on.
    // A wrapper, when given, is the command line that runs the program (the
    // program and its arguments follow it).
    QProcess *startProgram(const QStringList &arguments, const QString &home = {}, const QString &busAddress = {},
                           bool keepErrors = false, const QStringList &wrapper = {})
    {
        auto *process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        markOnboardingDone(home.isEmpty() ? m_home.path() : home);
        environment.insert(QStringLiteral("QUORVEL_HOME"), home.isEmpty() ? m_home.path() : home);
        // Keeps the daily job in a private folder and systemctl out of the test.
        environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), m_units.path());
        if (busAddress.isEmpty())
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        if (wrapper.isEmpty())
            process->start(QStringLiteral(QUORVEL_PROGRAM), arguments);
        else
            process->start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(QUORVEL_PROGRAM)} + arguments);
        m_processes.push_back(process);
        return process;
    }

    std::optional<XWindowInfo> waitForWindow(bool viewable)
    {
        std::optional<XWindowInfo> window;
        spinUntil(
            [&] {
                window = m_display.windowNamed(QStringLiteral("Quorvel"));
                return window && window->viewable == viewable;
            },
            std::chrono::seconds(20));
        if (window && window->viewable != viewable)
            return std::nullopt;
        return window;
    }

    QStringList filesInHome() const
    {
        QStringList files;
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_home.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    XDisplay m_display{1920, 1080};
    QTemporaryDir m_home;
    QTemporaryDir m_units;
    std::vector<QProcess *> m_processes;
};

} // namespace

TEST_F(ProgramTest, OpensItsWindowCentredAtTheFirstFrame)
{
    QProcess *program = startProgram({});
    ASSERT_TRUE(program->waitForStarted(5000));
    const auto window = waitForWindow(true);
    ASSERT_TRUE(window.has_value()) << "no viewable window titled Quorvel";
    EXPECT_EQ(window->width, 1280);
    EXPECT_EQ(window->height, 800);
    EXPECT_EQ(window->x, 320);
    EXPECT_EQ(window->y, 140);
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(ProgramTest, SecondStartHandsOverOnlyInWindowModeAndTouchesNothing)
{
    struct Case
    {
        QStringList arguments;
        bool firstComesForward;
    };
    const std::vector<Case> cases = {
        {{}, true},
        {{QStringLiteral("--background")}, false},
        {{QStringLiteral("--scheduled")}, false},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess *first = startProgram({QStringLiteral("--background")});
        ASSERT_TRUE(first->waitForStarted(5000));
        // The hidden start creates its window but does not show it.
        ASSERT_TRUE(waitForWindow(false).has_value());
        ASSERT_TRUE(spinUntil([&] { return QFile::exists(m_home.filePath(QStringLiteral("app.lock"))); },
                              std::chrono::seconds(20)));
        spinUntil([] { return false; }, std::chrono::milliseconds(500));
        const QStringList before = filesInHome();

        QProcess *second = startProgram(item.arguments);
        ASSERT_TRUE(second->waitForFinished(20000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);

        if (item.firstComesForward) {
            EXPECT_TRUE(waitForWindow(true).has_value()) << "the first instance did not come forward";
        } else {
            spinUntil([] { return false; }, std::chrono::milliseconds(500));
            const auto window = m_display.windowNamed(QStringLiteral("Quorvel"));
            ASSERT_TRUE(window.has_value());
            EXPECT_FALSE(window->viewable);
        }
        EXPECT_EQ(first->state(), QProcess::Running);
        EXPECT_EQ(filesInHome(), before);

        first->kill();
        first->waitForFinished(5000);
        spinUntil([&] { return !m_display.windowNamed(QStringLiteral("Quorvel")).has_value(); });
    }
}

TEST_F(ProgramTest, EndsCleanlyWhenTheSessionEnds)
{
    QProcess *program = startProgram({});
    ASSERT_TRUE(program->waitForStarted(5000));
    ASSERT_TRUE(waitForWindow(true).has_value());
    // The session ending: the app decides, and without running work it lets go.
    ::kill(pid_t(program->processId()), SIGTERM);
    EXPECT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitCode(), 0);
}

// A start whose support folder, lock or preferences cannot be opened says why in
// a desktop notice and on standard error, and ends with a failure code without
// keeping the lock; it never stays on with an empty window.
TEST_F(ProgramTest, AStartThatCannotOpenItsFolderSaysSoAndEnds)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isReady()) << "no private session bus";
    struct Case
    {
        const char *what;
        std::function<void(const QString &home)> breakHome;
        QString reason; // a part of the message both the notice and standard error hold
        bool readOnly = false;
    };
    const std::vector<Case> cases = {
        {"preferences.json is a folder",
         [](const QString &home) { QDir().mkpath(home + QStringLiteral("/preferences.json")); },
         QStringLiteral("preferences.json")},
        {"app.lock is a folder", [](const QString &home) { QDir().mkpath(home + QStringLiteral("/app.lock")); },
         QStringLiteral("app.lock")},
        {"the folder is a file",
         [](const QString &home) {
             QFile file(home);
             file.open(QIODevice::WriteOnly);
         },
         QStringLiteral("Not a directory")},
        // Already the user's alone, so the start goes as far as its first write.
        {"the folder is read-only",
         [](const QString &home) {
             QDir().mkpath(home);
             QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         QStringLiteral("app.lock"), true},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = m_home.filePath(QStringLiteral("case%1").arg(++index));
        c.breakHome(home);
        bus.server.notices.clear();
        QStringList wrapper;
        if (c.readOnly && ::geteuid() == 0) {
            // Root writes through the permission bits: the folder is made a
            // read-only mount in a mount namespace of the program's own.
            wrapper = {QStringLiteral("unshare"),
                       QStringLiteral("-m"),
                       QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       QStringLiteral("mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\""),
                       home};
        } else if (c.readOnly) {
            QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner);
        }

        QProcess *program = startProgram({}, home, bus.address(), true, wrapper);
        ASSERT_TRUE(program->waitForStarted(5000));
        ASSERT_TRUE(spinUntil([&] { return program->state() == QProcess::NotRunning; }, std::chrono::seconds(30)))
            << "the failed start stays on";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 1);
        const QString errors = QString::fromUtf8(program->readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("The start-up stopped")) && errors.contains(c.reason))
            << errors.toStdString();
        ASSERT_EQ(bus.server.notices.size(), 1);
        EXPECT_TRUE(bus.server.notices.first().startsWith(QStringLiteral("Quorvel could not start\n")));
        EXPECT_TRUE(bus.server.notices.first().contains(c.reason)) << bus.server.notices.first().toStdString();
        const QString lock = home + QStringLiteral("/app.lock");
        if (QFileInfo(lock).isFile()) {
            EXPECT_TRUE(lockIsFree(lock)) << "the ended start still holds the lock";
        }
        QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Three starts at once, fifty times over: whichever of them keeps the lock also
// answers the show-window request of a later start, the other two end.
TEST_F(ProgramTest, OfThreeSimultaneousStartsTheSurvivorAnswersShowWindow)
{
    // The test asks the same socket a later start of this home would.
    const QByteArray ownHome = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", m_home.path().toUtf8());
    const auto restoreHome = qScopeGuard([&] { qputenv("QUORVEL_HOME", ownHome); });
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::vector<QProcess *> starts;
        for (int i = 0; i < 3; ++i)
            starts.push_back(startProgram({QStringLiteral("--background")}));
        const auto running = [&] {
            int count = 0;
            for (QProcess *start : starts)
                count += start->state() != QProcess::NotRunning ? 1 : 0;
            return count;
        };
        ASSERT_TRUE(spinUntil([&] { return running() == 1; }, std::chrono::seconds(30)))
            << running() << " starts still run";
        QProcess *survivor = nullptr;
        for (QProcess *start : starts) {
            if (start->state() != QProcess::NotRunning)
                survivor = start;
            else
                EXPECT_EQ(start->exitCode(), 0);
        }
        ASSERT_TRUE(waitForWindow(false).has_value());
        // Every start makes its hidden window before it reaches for the lock, and the lock
        // holder listens only just after taking it: the losers can be gone and the window
        // there a moment before the survivor listens (a busy computer stretches that moment).
        EXPECT_TRUE(spinUntil([] { return quorvel::desktop::showWindowMessage(); }, std::chrono::seconds(10)))
            << "the survivor does not answer";
        EXPECT_TRUE(waitForWindow(true).has_value()) << "the survivor's window did not come forward";

        survivor->kill();
        survivor->waitForFinished(5000);
        spinUntil([&] { return !m_display.windowNamed(QStringLiteral("Quorvel")).has_value(); });
        if (HasFailure())
            break;
    }
}

#include "program_test.moc"
