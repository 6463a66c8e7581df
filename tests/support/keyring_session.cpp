/*
 * Gives the test program a private session bus and secret service in a temporary folder, so that
 * tests store secrets without touching the user's keyring. The environment object registers itself
 * before main, and googletest calls SetUp() ahead of the tests and TearDown() after them. The bus
 * has to run first, then the variables are set, then the keyring daemon starts with them.
 * secretTool() relies on the environment saved on the way.
 */
#include "tests/support/keyring_session.h"

#include "tests/support/test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace quorvel::test {

namespace {
// The variable exists so that the call runs during static initialisation; googletest takes
// ownership of the object.
const auto *registered = ::testing::AddGlobalTestEnvironment(new KeyringSession);
} // namespace

void KeyringSession::SetUp()
{
    // A failed ASSERT leaves only the function it stands in, so the steps live in their own
    // function and s_ready tells here whether they got to the end.
    startSession();
    if (s_ready)
        return;
    // After a failed set-up googletest marks every test skipped, which the suite would
    // count as passing: a keyring that never came up ends the program as failed.
    TearDown();
    std::fprintf(stderr, "The test keyring could not be set up, so no test ran.\n");
    std::exit(EXIT_FAILURE);
}

void KeyringSession::startSession()
{
    ASSERT_TRUE(m_dir.isValid());
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    const QString address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));

    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                 QStringLiteral("--address=") + address});
    ASSERT_TRUE(m_bus.waitForStarted(5000));
    // A started process does not yet listen; the socket file shows that the bus has bound its
    // address.
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(m_dir.filePath(QStringLiteral("bus"))); }));

    // This process and everything it starts use the private bus and keyring folders.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    // Copied after the three variables are set, so child processes inherit them. HOME changes in
    // the copy alone, and this process keeps its own.
    s_environment = QProcessEnvironment::systemEnvironment();
    s_environment.insert(QStringLiteral("HOME"), m_dir.path());

    m_keyring.setProcessEnvironment(s_environment);
    // A daemon that has not registered by the wait's end gets one more start; the probe's
    // connection is made again until the bus takes it.
    const QString probe = QStringLiteral("keyring-probe");
    // Each attempt waits up to 30 seconds, so a keyring that never registers takes about a minute
    // to fail.
    for (int attempt = 0; attempt < 2 && !s_ready; ++attempt) {
        if (attempt > 0) {
            std::fprintf(stderr, "gnome-keyring-daemon did not register (%s); starting it again\n",
                         m_keyring.readAllStandardError().constData());
            m_keyring.kill();
            m_keyring.waitForFinished(3000);
        }
        m_keyring.start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
        ASSERT_TRUE(m_keyring.waitForStarted(5000));
        m_keyring.write("throwaway");
        // With --unlock the daemon reads the password from standard input up to its end, so the
        // channel must be closed for it to go on.
        m_keyring.closeWriteChannel();
        s_ready = spinUntil(
            [&] {
                QDBusConnection bus = QDBusConnection::connectToBus(address, probe);
                if (bus.isConnected())
                    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
                // Qt keeps a connection under its name even when it failed, and would hand the
                // same dead one back at the next poll.
                QDBusConnection::disconnectFromBus(probe);
                return false;
            },
            std::chrono::seconds(30));
    }
    QDBusConnection::disconnectFromBus(probe);
    ASSERT_TRUE(s_ready) << "gnome-keyring-daemon did not come up: " << m_keyring.readAllStandardError().toStdString();
}

void KeyringSession::TearDown()
{
    // The keyring goes first, as it is a client of the bus. Each process gets 3 seconds to end by
    // itself before it is killed. SetUp() calls this too, so either process may not be running.
    for (QProcess *process : {&m_keyring, &m_bus}) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
}

// Runs secret-tool against the private keyring, with `input` as its standard input, and returns
// its exit code, or -1 if it has not finished within 10 seconds. `output` may be null; otherwise
// it receives both channels merged.
int KeyringSession::secretTool(const QStringList &arguments, QByteArray *output, const QByteArray &input)
{
    QProcess tool;
    tool.setProcessEnvironment(s_environment);
    // secret-tool prints attributes on the error channel.
    tool.setProcessChannelMode(output ? QProcess::MergedChannels : QProcess::SeparateChannels);
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000))
        return -1;
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitCode();
}

} // namespace quorvel::test
