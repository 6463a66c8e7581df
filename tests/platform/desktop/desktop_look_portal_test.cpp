// The reader against the desktop's real Settings portal: xdg-desktop-portal with its GTK
// backend on a private bus and display, the user's choices made with gsettings.

#include "platform/desktop/desktop_look.h"
#include "tests/platform/desktop/fake_desktop_bus.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using desktop::DesktopLook;
using desktop::DesktopLookReader;
using test::PrivateBus;
using test::spinUntil;
using test::XDisplay;

namespace {

using Environment = QMap<QString, QString>;

const QString portalProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString gtkPortalProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk");

// Each test gets its own home directory, X display and bus, so a choice made here never reaches
// the settings of whoever runs the tests. Members are destroyed in reverse order: the bus daemon
// is stopped while the display and the directory that its programs use still exist.
class RealPortalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and googletest then leaves out the test body, so a
        // machine without these programs reports a skip and not a failure.
        for (const QString &program : {portalProgram, gtkPortalProgram})
            if (!QFile::exists(program))
                GTEST_SKIP() << program.toStdString() << " is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            GTEST_SKIP() << "gsettings is not installed";
        // From here on the needed programs are present, so a missing directory, display or bus is
        // a failure. A fatal one in SetUp also keeps the test body from running.
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(display.isRunning());
        ASSERT_TRUE(bus.isRunning());
        QDir(home.path()).mkpath(QStringLiteral("config"));
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        // The XDG base directory rules want the runtime directory open to its owner alone, mode
        // 0700.
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // One map serves both sides, the services the bus starts and the gsettings runs. They must
        // agree on the configuration directory and the dconf backend, or a choice would be written
        // where the portal does not look.
        environment = {
            {QStringLiteral("DISPLAY"), display.name()},
            {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
            {QStringLiteral("HOME"), home.path()},
            {QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config"))},
            {QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime"))},
            {QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf")},
        };
        app = bus.connect(QStringLiteral("quorvel-test-app"));
        // The portal, its backend and dconf start on demand, from the bus, with this
        // environment rather than the test's.
        qDBusRegisterMetaType<Environment>();
        QDBusMessage update = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        // The argument goes out as a map of strings to strings, which QtDBus can only marshal once
        // the type is registered. It affects only services started afterwards, so it has to come
        // before startPortal().
        update.setArguments({QVariant::fromValue(environment)});
        ASSERT_EQ(app.call(update).type(), QDBusMessage::ReplyMessage);
    }

    // Starts the portal and waits until it answers, as a running desktop's would.
    bool startPortal()
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(DesktopLookReader::service, DesktopLookReader::path,
                                                          DesktopLookReader::interface, QStringLiteral("Read"));
        ask.setArguments({QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")});
        // The call itself makes the bus start the service. The 30 seconds cover that start; an
        // error or a timeout gives another message type and so false.
        return app.call(ask, QDBus::Block, 30000).type() == QDBusMessage::ReplyMessage;
    }

    // Runs the real command-line tool to its end. False covers a tool that did not start, took
    // over 20 seconds or exited with an error code.
    bool gsettingsSet(const QString &key, const QString &value)
    {
        QProcess gsettings;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        // Overrides any session bus address inherited from the test run, so that the write is
        // announced on the private bus the portal listens to.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        gsettings.setProcessEnvironment(env);
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"), key, value});
        return gsettings.waitForFinished(20000) && gsettings.exitCode() == 0;
    }

    QTemporaryDir home;
    XDisplay display{320, 240};
    PrivateBus bus;
    QDBusConnection app{QString()};
    Environment environment;
};

TEST_F(RealPortalTest, FollowsTheDesktopsChoicesMadeWithGsettings)
{
    // Started ahead of the reader, whose own wait is much shorter than a portal may need to come
    // up.
    ASSERT_TRUE(startPortal()) << "xdg-desktop-portal did not answer";
    DesktopLookReader reader(app);
    // Nothing has been chosen in the new home yet, so the schema's defaults apply: light, with
    // animations.
    EXPECT_EQ(reader.read(), DesktopLook{});
    EXPECT_GE(reader.portalVersion(), 1u);
    QSignalSpy changes(&reader, &DesktopLookReader::lookChanged);

    struct Step
    {
        const char *key;
        const char *value;
        DesktopLook look;
    };
    // The settings add up from step to step, so each look holds the earlier choices too: the third
    // step clears dark but stays reduced, because animations are still off from the second.
    const Step steps[] = {
        {"color-scheme", "prefer-dark", {true, false}},
        {"enable-animations", "false", {true, true}},
        {"color-scheme", "prefer-light", {false, true}},
        {"enable-animations", "true", {false, false}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.key) + " " + step.value);
        const qsizetype before = changes.size();
        ASSERT_TRUE(gsettingsSet(QLatin1String(step.key), QLatin1String(step.value)));
        ASSERT_TRUE(spinUntil([&] { return changes.size() > before; }, std::chrono::seconds(20)));
        // One choice must give one signal, even though the portal has several keys that bear on
        // the look.
        EXPECT_EQ(changes.size(), before + 1);
        EXPECT_EQ(changes.last().first().value<DesktopLook>(), step.look);
        EXPECT_EQ(reader.look(), step.look);
    }
    // A fresh reader finds the last choice by asking.
    DesktopLookReader fresh(app);
    // This look equals the default, so it cannot tell an answer from a fallback. The third reader
    // settles that: it has to find dark, which is no default.
    EXPECT_EQ(fresh.read(std::chrono::seconds(10)), DesktopLook{});
    ASSERT_TRUE(gsettingsSet(QStringLiteral("color-scheme"), QStringLiteral("prefer-dark")));
    // Waiting for this reader to turn dark shows that the portal has taken in the new choice
    // before the third one asks.
    ASSERT_TRUE(spinUntil([&] { return fresh.look().dark; }, std::chrono::seconds(20)));
    DesktopLookReader third(app);
    EXPECT_TRUE(third.read(std::chrono::seconds(10)).dark);
}

} // namespace
