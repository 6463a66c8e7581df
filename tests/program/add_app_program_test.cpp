// The real Quorvel program on a private X display over a home routed to the fake store:
// xdotool opens the sidebar's add menu and its add entry, types a name, Enter, and clicks
// the first found app; the sqlite3 program then reads the app from the home's database.
// ImageMagick's import takes the dialog with its results and the sidebar after the add
// (into QUORVEL_SHOT_DIR when set). The screen is waited on shot by shot, never by time.
#include "tests/app/ui/adding/store_home.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::test;

TEST(AddAppProgram, ANameTypedInTheAddDialogTracksTheFirstFoundApp)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    StoreHome home(10, false);
    ASSERT_TRUE(home.isReady());
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    markOnboardingDone(home.path());
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    const QString id = placeWindow(display);
    ASSERT_FALSE(id.isEmpty());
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
    const auto shellDrawn = inkAt(addButton);
    QImage empty;
    ASSERT_TRUE(shows(display, shot, shellDrawn)) << "the shell was never drawn";
    ASSERT_TRUE(settles(display, shot, empty)) << "the shell never settled";
    ASSERT_TRUE(shellDrawn(empty));
    // The dialog's panel, one colour of its own, over the drawn shell.
    const QRgb emptyPage = empty.pixel(dialogPanel.topLeft());
    ASSERT_FALSE(inkAt(dialogPanel)(empty));
    const auto dialogShows = [&](const QImage &now) {
        return shellDrawn(now) && !inkAt(dialogPanel)(now) && now.pixel(dialogPanel.topLeft()) != emptyPage;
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
                clickAt(display, QPoint(222, 79));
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
    pressKey(display, QStringLiteral("Return"));
    ASSERT_TRUE(spinUntil([&] { return home.requestLines().contains("search term=chess country=us"); }))
        << home.requestLines().join('\n').toStdString();
    QImage found;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) {
        return changedAt(dialog, firstRow)(now) && (found = now, true);
    })) << "no found rows";
    ASSERT_TRUE(settles(display, shot, found));
    found.save(QDir(shots).filePath(QStringLiteral("add_app_program_found.png")));

    // The first row: Chess Master, tracked as the user's own app in the markets of "us".
    clickAt(display, QPoint(640, 300));
    ASSERT_TRUE(
        spinUntil([&] { return !sqliteShell(database, QStringLiteral("select id from d_b_app_items")).isEmpty(); },
                  std::chrono::seconds(30)));
    EXPECT_EQ(sqliteShell(database,
                          QStringLiteral("select store, store_id, name, developer, kind, markets from d_b_app_items")),
              QStringLiteral("appStore|1000|Chess Master|Board Works|mine|[\"us\",\"ru\",\"kz\",\"by\"]"));

    // The sidebar lists the app, open, in its group.
    QImage after;
    ASSERT_TRUE(shows(display, shot, changedAt(empty, sidebarList))) << "the sidebar did not change";
    ASSERT_TRUE(settles(display, shot, after));
    after.save(QDir(shots).filePath(QStringLiteral("add_app_program_sidebar.png")));
    EXPECT_TRUE(program.isRunning());
    EXPECT_EQ(sqliteShell(database, QStringLiteral("select count(*) from d_b_app_items")), QStringLiteral("1"));
}
