// The development section in the real Quorvel program on a private X display (xcb, no
// window manager), driven by xdotool over a fresh home, the section asked for from the
// environment: the switch opens the test file and shows the page again with "Fill" and
// "Clear" (the controls found on the screen as bands of ink in their column); "Fill" gives the shell the heavy user's apps; "Clear" empties the test file
// while the main file keeps its bytes. The screen is waited on shot by shot (ImageMagick's
// import), the files by sqlite3, never by time.
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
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

void clickAt(const XDisplay &display, int x, int y)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

QImage screenshot(const XDisplay &display, const QString &path)
{
    QFile::remove(path);
    run(display, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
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

// The development section's controls, top to bottom: the middle line of each band of
// rows where the controls' column differs from the group's ground beside it (its right
// padding). A divider, one line high, is no control. The bands do not hang on the fonts.
QList<int> controlLines(const QImage &shot)
{
    constexpr int left = 1072, right = 1108, ground = 1125, top = 185, bottom = 760, shortest = 8;
    QList<int> lines;
    int start = -1;
    for (int y = top; y <= bottom; ++y) {
        bool ink = false;
        for (int x = left; x <= right && !ink; ++x)
            ink = shot.pixel(x, y) != shot.pixel(ground, y);
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            if (y - start >= shortest)
                lines.append((start + y - 1) / 2);
            start = -1;
        }
    }
    return lines;
}

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QString count(const QString &file, const QString &table)
{
    return sqliteShell(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).trimmed();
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
        environment.insert(QStringLiteral("QUORVEL_DEVELOPER_SECTION"), QStringLiteral("1"));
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

struct Screen
{
    const XDisplay &display;
    QString path;

    bool shows(const std::function<bool(const QImage &)> &probe)
    {
        return spinUntil(
            [&] {
                const QImage shot = screenshot(display, path);
                return !shot.isNull() && probe(shot);
            },
            std::chrono::seconds(30));
    }
    // Waits until two shots in a row are the same, and gives that one.
    QImage settled()
    {
        QImage last;
        if (!shows([&](const QImage &now) { return now == last || (last = now, false); }))
            return {};
        return last;
    }
};

TEST(DevelopmentProgram, TheTestDatabaseIsSwitchedToFilledAndClearedTheMainFileKeepsItsBytes)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots =
        qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : home.path();
    QDir().mkpath(shots);
    Screen screen{display, QDir(shots).filePath(QStringLiteral("development_program.png"))};
    const QString mainFile = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString testFile = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db_test.sqlite"));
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
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), id, QStringLiteral("0"), QStringLiteral("0")});
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowsize"), id, QStringLiteral("1280"), QStringLiteral("800")});
    ASSERT_TRUE(spinUntil([&] {
        const auto info = display.windowNamed(QStringLiteral("Quorvel"));
        return info && info->width == 1280 && info->height == 800;
    }));

    // The shell, empty: no apps in the sidebar's list.
    const QRect addButton(190, 62, 66, 35);
    const QRect sidebarApps(12, 140, 236, 140);
    ASSERT_TRUE(screen.shows([&](const QImage &now) { return !isOneColour(now, addButton); }));
    const QImage shell = screen.settled();
    ASSERT_TRUE(isOneColour(shell, sidebarApps));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});

    // Settings from the sidebar's foot, then the development section at the list's end.
    const QRect pageList(150, 135, 100, 320);
    clickAt(display, 90, 769);
    ASSERT_TRUE(screen.shows([&](const QImage &now) { return !isOneColour(now, pageList); }));
    clickAt(display, 216, 494);
    const QImage mainPage = screen.settled();
    mainPage.save(QDir(shots).filePath(QStringLiteral("development_program_main.png")));
    const QList<int> mainControls = controlLines(mainPage);
    ASSERT_EQ(mainControls.size(), 2) << "over the main database: the switch and Show again";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(mainFile); }));

    // The switch: the services open the test file and the page comes back with Fill and Clear.
    clickAt(display, 1091, mainControls[0]);
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(testFile); })) << "the test file was not opened";
    ASSERT_TRUE(screen.shows([&](const QImage &now) { return controlLines(now).size() == 4; }))
        << "the page did not come back with Fill and Clear";
    const QImage testPage = screen.settled();
    testPage.save(QDir(shots).filePath(QStringLiteral("development_program_test.png")));
    const QList<int> testControls = controlLines(testPage);
    ASSERT_EQ(testControls.size(), 4);
    const QByteArray mainBefore = sha256(mainFile);

    // "Fill": the heavy user's apps in the test file, and in the shell after Escape.
    clickAt(display, 1090, testControls[2]);
    ASSERT_TRUE(spinUntil([&] { return count(testFile, "d_b_app_items") == "3"; }, std::chrono::seconds(60)));
    ASSERT_TRUE(screen.shows([&](const QImage &now) { return controlLines(now).size() == 4; }));
    screen.settled();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(screen.shows([&](const QImage &now) { return !isOneColour(now, sidebarApps); }))
        << "the shell shows no apps after Fill";
    screen.settled().save(QDir(shots).filePath(QStringLiteral("development_program_filled.png")));

    // "Clear", from the page opened again: every table of the test file empty.
    clickAt(display, 90, 769);
    ASSERT_TRUE(screen.shows([&](const QImage &now) { return controlLines(now).size() == 4; }));
    clickAt(display, 1090, controlLines(screen.settled()).value(3));
    ASSERT_TRUE(spinUntil([&] { return count(testFile, "d_b_app_items") == "0"; }, std::chrono::seconds(60)));
    for (const QString &table :
         sqliteShellLines(testFile, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        EXPECT_EQ(count(testFile, table), "0") << table.toStdString();
    EXPECT_EQ(sha256(mainFile), mainBefore);
    EXPECT_TRUE(program.isRunning());
}

} // namespace
