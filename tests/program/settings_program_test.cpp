// The settings page in the real Quorvel program on a private X display (xcb, no window
// manager), driven by xdotool over a fresh home: a click on the sidebar's "Settings" label
// opens the page; "Data sources", its "From a folder…", the Python store's folder typed into
// Qt's folder dialog and Enter add the module; Escape then closes the page. In the AI section
// the pointer resting on a cut line shows its hint, and a notch of the wheel scrolls the page
// with the hint kept on its row. The screen is waited on shot by shot (ImageMagick's
// import), never by time.
#include "app/core/settings/app_settings.h"
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quorvel::test;

TEST(SettingsProgram, TheSidebarLabelOpensThePageAndEscapeClosesItAfterAFolderWasChosen)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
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

namespace {

// The most that a notch of the wheel could move the page.
constexpr int mostScroll = 300;

// How far the content of a strip moved up from `before` to `after`: the least shift at
// which the two pictures agree, or none.
std::optional<int> scrolledBy(const QImage &before, const QImage &after, const QRect &strip)
{
    for (int dy = 1; dy <= mostScroll; ++dy) {
        bool same = true;
        for (int y = strip.top(); y <= strip.bottom() && same; ++y)
            for (int x = strip.left(); x <= strip.right() && same; ++x)
                same = after.pixel(x, y) == before.pixel(x, y + dy);
        if (same)
            return dy;
    }
    return std::nullopt;
}

// The box around every pixel of the area that differs between the two pictures.
QRect differingBox(const QImage &one, const QImage &other, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(SettingsProgram, TheHintOfACutRoleLineGoesAlongWithItsRowWhenTheWheelScrollsThePage)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("settings_hint_program.png"));
    markOnboardingDone(home.path());
    // The smart role's connection has a name too long for the line at the right of its
    // row; more connections under it give the page something to scroll.
    quorvel::AppSettings values;
    values.aiMode = quorvel::EAiMode::ai;
    quorvel::AiConnection wide;
    wide.id = QStringLiteral("wide");
    wide.service = quorvel::EAiService::otherService;
    wide.name = QStringLiteral("The shared model gateway of the marketing department, the analysts and the store "
                               "team in every country");
    wide.address = QStringLiteral("http://127.0.0.1:9/v1");
    wide.context = 16384;
    values.aiConnections.push_back(wide);
    const quorvel::EAiService locals[] = {quorvel::EAiService::ollama, quorvel::EAiService::lmStudio,
                                          quorvel::EAiService::otherLocal, quorvel::EAiService::codex};
    for (const quorvel::EAiService service : locals) {
        quorvel::AiConnection local;
        local.id = QStringLiteral("local%1").arg(values.aiConnections.size());
        local.service = service;
        local.name = QStringLiteral("Local %1").arg(values.aiConnections.size());
        local.context = 16384;
        values.aiConnections.push_back(local);
    }
    values.aiSmart = quorvel::AiRoleChoice{wide.id, QStringLiteral("a-model-with-a-long-name-of-its-own"),
                                           quorvel::EAiEffort::auto_};
    ASSERT_TRUE(writeHomeSettings(home.path(), values));
    ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
    ASSERT_FALSE(placeWindow(display).isEmpty());

    const QRect addButton(190, 62, 66, 35);
    const QRect pageList(150, 135, 100, 320);
    QImage shell;
    ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return inkAt(addButton)(now); }));
    ASSERT_TRUE(settles(display, shot, shell));
    ASSERT_TRUE(clickUntil(display, shot, QPoint(90, 769), inkAt(pageList))) << "the page did not open";
    QImage general;
    ASSERT_TRUE(settles(display, shot, general));
    // "AI" in the page's list of sections; its roles' group comes first.
    const QRect smartLine(780, 262, 310, 40); // the line at the right of the smart role's row
    clickAt(display, QPoint(183, 364));
    ASSERT_TRUE(shows(display, shot, changedAt(general, smartLine)));
    QImage page;
    ASSERT_TRUE(settles(display, shot, page));
    page.save(QDir(shots).filePath(QStringLiteral("settings_hint_page.png")));

    // The pointer rests on the cut line: its whole text shows in a hint under it.
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("281")});
    // Under the row's divider only the hint differs (the row itself takes the hover fill).
    const QRect underTheRow(560, 326, 580, 100);
    ASSERT_TRUE(shows(display, shot, changedAt(page, underTheRow), std::chrono::seconds(15)))
        << "no hint over the cut line";
    QImage hinted;
    ASSERT_TRUE(settles(display, shot, hinted));
    hinted.save(QDir(shots).filePath(QStringLiteral("settings_hint_shown.png")));
    const QRect hint = differingBox(page, hinted, underTheRow);
    ASSERT_GE(hint.width(), 150) << "no box of a hint";
    // A hint is at most 340 wide, its shadow around it.
    ASSERT_LE(hint.width(), 440) << "more changed than a hint";

    // A notch of the wheel where the pointer rests scrolls the page; the hint stays with
    // its row, moved as far as the row.
    xdotool(display, {QStringLiteral("click"), QStringLiteral("5")});
    const QRect icons(396, 150, 36, 560); // the rows' icon tiles, left of any hint
    ASSERT_TRUE(shows(display, shot, changedAt(hinted, icons))) << "the wheel did not scroll the page";
    QImage scrolled;
    ASSERT_TRUE(settles(display, shot, scrolled));
    scrolled.save(QDir(shots).filePath(QStringLiteral("settings_hint_scrolled.png")));
    const std::optional<int> moved = scrolledBy(hinted, scrolled, icons.adjusted(0, 0, 0, -mostScroll));
    ASSERT_TRUE(moved) << "the rows did not move as one";
    const QRect inside = hint.adjusted(6, 6, -6, -6);
    EXPECT_EQ(scrolled.copy(inside.translated(0, -*moved)), hinted.copy(inside))
        << "the hint did not go along with its row (" << *moved << " up)";
    EXPECT_TRUE(program.isRunning());
}
