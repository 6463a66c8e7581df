// The real Quorvel program on a private X display over the heavy user's database (one app,
// 1,500 phrases in each of five markets, thirty days of searches): the keywords page opens,
// a click on the first line opens its detail panel, a search typed into the toolbar filters
// that line out, and a click on the one line left moves the panel to it. The program lives
// through it and the panel shows the new phrase: its phrase field, selected with a triple
// click, hands the X selection its text, read by xclip. The screen is waited on shot by
// shot (ImageMagick's import), never by time.
#include "tests/program/program_settings.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/settings_json.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Three clicks in a row, as a person selects a field's whole text.
void tripleClickAt(const XDisplay &display, QPoint at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool(display,
            {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
}

// Puts a text in the X selection, as a program selecting it would: xclip keeps it until a
// program takes the selection.
void selectText(const XDisplay &display, const QString &text)
{
    QProcess xclip;
    xclip.setProcessEnvironment(onDisplay(display));
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("primary")});
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    if (!xclip.waitForFinished(15000))
        ADD_FAILURE() << "xclip did not take the selection";
}

// Places on the 1280 × 800 window (no frame), the app open on all its countries: the
// first line before and after the panel opens, the rows below that line, the panel's phrase
// field and the toolbar's search field beside the panel.
const QPoint firstLineAlone(700, 255);
const QPoint firstLineBesidePanel(560, 288);
const QRect belowFirstLineBesidePanel(300, 320, 480, 400);
const QPoint panelPhrase(1054, 215);
const QPoint searchField(580, 127);
const QRect workspaceArea(265, 100, 1015, 700);
const QRect panelArea(1280 - 16 - 404, 160, 404, 200);
// The footer's count of keywords, written once the table has its rows.
const QRect footerCount(285, 772, 240, 16);
// The app opens on its overview; its keywords are one tab away.
const QPoint keywordsTab(550, 26);
const QRect keywordsTabLabel(529, 20, 66, 12);

} // namespace

TEST(KeywordsProgram, APanelMovedToTheLineASearchLeftShowsItsPhraseAndTheProgramLives)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir home;
    QTemporaryDir units;
    seed::HeavyUserSizes sizes;
    sizes.days = 30;
    seed::writeHeavyUser(QDir(home.path()).filePath(QStringLiteral("quorvel_app_db.sqlite")), sizes);
    {
        // Its store is routed to a module: no strip of a store nothing reads moves the lines.
        AppSettings values = defaultSettings();
        routeEveryStore(values);
        ASSERT_TRUE(writeHomeSettings(home.path(), values));
    }
    const QString shots = shotDirectory(home.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("keywords_program.png"));
    // The phrase the panel shows: its field selected, the X selection read. The selection is
    // first given a text of no phrase, so clicks that selected nothing read as that, not as
    // the phrase selected before; so does one word of the phrase (the clicks taken as a
    // double click): the field is then read again once the screen is still. Only a whole
    // other phrase is the panel's, its line's click having met rows since replaced: then the
    // line is clicked again. Never otherwise: a click on the line a panel shows closes it.
    QString selected;
    const QString nothingSelected = QStringLiteral("(nothing selected)");
    const auto panelShows = [&](const QString &phrase, QPoint line) {
        return spinUntil(
            [&] {
                selectText(display, nothingSelected);
                tripleClickAt(display, panelPhrase);
                selected =
                    runOnDisplay(display, QStringLiteral("xclip"),
                                 {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
                if (selected == phrase)
                    return true;
                QImage before;
                settles(display, shot, before);
                const bool readFailed = selected == nothingSelected || phrase.split(u' ').contains(selected);
                if (!readFailed) {
                    clickAt(display, line);
                    if (shows(display, shot, changedAt(before, panelArea), std::chrono::seconds(10)))
                        settles(display, shot, before);
                }
                return false;
            },
            std::chrono::seconds(30));
    };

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

    // The only app opens on its keywords, sorted by volume: "free free 10" leads.
    QImage page;
    ASSERT_TRUE(shows(display, shot, inkAt(keywordsTabLabel), std::chrono::seconds(120))) << "no tabs";
    // The first click can come before the new window takes input: it is sent again while
    // the rows' count is not there, then the rows of so many phrases may still take long.
    ASSERT_TRUE(clickUntil(display, shot, keywordsTab, inkAt(footerCount)) ||
                shows(display, shot, inkAt(footerCount), std::chrono::seconds(120)))
        << "the rows never came";
    ASSERT_TRUE(settles(display, shot, page)) << "the page never settled";
    const QString first = QStringLiteral("free free 10");
    clickAt(display, firstLineAlone);
    QImage detail;
    ASSERT_TRUE(shows(display, shot, changedAt(page, panelArea))) << "no detail panel";
    ASSERT_TRUE(settles(display, shot, detail));
    ASSERT_TRUE(panelShows(first, firstLineBesidePanel)) << "the panel shows " << selected.toStdString();

    // A search that only one line of another phrase passes: the panel's line is gone.
    const QString other = QStringLiteral("chess master 11");
    clickAt(display, searchField);
    typeText(display, other);
    // Each key narrows the rows again: the search has ended when the line below the first
    // is empty.
    QImage filtered;
    ASSERT_TRUE(shows(display, shot, [](const QImage &now) { return !inkAt(belowFirstLineBesidePanel)(now); }))
        << "the search did not narrow the rows";
    ASSERT_TRUE(settles(display, shot, filtered));
    ASSERT_TRUE(program.isRunning()) << "the program ended at the search";

    // The line left, clicked: the panel follows it and the program is still there. A
    // click that came while the narrowed rows were still being laid out is sent again.
    ASSERT_TRUE(clickUntil(display, shot, firstLineBesidePanel, changedAt(filtered, panelArea)) || !program.isRunning())
        << "the panel never changed";
    ASSERT_TRUE(program.isRunning()) << "the program ended at the click";
    QImage moved;
    ASSERT_TRUE(settles(display, shot, moved));
    EXPECT_TRUE(panelShows(other, firstLineBesidePanel)) << "the panel shows " << selected.toStdString();
    EXPECT_TRUE(program.isRunning()) << "the program ended";
    QFile::copy(shot, QDir(shots).filePath(QStringLiteral("keywords_program_moved.png")));
}
