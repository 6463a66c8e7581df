// The settings page in the real Quorvel program on a private X display (xcb, no window
// manager), driven by xdotool over a fresh home: a click on the sidebar's "Settings" label
// opens the page; "Data sources", its "From a folder…", the Python store's folder typed into
// Qt's folder dialog and Enter add the module; Escape then closes the page. The screen is
// waited on shot by shot (ImageMagick's import), never by time.
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace {

QProcessEnvironment onDisplay(const XDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    return environment;
}

QString run(const XDisplay &display, const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(onDisplay(display));
    process.start(tool, arguments);
    if (!process.waitForFinished(15000))
        ADD_FAILURE() << tool.toStdString() << " did not end";
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const XDisplay &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
}

void clickAt(const XDisplay &display, int x, int y)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
}

QImage screenshot(const XDisplay &display, const QString &path)
{
    QFile::remove(path);
    run(display, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

class Program
{
public:
    Program(const XDisplay &display, const QString &home, const QString &units)
    {
        QProcessEnvironment environment = onDisplay(display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        markOnboardingDone(home);
        environment.insert(QStringLiteral("QUORVEL_HOME"), home);
        environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), units);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUORVEL_PROGRAM), QStringList());
    }
    ~Program()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

bool shows(const XDisplay &display, const QString &path, const std::function<bool(const QImage &)> &probe,
           std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    return spinUntil(
        [&] {
            const QImage shot = screenshot(display, path);
            return !shot.isNull() && probe(shot);
        },
        limit);
}

bool settles(const XDisplay &display, const QString &path, QImage &last)
{
    last = QImage();
    return shows(display, path, [&](const QImage &now) { return now == last || (last = now, false); });
}

bool isOneColour(const QImage &shot, QRect area)
{
    const QRgb first = shot.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(x, y) != first)
                return false;
    return true;
}

TEST(SettingsProgram, TheSidebarLabelOpensThePageAndEscapeClosesItAfterAFolderWasChosen)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots =
        qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : home.path();
    const QString shot = QDir(shots).filePath(QStringLiteral("settings_program.png"));
    Program program(display, home.path(), units.path());
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto window = display.windowNamed(QStringLiteral("Quorvel"));
            return window && window->viewable;
        },
        std::chrono::seconds(30)));
    const QString id = run(display, QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quorvel$")})
                           .split(QLatin1Char('\n'))
                           .value(0);
    ASSERT_FALSE(id.isEmpty());
    xdotool(display, {QStringLiteral("windowmove"), id, QStringLiteral("0"), QStringLiteral("0")});
    xdotool(display, {QStringLiteral("windowsize"), id, QStringLiteral("1280"), QStringLiteral("800")});
    ASSERT_TRUE(spinUntil([&] {
        const auto info = display.windowNamed(QStringLiteral("Quorvel"));
        return info && info->width == 1280 && info->height == 800;
    }));

    // The empty shell: its sidebar's "Add" button drawn; the page's list column is empty.
    const QRect addButton(190, 62, 66, 35);
    const QRect pageList(150, 135, 100, 320); // left of the sidebar's border
    QImage shell;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return !isOneColour(now, addButton); }));
    ASSERT_TRUE(settles(display, shot, shell));
    ASSERT_TRUE(isOneColour(shell, pageList));
    const auto pageShows = [&](const QImage &now) { return !isOneColour(now, pageList); };
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});

    // The word "Settings" at the sidebar's foot, right of its icon.
    clickAt(display, 90, 769);
    ASSERT_TRUE(shows(display, shot, pageShows, std::chrono::seconds(15))) << "the label did not open the page";
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));
    page.save(QDir(shots).filePath(QStringLiteral("settings_program_opened.png")));

    // Data sources, then the no-store panel's "From a folder…"; Qt's dialog comes as a
    // window of its own.
    clickAt(display, 215, 276);
    QImage sources;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now != page; }));
    ASSERT_TRUE(settles(display, shot, sources));
    clickAt(display, 600, 337);
    const QString dialogTitle = QStringLiteral("Choose the folder of a module — Quorvel");
    ASSERT_TRUE(spinUntil([&] {
        const auto dialog = display.windowNamed(dialogTitle);
        return dialog && dialog->viewable;
    })) << "no folder dialog";
    QImage dialog;
    ASSERT_TRUE(settles(display, shot, dialog));
    xdotool(display, {QStringLiteral("type"), QStringLiteral(QUORVEL_PYTHON_STORE)});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(spinUntil([&] {
        const auto shown = display.windowNamed(dialogTitle);
        return !shown || !shown->viewable;
    }));
    // The module lands in the settings file.
    const QString settingsFile = QDir(home.path()).filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(spinUntil(
        [&] {
            QFile file(settingsFile);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("python-store");
        },
        std::chrono::seconds(30)))
        << "the module was not added";
    QImage added;
    ASSERT_TRUE(settles(display, shot, added));
    ASSERT_TRUE(pageShows(added));
    added.save(QDir(shots).filePath(QStringLiteral("settings_program_added.png")));

    // Escape still reaches the page: it closes, the shell shows again.
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(shows(
        display, shot, [&](const QImage &now) { return isOneColour(now, pageList); }, std::chrono::seconds(15)))
        << "Escape did not close the page";
    EXPECT_TRUE(program.isRunning());
}

} // namespace
