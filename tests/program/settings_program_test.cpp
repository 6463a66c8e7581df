// The settings page in the real Quorvel program on a private X display (xcb, no window
// manager), driven by xdotool over a fresh home: a click on the sidebar's "Settings" label
// opens the page; "Data sources", its "From a folder…", the Python store's folder typed into
// Qt's folder dialog and Enter add the module; Escape then closes the page. The screen is
// waited on shot by shot (ImageMagick's import), never by time.
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::test;

TEST(SettingsProgram, TheSidebarLabelOpensThePageAndEscapeClosesItAfterAFolderWasChosen)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots =
        qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : home.path();
    const QString shot = QDir(shots).filePath(QStringLiteral("settings_program.png"));
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    const QString id = placeWindow(display);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(spinUntil([&] {
        const auto info = display.windowNamed(QStringLiteral("Quorvel"));
        return info && info->width == 1280 && info->height == 800;
    }));

    // The empty shell: its sidebar's "Add" button drawn; the page's list column is empty.
    const QRect addButton(190, 62, 66, 35);
    const QRect pageList(150, 135, 100, 320); // left of the sidebar's border
    QImage shell;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return inkAt(addButton)(now); }));
    ASSERT_TRUE(settles(display, shot, shell));
    ASSERT_FALSE(inkAt(pageList)(shell));
    const auto pageShows = inkAt(pageList);

    // The word "Settings" at the sidebar's foot, right of its icon. The first click can
    // come before the new window takes input, so it waits for the page.
    ASSERT_TRUE(clickUntil(display, shot, QPoint(90, 769), pageShows)) << "the label did not open the page";
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));
    page.save(QDir(shots).filePath(QStringLiteral("settings_program_opened.png")));

    // Data sources, then the no-store panel's "From a folder…"; Qt's dialog comes as a
    // window of its own.
    clickAt(display, QPoint(215, 276));
    QImage sources;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now != page; }));
    ASSERT_TRUE(settles(display, shot, sources));
    clickAt(display, QPoint(600, 337));
    const QString dialogTitle = QStringLiteral("Choose the folder of a module — Quorvel");
    ASSERT_TRUE(answerFileDialog(display, shot, dialogTitle, QStringLiteral(QUORVEL_PYTHON_STORE)))
        << "no folder dialog";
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
    pressKey(display, QStringLiteral("Escape"));
    EXPECT_TRUE(shows(
        display, shot, [&](const QImage &now) { return !inkAt(pageList)(now); }, std::chrono::seconds(15)))
        << "Escape did not close the page";
    EXPECT_TRUE(program.isRunning());
}
