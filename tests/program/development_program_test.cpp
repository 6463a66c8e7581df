// The development section in the real Quorvel program on a private X display (xcb, no
// window manager), driven by xdotool over a fresh home, the section asked for from the
// environment: the switch opens the test file and shows the page again with "Fill" and
// "Clear" (the controls found on the screen as bands of ink in their column); "Fill" gives the shell the heavy user's apps; "Clear" empties the test file
// while the main file keeps its bytes. The screen is waited on shot by shot (ImageMagick's
// import), the files by sqlite3, never by time.
#include "tests/program/screen_driver.h"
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
} // namespace

TEST(DevelopmentProgram, TheTestDatabaseIsSwitchedToFilledAndClearedTheMainFileKeepsItsBytes)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    QDir().mkpath(shots);
    const QString shot = QDir(shots).filePath(QStringLiteral("development_program.png"));
    const QString mainFile = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite"));
    const QString testFile = QDir(home.path()).filePath(QStringLiteral("quorvel_app_db_test.sqlite"));
    markOnboardingDone(home.path());
    // The section is asked for from the environment, which the program takes from this one.
    qputenv("QUORVEL_DEVELOPER_SECTION", "1");
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    const QString id = placeWindow(display);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(spinUntil([&] {
        const auto info = display.windowNamed(QStringLiteral("Quorvel"));
        return info && info->width == 1280 && info->height == 800;
    }));

    // The shell, empty: no apps in the sidebar's list.
    const QRect addButton(190, 62, 66, 35);
    const QRect sidebarApps(12, 140, 236, 140);
    ASSERT_TRUE(shows(display, shot, inkAt(addButton)));
    QImage shell;
    ASSERT_TRUE(settles(display, shot, shell));
    ASSERT_FALSE(inkAt(sidebarApps)(shell));

    // Settings from the sidebar's foot, then the development section at the list's end.
    // The first click can come before the new window takes input: it waits for the page.
    const QRect pageList(150, 135, 100, 320);
    ASSERT_TRUE(clickUntil(display, shot, QPoint(90, 769), inkAt(pageList)));
    QImage general;
    ASSERT_TRUE(settles(display, shot, general));
    clickAt(display, QPoint(216, 494));
    // The section is shown once the page beside the list changes, not merely once the
    // screen stands still (it stands still before the click is taken, too).
    ASSERT_TRUE(shows(display, shot, changedAt(general, QRect(260, 100, 1020, 700))))
        << "the development section did not open";
    QImage mainPage;
    ASSERT_TRUE(settles(display, shot, mainPage));
    mainPage.save(QDir(shots).filePath(QStringLiteral("development_program_main.png")));
    const QList<int> mainControls = controlLines(mainPage);
    ASSERT_EQ(mainControls.size(), 2) << "over the main database: the switch and Show again";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(mainFile); }));

    // The switch: the services open the test file and the page comes back with Fill and Clear.
    clickAt(display, QPoint(1091, mainControls[0]));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(testFile); })) << "the test file was not opened";
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return controlLines(now).size() == 4; }))
        << "the page did not come back with Fill and Clear";
    QImage testPage;
    ASSERT_TRUE(settles(display, shot, testPage));
    testPage.save(QDir(shots).filePath(QStringLiteral("development_program_test.png")));
    const QList<int> testControls = controlLines(testPage);
    ASSERT_EQ(testControls.size(), 4);
    const QByteArray mainBefore = sha256(mainFile);

    // "Fill": the heavy user's apps in the test file, and in the shell after Escape.
    clickAt(display, QPoint(1090, testControls[2]));
    ASSERT_TRUE(spinUntil([&] { return count(testFile, "d_b_app_items") == "3"; }, std::chrono::seconds(60)));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return controlLines(now).size() == 4; }));
    QImage filled;
    ASSERT_TRUE(settles(display, shot, filled));
    pressKey(display, QStringLiteral("Escape"));
    ASSERT_TRUE(shows(display, shot, inkAt(sidebarApps))) << "the shell shows no apps after Fill";
    ASSERT_TRUE(settles(display, shot, filled));
    filled.save(QDir(shots).filePath(QStringLiteral("development_program_filled.png")));

    // "Clear", from the page opened again: every table of the test file empty.
    clickAt(display, QPoint(90, 769));
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return controlLines(now).size() == 4; }));
    QImage reopened;
    ASSERT_TRUE(settles(display, shot, reopened));
    clickAt(display, QPoint(1090, controlLines(reopened).value(3)));
    ASSERT_TRUE(spinUntil([&] { return count(testFile, "d_b_app_items") == "0"; }, std::chrono::seconds(60)));
    for (const QString &table :
         sqliteShellLines(testFile, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        EXPECT_EQ(count(testFile, table), "0") << table.toStdString();
    EXPECT_EQ(sha256(mainFile), mainBefore);
    EXPECT_TRUE(program.isRunning());
}
