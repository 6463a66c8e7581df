// The real Quorvel program's shell on a private X display: a home seeded with 20 apps in 5
// folders, the window placed at 0, 0 and sized by xdotool (no window manager, so xwininfo
// reads the exact size), screenshots taken by ImageMagick's import and probed in the theme
// in force; then a border dragged and an app clicked by xdotool, a SIGTERM, and a start
// again that brings back the geometry, the app and the widths.
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"
#include "app/ui/core/theme.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QProcessEnvironment displayEnvironment(const XDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    return environment;
}

QString run(const XDisplay &display, const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(displayEnvironment(display));
    process.start(tool, arguments);
    process.waitForFinished(15000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QImage screenshot(const XDisplay &display, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("screen.png"));
    QFile::remove(path);
    run(display, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return QImage(path);
}

QString colourText(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
        std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// 20 apps in 5 folders of 4, written by the app's own repositories into the home.
void seedHome(const QString &home)
{
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        FoldersRepository folders(db);
        for (int f = 0; f < 5; ++f) {
            const FolderRecord folder = await(folders.createFolder(QStringLiteral("Folder %1").arg(f + 1)));
            for (int i = 0; i < 4; ++i) {
                const int n = f * 4 + i + 1;
                TrackedApp app;
                app.id = QStringLiteral("a%1").arg(n, 2, 10, QLatin1Char('0'));
                app.storeId = QStringLiteral("com.example.app%1").arg(n);
                app.name = QStringLiteral("App %1").arg(n);
                app.developer = QStringLiteral("Studio %1").arg(n);
                app.folderId = folder.id;
                app.markets = {QStringLiteral("us")};
                app.since = QDateTime::fromSecsSinceEpoch(100 + n);
                app.order = i;
                await(apps.addApp(app));
            }
        }
    }
    qputenv("QUORVEL_HOME", previous);
}

void writePreferences(const QString &home, const QJsonObject &typed)
{
    QFile file(QDir(home).filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(typed).toJson());
}

QString jq(const QString &home, const QString &filter)
{
    QProcess process;
    process.start(QStringLiteral("jq"),
                  {QStringLiteral("-c"), filter, QDir(home).filePath(QStringLiteral("preferences.json"))});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class Program
{
public:
    Program(const XDisplay &display, const QString &home, const QString &units) : m_display(display)
    {
        QProcessEnvironment environment = displayEnvironment(display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QUORVEL_HOME"), home);
        environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), units);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUORVEL_PROGRAM), QStringList());
    }
    ~Program() { stop(); }

    bool waitForWindow()
    {
        return m_process.waitForStarted(5000) &&
            spinUntil(
                   [this] {
                       const auto window = m_display.windowNamed(QStringLiteral("Quorvel"));
                       return window && window->viewable;
                   },
                   std::chrono::seconds(30));
    }

    // Places the window at 0, 0 with the size, and waits until xwininfo says so.
    bool place(int width, int height)
    {
        const QString id = run(m_display, QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quorvel$")})
                               .split(QLatin1Char('\n'))
                               .value(0);
        if (id.isEmpty())
            return false;
        m_window = id;
        run(m_display, QStringLiteral("xdotool"),
            {QStringLiteral("windowmove"), id, QStringLiteral("0"), QStringLiteral("0")});
        run(m_display, QStringLiteral("xdotool"),
            {QStringLiteral("windowsize"), id, QString::number(width), QString::number(height)});
        return spinUntil(
            [&] {
                const auto info = m_display.windowNamed(QStringLiteral("Quorvel"));
                return info && info->x == 0 && info->y == 0 && info->width == width && info->height == height;
            },
            std::chrono::seconds(10));
    }

    void xdotool(const QStringList &arguments) { run(m_display, QStringLiteral("xdotool"), arguments); }
    QString window() const { return m_window; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate(); // SIGTERM
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    const XDisplay &m_display;
    QProcess m_process;
    QString m_window;
};

// Waits until the probe holds on a fresh screenshot.
bool shows(const XDisplay &display, const QString &folder, const std::function<bool(const QImage &)> &probe,
           QImage &shot)
{
    return spinUntil(
        [&] {
            shot = screenshot(display, folder);
            return !shot.isNull() && probe(shot);
        },
        std::chrono::seconds(20));
}

void keep(const QImage &shot, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("QUORVEL_SHOT_DIR"); !dir.isEmpty() && !shot.isNull())
        shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(ShellProgram, FrameWidthsOnScreenAndBackAfterARestart)
{
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir home;
    QTemporaryDir units;
    QTemporaryDir shots;
    seedHome(home.path());
    writePreferences(home.path(), QJsonObject{{"chatOpen", QJsonObject{{"type", "bool"}, {"value", true}}}});

    // A fresh home is dark and plain.
    const Palette palette = buildAppTheme(true, false).palette;
    const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
    const QRgb border = over(palette.rgba(PaletteRole::border), ground);
    QImage shot;
    {
        Program program(display, home.path(), units.path());
        ASSERT_TRUE(program.waitForWindow());
        ASSERT_TRUE(program.place(1400, 900));
        // The divider column at x = 300 (not 299), the chat's at x = 1019 then its 380 columns.
        const bool wide = shows(
            display, shots.path(),
            [&](const QImage &s) { return near(s.pixel(300, 450), border) && near(s.pixel(1019, 450), border); }, shot);
        keep(shot, QStringLiteral("shell program 1400"));
        ASSERT_TRUE(wide) << colourText(shot.pixel(300, 450)).toStdString() << " want "
                          << colourText(border).toStdString();
        EXPECT_FALSE(near(shot.pixel(299, 450), border));
        EXPECT_FALSE(near(shot.pixel(1020, 450), border));
        EXPECT_FALSE(near(shot.pixel(1018, 450), border));

        // Ctrl+B folds: the 80-wide rail and its divider at x = 80; again unfolds.
        program.xdotool({QStringLiteral("windowfocus"), program.window()});
        program.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        const bool folded = shows(
            display, shots.path(),
            [&](const QImage &s) { return near(s.pixel(80, 450), border) && !near(s.pixel(300, 450), border); }, shot);
        keep(shot, QStringLiteral("shell program folded"));
        EXPECT_TRUE(folded) << "no rail divider at x = 80";
        EXPECT_EQ(jq(home.path(), QStringLiteral(".sidebarFolded.value")), QStringLiteral("true"));
        program.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        ASSERT_TRUE(shows(
            display, shots.path(), [&](const QImage &s) { return near(s.pixel(300, 450), border); }, shot));

        // 1023: no divider, the workspace from x = 0; Ctrl+B opens the 264-wide drawer.
        ASSERT_TRUE(program.place(1023, 900));
        const bool narrow = shows(
            display, shots.path(),
            [&](const QImage &s) { return !near(s.pixel(264, 450), border) && !near(s.pixel(300, 450), border); },
            shot);
        ASSERT_TRUE(narrow);
        program.xdotool({QStringLiteral("windowfocus"), program.window()});
        program.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        const bool drawer = shows(
            display, shots.path(), [&](const QImage &s) { return near(s.pixel(264, 450), border); }, shot);
        keep(shot, QStringLiteral("shell program 1023 drawer"));
        EXPECT_TRUE(drawer) << "no drawer edge at x = 264";
        program.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); // the chat over it closes first

        // Back to 1400: drag the sidebar border from 300 to 340, click the third app.
        ASSERT_TRUE(program.place(1400, 900));
        ASSERT_TRUE(shows(
            display, shots.path(), [&](const QImage &s) { return near(s.pixel(300, 450), border); }, shot));
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("450")});
        program.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("320"), QStringLiteral("450")});
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("340"), QStringLiteral("450")});
        program.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        ASSERT_TRUE(
            spinUntil([&] { return jq(home.path(), QStringLiteral(".sidebarWidth.value")) == QStringLiteral("340"); },
                      std::chrono::seconds(10)))
            << jq(home.path(), QStringLiteral(".")).toStdString();
        // Folder 1's rows start below the header (52), search row and folder title.
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("120"), QStringLiteral("228")});
        program.xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(spinUntil(
            [&] {
                return jq(home.path(), QStringLiteral(".openApp.value")) != QStringLiteral("\"a01\"") &&
                    !jq(home.path(), QStringLiteral(".openApp.value")).isEmpty() &&
                    jq(home.path(), QStringLiteral(".openApp.value")) != QStringLiteral("null");
            },
            std::chrono::seconds(10)));
        keep(screenshot(display, shots.path()), QStringLiteral("shell program clicked"));
    }
    const QString opened = jq(home.path(), QStringLiteral(".openApp.value"));
    EXPECT_EQ(jq(home.path(), QStringLiteral("[.sidebarWidth.value, .chatOpen.value]")), QStringLiteral("[340,true]"));

    Program again(display, home.path(), units.path());
    ASSERT_TRUE(again.waitForWindow());
    ASSERT_TRUE(again.place(1400, 900));
    const bool restored = shows(
        display, shots.path(),
        [&](const QImage &s) { return near(s.pixel(340, 450), border) && !near(s.pixel(300, 450), border); }, shot);
    keep(shot, QStringLiteral("shell program again"));
    EXPECT_TRUE(restored) << "the divider is not back at x = 340";
    EXPECT_EQ(jq(home.path(), QStringLiteral(".openApp.value")), opened);
}

TEST(ShellProgram, LightThemeChatOverTheWorkspaceCastsItsShadow)
{
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir home;
    QTemporaryDir units;
    QTemporaryDir shots;
    seedHome(home.path());
    writePreferences(home.path(), QJsonObject{{"chatOpen", QJsonObject{{"type", "bool"}, {"value", true}}}});
    const Palette light = buildAppTheme(false, false).palette;
    const QRgb ground = light.rgba(PaletteRole::background) | 0xFF000000u;
    const QRgb border = over(light.rgba(PaletteRole::border), ground);
    {
        // Light and plain first: at 1200 the chat lies over the workspace from x = 820, its
        // left border there and a shadow darkening the columns left of it.
        AppSettings values = defaultSettings();
        values.themeMode = EThemeMode::light;
        values.look = ELook::plain;
        QFile settings(QDir(home.path()).filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QByteArray::fromStdString(settingsToJson(values).dump(2) + "\n"));
    }
    QImage shot;
    {
        Program program(display, home.path(), units.path());
        ASSERT_TRUE(program.waitForWindow());
        ASSERT_TRUE(program.place(1200, 900));
        const bool over1200 = shows(
            display, shots.path(),
            [&](const QImage &s) { return near(s.pixel(264, 450), border) && near(s.pixel(820, 450), border); }, shot);
        keep(shot, QStringLiteral("shell program 1200 light"));
        ASSERT_TRUE(over1200) << colourText(shot.pixel(820, 450)).toStdString();
        EXPECT_LT(qGray(shot.pixel(818, 450)), qGray(shot.pixel(700, 450)));
        EXPECT_TRUE(near(shot.pixel(700, 450), ground));
    }
}
