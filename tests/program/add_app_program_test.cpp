// The real Quorvel program on a private X display over a home routed to the fake store:
// xdotool opens the sidebar's add menu and its add entry, types a name, Enter, and clicks
// the first found app; the sqlite3 program then reads the app from the home's database.
// ImageMagick's import takes the dialog with its results and the sidebar after the add
// (into QUORVEL_SHOT_DIR when set). The screen is waited on shot by shot, never by time.
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::test;

// Failures print the texts themselves.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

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

QImage screenshot(const XDisplay &display, const QString &path)
{
    QFile::remove(path);
    run(display, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    // import writes a palette PNG when the screen has few colours: compare pixels, not files.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

QString sqlite(const QString &file, const QString &query)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, query});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The program over a home, ended by SIGTERM.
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

// The screen, shot again until the probe holds on it.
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

// The screen once two shots in a row are the same (fades and first frames are over).
bool settles(const XDisplay &display, const QString &path, QImage &last)
{
    last = QImage();
    return shows(display, path, [&](const QImage &now) { return now == last || (last = now, false); });
}

// A part of the screen differs from what it was.
std::function<bool(const QImage &)> changedAt(const QImage &before, QRect area)
{
    const QImage was = before.copy(area);
    return [was, area](const QImage &shot) { return shot.copy(area) != was; };
}

// Every pixel of the area is the same colour.
bool isOneColour(const QImage &shot, QRect area)
{
    const QRgb first = shot.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(x, y) != first)
                return false;
    return true;
}

TEST(AddAppProgram, ANameTypedInTheAddDialogTracksTheFirstFoundApp)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(10, false);
    ASSERT_TRUE(home.isReady());
    QTemporaryDir units;
    const QString shots =
        qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : home.path();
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
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto info = display.windowNamed(QStringLiteral("Quorvel"));
            return info && info->x == 0 && info->y == 0 && info->width == 1280 && info->height == 800;
        },
        std::chrono::seconds(10)));
    // The program's database, wherever the home keeps it.
    QString database;
    ASSERT_TRUE(spinUntil([&] {
        QDirIterator files(home.path(), {QStringLiteral("*.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
        database = files.hasNext() ? files.next() : QString();
        return !database.isEmpty();
    }));
    const QString shot = QDir(shots).filePath(QStringLiteral("add_app_program.png"));
    // The empty shell, its sidebar's "Add" button at 222, 79 (the window has no frame).
    const QRect addButton(190, 62, 66, 35);
    const QRect menuArea(190, 105, 140, 115);
    // Empty in the dialog before a search, below its hint; the shell's page there is empty too.
    const QRect dialogPanel(360, 540, 200, 80);
    const QRect firstRow(365, 275, 550, 50);
    const QRect sidebarList(0, 100, 264, 200);
    // A window not drawn yet is one colour, and as still as a drawn one: the shell is
    // there once its "Add" button is.
    const auto shellDrawn = [&](const QImage &now) { return !isOneColour(now, addButton); };
    QImage empty;
    ASSERT_TRUE(shows(display, shot, shellDrawn)) << "the shell was never drawn";
    ASSERT_TRUE(settles(display, shot, empty)) << "the shell never settled";
    ASSERT_TRUE(shellDrawn(empty));
    // The dialog's panel, one colour of its own, over the drawn shell.
    const QRgb emptyPage = empty.pixel(dialogPanel.topLeft());
    ASSERT_TRUE(isOneColour(empty, dialogPanel));
    const auto dialogShows = [&](const QImage &now) {
        return shellDrawn(now) && isOneColour(now, dialogPanel) && now.pixel(dialogPanel.topLeft()) != emptyPage;
    };

    // The menu, its first entry, and the dialog with the search field focused. The window
    // takes the focus first: a popup opened before it would close when it does.
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    // Under no window manager the menu sometimes closes again as it opens: it is opened
    // again (only while none shows, so a click never closes one) until it is still open
    // with the pointer over its entry.
    const auto openMenuOverItsEntry = [&] {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!changedAt(empty, menuArea)(screenshot(display, shot))) {
                xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("222"), QStringLiteral("79")});
                xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
            }
            QImage menu;
            if (!shows(display, shot, changedAt(empty, menuArea), std::chrono::seconds(10)) ||
                !settles(display, shot, menu))
                continue;
            xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("270"), QStringLiteral("127")});
            QImage shown;
            if (settles(display, shot, shown) && changedAt(empty, menuArea)(shown))
                return true;
        }
        return false;
    };
    // The entry's click may be lost the same way: the menu is opened again while no
    // dialog came.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        if (dialogShows(screenshot(display, shot))) {
            opened = true;
            break;
        }
        ASSERT_TRUE(openMenuOverItsEntry()) << "the add menu never stayed open";
        xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
        opened = shows(display, shot, dialogShows, std::chrono::seconds(10));
    }
    ASSERT_TRUE(opened) << "no add dialog";
    // The dialog fades in: its empty results area settles before the search.
    QImage dialog;
    ASSERT_TRUE(settles(display, shot, dialog));
    ASSERT_TRUE(dialogShows(dialog));

    xdotool(display, {QStringLiteral("type"), QStringLiteral("chess")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(spinUntil([&] { return home.requestLines().contains("search term=chess country=us"); }))
        << home.requestLines().join('\n').toStdString();
    QImage found;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) {
        return changedAt(dialog, firstRow)(now) && (found = now, true);
    })) << "no found rows";
    ASSERT_TRUE(settles(display, shot, found));
    found.save(QDir(shots).filePath(QStringLiteral("add_app_program_found.png")));

    // The first row: Chess Master, tracked as the user's own app in the markets of "us".
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("300")});
    xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(spinUntil([&] { return !sqlite(database, QStringLiteral("select id from d_b_app_items")).isEmpty(); },
                          std::chrono::seconds(30)));
    EXPECT_EQ(
        sqlite(database, QStringLiteral("select store, store_id, name, developer, kind, markets from d_b_app_items")),
        QStringLiteral("appStore|1000|Chess Master|Board Works|mine|[\"us\",\"ru\",\"kz\",\"by\"]"));

    // The sidebar lists the app, open, in its group.
    QImage after;
    ASSERT_TRUE(shows(display, shot, changedAt(empty, sidebarList))) << "the sidebar did not change";
    ASSERT_TRUE(settles(display, shot, after));
    after.save(QDir(shots).filePath(QStringLiteral("add_app_program_sidebar.png")));
    EXPECT_TRUE(program.isRunning());
    EXPECT_EQ(sqlite(database, QStringLiteral("select count(*) from d_b_app_items")), QStringLiteral("1"));
}

} // namespace
