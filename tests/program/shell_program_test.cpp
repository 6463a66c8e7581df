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
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::test;

namespace {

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

void writeLook(const QString &home, EThemeMode mode, ELook look)
{
    AppSettings values = defaultSettings();
    values.themeMode = mode;
    values.look = look;
    QFile settings(QDir(home).filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QByteArray::fromStdString(settingsToJson(values).dump(2) + "\n"));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString jq(const QString &home, const QString &filter)
{
    QProcess process;
    process.start(QStringLiteral("jq"),
                  {QStringLiteral("-c"), filter, QDir(home).filePath(QStringLiteral("preferences.json"))});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// How a start differs from the plain one.
struct StartOptions
{
    // Runs the program through this command line (the program's path and arguments follow).
    QStringList wrapper;
    // Keeps standard error for errors() instead of passing it on.
    bool keepErrors = false;
};

class Program
{
public:
    Program(const XDisplay &display, const QString &home, const QString &units, const StartOptions &options = {})
        : m_display(display)
    {
        QProcessEnvironment environment = onDisplay(display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        markOnboardingDone(home);
        environment.insert(QStringLiteral("QUORVEL_HOME"), home);
        environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), units);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(options.keepErrors ? QProcess::SeparateChannels
                                                           : QProcess::ForwardedErrorChannel);
        if (options.wrapper.isEmpty())
            m_process.start(QStringLiteral(QUORVEL_PROGRAM), QStringList());
        else
            m_process.start(options.wrapper.first(), options.wrapper.mid(1) << QStringLiteral(QUORVEL_PROGRAM));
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

    // Places the window at 0, 0 with the size and waits for the program's picture at it.
    bool place(int width, int height)
    {
        m_window = placeWindow(m_display, QSize(width, height));
        return !m_window.isEmpty();
    }

    void xdotool(const QStringList &arguments) { quorvel::test::xdotool(m_display, arguments); }
    QString window() const { return m_window; }
    qint64 processId() const { return m_process.processId(); }
    // Standard error so far, with StartOptions::keepErrors.
    QString errors()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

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
    QString m_errors;
};

// The file the screen is shot into in a folder.
QString screenFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("screen.png"));
}

// Waits until the probe holds on a fresh screenshot; `shot` is the last one taken.
bool shows(const XDisplay &display, const QString &folder, const std::function<bool(const QImage &)> &probe,
           QImage &shot)
{
    return quorvel::test::shows(
        display, screenFile(folder),
        [&](const QImage &now) {
            shot = now;
            return probe(now);
        },
        std::chrono::seconds(20));
}

void keep(const QImage &shot, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("QUORVEL_SHOT_DIR"); !dir.isEmpty() && !shot.isNull())
        shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8;
}

// The runs of pixels down column x, from y = top to bottom (exclusive), that stand out
// from the ground, as (first y, length).
std::vector<std::pair<int, int>> runsDown(const QImage &shot, int x, int top, int bottom, QRgb ground)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        if (!differs(shot.pixel(x, y), ground))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == y)
            ++runs.back().second;
        else
            runs.emplace_back(y, 1);
    }
    return runs;
}

// The home's database file, for the sqlite3 command line tool.
QString databaseOf(const QString &home)
{
    const QStringList files = QDir(home).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    return files.isEmpty() ? QString() : QDir(home).filePath(files.first());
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
        // The divider column at x = 300 (not 299), the chat's at x = 1019 then its 380 columns;
        // a frame drawn while the window is still placed may show a divider beside them.
        const bool wide = shows(
            display, shots.path(),
            [&](const QImage &s) {
                return near(s.pixel(300, 450), border) && near(s.pixel(1019, 450), border) &&
                    !near(s.pixel(299, 450), border) && !near(s.pixel(1018, 450), border) &&
                    !near(s.pixel(1020, 450), border);
            },
            shot);
        keep(shot, QStringLiteral("shell program 1400"));
        ASSERT_TRUE(wide) << colourText(shot.pixel(300, 450)).toStdString() << " want "
                          << colourText(border).toStdString()
                          << "; beside: " << colourText(shot.pixel(299, 450)).toStdString() << " "
                          << colourText(shot.pixel(1018, 450)).toStdString() << " "
                          << colourText(shot.pixel(1020, 450)).toStdString();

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
        // Folder 1's rows start below the header (52), search row (51) and folder title (30),
        // 50 apart: the third from y = 233.
        program.xdotool({QStringLiteral("mousemove"), QStringLiteral("120"), QStringLiteral("256")});
        program.xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(spinUntil(
            [&] {
                return jq(home.path(), QStringLiteral(".openApp.value")) != QStringLiteral("\"a01\"") &&
                    !jq(home.path(), QStringLiteral(".openApp.value")).isEmpty() &&
                    jq(home.path(), QStringLiteral(".openApp.value")) != QStringLiteral("null");
            },
            std::chrono::seconds(10)));
        keep(screenshot(display, screenFile(shots.path())), QStringLiteral("shell program clicked"));
    }
    const QString opened = jq(home.path(), QStringLiteral(".openApp.value"));
    EXPECT_EQ(jq(home.path(), QStringLiteral("[.sidebarWidth.value, .chatOpen.value]")), QStringLiteral("[340,true]"));

    Program again(display, home.path(), units.path());
    ASSERT_TRUE(again.waitForWindow());
    ASSERT_TRUE(again.place(1400, 900));
    // The divider at 340 again, and the clicked row (y = 256) shows selected, the first
    // app's row (y = 156) not.
    const QRgb selected = over(palette.rgba(PaletteRole::selectedFill), ground);
    const bool restored = shows(
        display, shots.path(),
        [&](const QImage &s) {
            return near(s.pixel(340, 450), border) && !near(s.pixel(300, 450), border) &&
                near(s.pixel(250, 256), selected) && near(s.pixel(250, 156), ground);
        },
        shot);
    keep(shot, QStringLiteral("shell program again"));
    EXPECT_TRUE(restored) << "the divider is not back at x = 340, or the clicked app is not selected: "
                          << colourText(shot.pixel(250, 256)).toStdString() << " want "
                          << colourText(selected).toStdString();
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
    // Light and plain: at 1200 the chat lies over the workspace from x = 820, its left
    // border there and a shadow darkening the columns left of it.
    writeLook(home.path(), EThemeMode::light, ELook::plain);
    QImage shot;
    {
        Program program(display, home.path(), units.path());
        ASSERT_TRUE(program.waitForWindow());
        ASSERT_TRUE(program.place(1200, 900));
        // A frame with both borders can come before the rest of the window is drawn, so
        // the wait is for the whole picture: both borders, the plain ground at 700 and
        // the shadow darker than it just left of the chat.
        const bool over1200 = shows(
            display, shots.path(),
            [&](const QImage &s) {
                return near(s.pixel(264, 450), border) && near(s.pixel(820, 450), border) &&
                    near(s.pixel(700, 450), ground) && qGray(s.pixel(818, 450)) < qGray(s.pixel(700, 450));
            },
            shot);
        keep(shot, QStringLiteral("shell program 1200 light"));
        EXPECT_TRUE(over1200) << "at 820 " << colourText(shot.pixel(820, 450)).toStdString() << ", at 818 "
                              << colourText(shot.pixel(818, 450)).toStdString() << ", at 700 "
                              << colourText(shot.pixel(700, 450)).toStdString() << " want "
                              << colourText(ground).toStdString();
    }
}

// Under the glass look, dark and light, the sidebar sits in a panel 8 pixels in from the
// window's left, top and bottom edges, sidebarWidth - 7 = 293 wide; its region still takes
// 301 columns, the workspace's start.
TEST(ShellProgram, GlassSidebarPanelStartsEightInAndIs293Wide)
{
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    for (const EThemeMode mode : {EThemeMode::dark, EThemeMode::light}) {
        const bool dark = mode == EThemeMode::dark;
        SCOPED_TRACE(dark ? "dark glass" : "light glass");
        QTemporaryDir home;
        QTemporaryDir units;
        QTemporaryDir shots;
        seedHome(home.path());
        writeLook(home.path(), mode, ELook::glass);
        Program program(display, home.path(), units.path());
        ASSERT_TRUE(program.waitForWindow());
        ASSERT_TRUE(program.place(1400, 900));
        QImage shot;
        // At the settings row's height the panel's edges at x = 8 and 300, the page at 7 and
        // 301; down x = 150 its edges at y = 8 and 891.
        const int y = 860;
        const auto panelEdges = [&](const QImage &s) {
            return differs(s.pixel(8, y), s.pixel(7, y)) && differs(s.pixel(300, y), s.pixel(301, y)) &&
                near(s.pixel(7, y), s.pixel(301, y)) && differs(s.pixel(150, 8), s.pixel(150, 7)) &&
                differs(s.pixel(150, 891), s.pixel(150, 892));
        };
        const bool panel = shows(display, shots.path(), panelEdges, shot);
        keep(shot, QStringLiteral("shell program glass ") + QLatin1String(dark ? "dark" : "light"));
        EXPECT_TRUE(panel) << colourText(shot.pixel(7, y)).toStdString() << " "
                           << colourText(shot.pixel(8, y)).toStdString() << " | "
                           << colourText(shot.pixel(300, y)).toStdString() << " "
                           << colourText(shot.pixel(301, y)).toStdString();

        // Folded, the rail is one glass panel from x = 8 to 80; in the dark, beside its icons
        // (x = 12) the panel's ground stands out from the page (x = 4), as nothing opaque
        // lies over it (the light panel is too near the page to tell).
        program.xdotool({QStringLiteral("windowfocus"), program.window()});
        program.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        const bool rail = shows(
            display, shots.path(),
            [&](const QImage &s) {
                const bool ground =
                    !dark || (differs(s.pixel(12, 450), s.pixel(4, 450)) && differs(s.pixel(12, 300), s.pixel(4, 300)));
                return differs(s.pixel(80, y), s.pixel(81, y)) && !differs(s.pixel(300, y), s.pixel(301, y)) && ground;
            },
            shot);
        keep(shot, QStringLiteral("shell program glass rail ") + QLatin1String(dark ? "dark" : "light"));
        EXPECT_TRUE(rail) << colourText(shot.pixel(12, 450)).toStdString() << " beside the icons, "
                          << colourText(shot.pixel(4, 450)).toStdString() << " the page";
    }
}

// Folded: the 80-wide rail, its divider at x = 80, and the 20 apps as icons in 5 blocks of
// 4, one line between blocks (a window tall enough for all of them).
TEST(ShellProgram, FoldedRailShowsTwentyIconsInFiveBlocks)
{
    XDisplay display(1920, 1440);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir home;
    QTemporaryDir units;
    QTemporaryDir shots;
    seedHome(home.path());
    writePreferences(home.path(), QJsonObject{{"sidebarFolded", QJsonObject{{"type", "bool"}, {"value", true}}}});
    const Palette palette = buildAppTheme(true, false).palette;
    const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
    const QRgb border = over(palette.rgba(PaletteRole::border), ground);
    Program program(display, home.path(), units.path());
    ASSERT_TRUE(program.waitForWindow());
    const int height = 1360;
    ASSERT_TRUE(program.place(1400, height));

    // Down the rail's middle between its two buttons at the top and the tasks and settings
    // buttons at the foot: each icon a run of 32 (the open app's 48, its fill around it),
    // each line between blocks a run of 1.
    const int top = 86;
    const int bottom = height - 96;
    const auto icons = [&](const QImage &s) {
        std::vector<std::pair<int, int>> found;
        for (const auto &run : runsDown(s, 40, top, bottom, ground))
            if (run.second >= 20)
                found.push_back(run);
        return found;
    };
    const auto lines = [&](const QImage &s) {
        std::vector<int> found;
        for (const auto &run : runsDown(s, 40, top, bottom, ground))
            if (run.second <= 2)
                found.push_back(run.first);
        return found;
    };
    QImage shot;
    const bool rail = shows(
        display, shots.path(),
        [&](const QImage &s) {
            return near(s.pixel(80, 600), border) && !near(s.pixel(79, 600), border) &&
                !near(s.pixel(81, 600), border) && icons(s).size() == 20;
        },
        shot);
    keep(shot, QStringLiteral("shell program rail"));
    ASSERT_TRUE(rail) << "divider " << colourText(shot.pixel(80, 600)).toStdString() << ", " << icons(shot).size()
                      << " icons";
    const std::vector<int> between = lines(shot);
    ASSERT_EQ(between.size(), 4u);
    // Four icons in each block, the lines between them.
    std::vector<int> perBlock(5, 0);
    for (const auto &[y, length] : icons(shot)) {
        const auto block = std::count_if(between.begin(), between.end(), [y = y](int line) { return line < y; });
        ++perBlock[size_t(block)];
    }
    EXPECT_EQ(perBlock, (std::vector<int>{4, 4, 4, 4, 4}));
}

// Widths stored under another type, not as a typed entry, or negative are none: the default
// widths show (the divider at 300, the chat's at 1019), and the entries stay in the file.
// 1e308 is held in bounds: the sidebar 440 wide, the chat 640, too wide to stand beside the
// workspace, so it lies over it, 380 wide from x = 1020. An "openApp" naming no app, or not
// a text, opens the first app of the sidebar.
TEST(ShellProgram, StoredWidthsOfAnotherTypeAreNone)
{
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    const Palette palette = buildAppTheme(true, false).palette;
    const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
    const QRgb border = over(palette.rgba(PaletteRole::border), ground);
    struct Case
    {
        const char *what;
        QJsonValue width;
        QJsonValue openApp;
        int sidebarBorder = 300;
        int chatBorder = 1019;
    };
    const QJsonValue absent(QJsonValue::Undefined);
    const std::vector<Case> cases = {
        {"a string", QJsonObject{{"type", "real"}, {"value", "340"}}, QJsonObject{{"type", "text"}, {"value", "gone"}}},
        {"an object", QJsonObject{{"type", "real"}, {"value", QJsonObject{{"value", 340}}}},
         QJsonObject{{"type", "text"}, {"value", QJsonObject{{"id", "a03"}}}}},
        {"a list", QJsonObject{{"type", "real"}, {"value", QJsonArray{340}}},
         QJsonObject{{"type", "real"}, {"value", 3}}},
        {"a text entry", QJsonObject{{"type", "text"}, {"value", "340"}}, QJsonObject{{"type", "text"}, {"value", ""}}},
        {"a bare number", 340, absent},
        {"negative", QJsonObject{{"type", "real"}, {"value", -5}}, absent},
        {"1e308", QJsonObject{{"type", "real"}, {"value", 1e308}}, absent, 440, 1020},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        QTemporaryDir units;
        QTemporaryDir shots;
        seedHome(home.path());
        QJsonObject stored{{"chatOpen", QJsonObject{{"type", "bool"}, {"value", true}}},
                           {"sidebarWidth", c.width},
                           {"chatWidth", c.width}};
        if (!c.openApp.isUndefined())
            stored.insert(QStringLiteral("openApp"), c.openApp);
        writePreferences(home.path(), stored);
        const QString widths = jq(home.path(), QStringLiteral("[.sidebarWidth, .chatWidth]"));
        Program program(display, home.path(), units.path());
        ASSERT_TRUE(program.waitForWindow());
        ASSERT_TRUE(program.place(1400, 900));
        QImage shot;
        const bool defaults = shows(
            display, shots.path(),
            [&](const QImage &s) {
                for (const int x : {c.sidebarBorder, c.chatBorder})
                    if (!near(s.pixel(x, 450), border) || near(s.pixel(x - 1, 450), border) ||
                        near(s.pixel(x + 1, 450), border))
                        return false;
                return !near(s.pixel(340, 450), border);
            },
            shot);
        keep(shot, QStringLiteral("shell program stored ") + QString::fromLatin1(c.what));
        EXPECT_TRUE(defaults) << colourText(shot.pixel(c.sidebarBorder, 450)).toStdString() << " "
                              << colourText(shot.pixel(c.chatBorder, 450)).toStdString();
        // The first load opens the first app and writes "openApp"; the widths it could not
        // read stay as they were.
        EXPECT_TRUE(spinUntil([&] { return jq(home.path(), QStringLiteral(".openApp.value")) == "\"a01\""; }))
            << jq(home.path(), QStringLiteral(".openApp")).toStdString();
        EXPECT_EQ(jq(home.path(), QStringLiteral("[.sidebarWidth, .chatWidth]")), widths);
        program.stop();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    }
}

// The home turns read-only while the program runs: folding shows the rail at once and
// says once why it was not saved; unfolding again the same. The preferences file keeps
// its bytes, the database its rows, and the next start shows the stored layout.
TEST(ShellProgram, AReadOnlyHomeKeepsTheShownFoldAndLosesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only mount of the home needs root (root writes through permission bits)";
    XDisplay display(1920, 1080);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir home;
    QTemporaryDir units;
    QTemporaryDir shots;
    seedHome(home.path());
    const Palette palette = buildAppTheme(true, false).palette;
    const QRgb ground = palette.rgba(PaletteRole::background) | 0xFF000000u;
    const QRgb border = over(palette.rgba(PaletteRole::border), ground);
    const QRgb danger = palette.rgba(PaletteRole::danger) | 0xFF000000u;
    const QString prefsPath = QDir(home.path()).filePath(QStringLiteral("preferences.json"));
    StartOptions options;
    // A mount namespace of the program's own: the home can turn read-only for it alone.
    options.wrapper = {QStringLiteral("unshare"), QStringLiteral("-m")};
    options.keepErrors = true;
    QImage shot;
    {
        Program program(display, home.path(), units.path(), options);
        ASSERT_TRUE(program.waitForWindow());
        ASSERT_TRUE(program.place(1400, 900));
        ASSERT_TRUE(shows(
            display, shots.path(), [&](const QImage &s) { return near(s.pixel(300, 450), border); }, shot));
        ASSERT_TRUE(spinUntil([&] { return jq(home.path(), QStringLiteral(".openApp.value")) == "\"a01\""; }));
        const QByteArray before = fileBytes(prefsPath);
        const QStringList filesBefore = QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // A read-only mount of the home laid over it: what the program opens from now on is
        // read-only (its open database and lock stay as they were, on the mount below).
        QProcess remount;
        remount.start(QStringLiteral("nsenter"),
                      {QStringLiteral("-t"), QString::number(program.processId()), QStringLiteral("-m"),
                       QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\""), home.path()});
        ASSERT_TRUE(remount.waitForFinished(10000));
        ASSERT_EQ(remount.exitCode(), 0) << remount.readAllStandardError().toStdString();
        const auto notices = [&] { return int(program.errors().count(QStringLiteral("Notice: "))); };
        const int noticesBefore = notices();

        // The rail shows, an error notice stands at the bottom, and only one was posted.
        program.xdotool({QStringLiteral("windowfocus"), program.window()});
        program.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        const auto noticeShown = [&](const QImage &s) {
            for (int y = 900 - 24 - 60; y < 900 - 24; ++y)
                if (near(s.pixel(700, y), danger))
                    return true;
            return false;
        };
        const bool folded = shows(
            display, shots.path(),
            [&](const QImage &s) {
                return near(s.pixel(80, 450), border) && !near(s.pixel(300, 450), border) && noticeShown(s);
            },
            shot);
        keep(shot, QStringLiteral("shell program read-only folded"));
        EXPECT_TRUE(folded) << "no rail at x = 80 or no error notice";
        EXPECT_TRUE(spinUntil([&] { return notices() == noticesBefore + 1; }));
        EXPECT_TRUE(program.errors().contains(QStringLiteral("Notice: The preferences cannot be saved")))
            << program.errors().toStdString();

        // Unfolding: the sidebar again, one more notice.
        program.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        EXPECT_TRUE(shows(
            display, shots.path(),
            [&](const QImage &s) { return near(s.pixel(300, 450), border) && !near(s.pixel(80, 450), border); }, shot));
        EXPECT_TRUE(spinUntil([&] { return notices() == noticesBefore + 2; }));
        spinUntil([] { return false; }, std::chrono::milliseconds(500)); // no late third
        EXPECT_EQ(notices(), noticesBefore + 2) << program.errors().toStdString();
        EXPECT_EQ(fileBytes(prefsPath), before);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), filesBefore);
        program.stop();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    }
    const QString database = databaseOf(home.path());
    EXPECT_EQ(sqliteShell(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(sqliteShell(database, QStringLiteral("SELECT count(*) FROM d_b_app_items")), QStringLiteral("20"));

    // The next start, in a writable home, shows what was stored: unfolded.
    Program again(display, home.path(), units.path());
    ASSERT_TRUE(again.waitForWindow());
    ASSERT_TRUE(again.place(1400, 900));
    EXPECT_TRUE(shows(
        display, shots.path(), [&](const QImage &s) { return near(s.pixel(300, 450), border); }, shot));
    EXPECT_EQ(jq(home.path(), QStringLiteral(".sidebarFolded")), QStringLiteral("null"));
}
