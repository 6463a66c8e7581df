// The settings page's "Data sources" and "Numbers" sections in the real Quorvel program on a
// private X display, dark and light, over a home whose settings hold the Python store module
// (App Store and Google Play read through it), the Python numbers module (App Store's main
// volume) and a module whose folder is gone; Google Play's main difficulty names a module
// nobody has any more. Shot by ImageMagick's import and probed by pixels at places read off
// the shots: the module rows' state dots, the store table's marks, the main source's switch
// (on and disabled) and the gone line in the low-score colour.
#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_json.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/core/palette.h"
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int screenWidth = 1280;
constexpr int screenHeight = 800;

QString fixtureModule(const QString &name)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + name;
}

// The home's settings: the two fixture modules and one whose folder is gone, in the mode's
// plain look; App Store's main volume is the numbers module's, Google Play's main
// difficulty a module's that is not there.
void writeSettings(const QString &home, EThemeMode mode)
{
    AppSettings settings = defaultSettings();
    settings.themeMode = mode;
    settings.look = ELook::plain;
    const QDateTime moment(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    for (const QString &id : {QStringLiteral("python-store"), QStringLiteral("python-numbers")})
        settings = settingsWithModule(settings, InstalledModule{id, fixtureModule(id), {}, std::nullopt},
                                      readModuleFolder(fixtureModule(id)), moment);
    settings.modules.push_back(
        {QStringLiteral("gone-module"), QDir(home).filePath(QStringLiteral("no-such-folder")), {}, std::nullopt});
    settings.leads.byStore[EStore::appStore] = NumberLeadPair{NumberLead::source(QStringLiteral("python-numbers")), {}};
    settings.leads.byStore[EStore::googlePlay] = NumberLeadPair{{}, NumberLead::source(QStringLiteral("retired"))};
    QFile file(QDir(home).filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump(2) + "\n"));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of the area are the colour, give or take the tolerance.
int pixelsOf(const QImage &shot, QRect area, QRgb colour, int tolerance = 8)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(shot.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// How many pixels of the area are the colour blended over the area's ground by at least
// `least` of it: antialiased small text in that colour, whose ink is never quite pure.
int inkOf(const QImage &shot, QRect area, QRgb colour, double least = 0.4)
{
    const QRgb ground = shot.pixel(area.topLeft());
    const int channels[3][2] = {
        {qRed(ground), qRed(colour)}, {qGreen(ground), qGreen(colour)}, {qBlue(ground), qBlue(colour)}};
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            const int values[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            // The share of the colour, from the channel that moves the most; the others must
            // lie on the same blend.
            int widest = 0;
            for (int c = 1; c < 3; ++c)
                if (std::abs(channels[c][1] - channels[c][0]) > std::abs(channels[widest][1] - channels[widest][0]))
                    widest = c;
            const double span = channels[widest][1] - channels[widest][0];
            if (span == 0)
                continue;
            const double share = (values[widest] - channels[widest][0]) / span;
            bool onBlend = share >= least && share <= 1.05;
            for (int c = 0; c < 3 && onBlend; ++c)
                onBlend = std::abs(channels[c][0] + share * (channels[c][1] - channels[c][0]) - values[c]) <= 14;
            count += onBlend ? 1 : 0;
        }
    return count;
}

// Places on the 1280 × 800 window, read off its shots. The sidebar's "Settings" label and
// the page's list of sections.
const QPoint settingsLabel(90, 769);
const QPoint sourcesItem(215, 276);
const QPoint numbersItem(215, 312);
const QRect pageList(150, 135, 100, 320);
// The store table's heads, where each store's dot stands left of its name.
constexpr int appStoreColumn = 542;
constexpr int googlePlayColumn = 733;
constexpr int ruStoreColumn = 925;
QRect storeDot(int column)
{
    return QRect(column - 4, 257, 9, 9);
}
QRect notConnectedLine(int column)
{
    return QRect(column - 5, 272, 90, 12);
}
// The module rows' state dots, scrolled into view: a band down the rows, after the kind icons.
const QRect moduleDots(442, 300, 11, 340);
// The numbers section's rows: Google Play's line under its name, App Store's room there.
const QRect googlePlayGoneLine(400, 342, 370, 28);
const QRect appStoreUnderName(400, 292, 370, 14);
// The Python numbers row's two switches, 44 × 20.
const QRect mainVolumeSwitch(840, 634, 44, 20);
const QRect freeDifficultySwitch(998, 634, 44, 20);

// The middle rows of the round dots in the band, top first: runs of rows holding one of the
// colours whose middle row is at least 6 wide and whose first row at most 4 (a letter's top
// bar or stem in the colour is no dot).
QList<int> dotRows(const QImage &shot, QRect band, const QList<QRgb> &colours)
{
    const auto widthAt = [&](int y) {
        int width = 0;
        for (int x = band.left(); x <= band.right(); ++x)
            for (QRgb colour : colours)
                if (near(shot.pixel(x, y), colour, 8)) {
                    ++width;
                    break;
                }
        return width;
    };
    QList<int> middles;
    int start = -1;
    for (int y = band.top(); y <= band.bottom() + 1; ++y) {
        const bool ink = y <= band.bottom() && widthAt(y) > 0;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            const int middle = (start + y - 1) / 2;
            if (widthAt(middle) >= 6 && widthAt(start) <= 4)
                middles << middle;
            start = -1;
        }
    }
    return middles;
}

} // namespace

TEST(SourcesNumbersLook, TheSectionsShowTheirStatesInBothThemes)
{
    const QString shots = shotDirectory(QString());
    for (const bool dark : {true, false}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(theme.toStdString());
        const Palette &palette = Palette::of(dark, false);
        XDisplay display(screenWidth, screenHeight);
        ASSERT_TRUE(display.isRunning());
        QTemporaryDir home;
        QTemporaryDir units;
        writeSettings(home.path(), dark ? EThemeMode::dark : EThemeMode::light);
        const QString shot = QDir(home.path()).filePath(QStringLiteral("sections.png"));
        const auto keep = [&](const QImage &image, const QString &what) {
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("sources numbers %1 %2.png").arg(what, theme)));
        };

        markOnboardingDone(home.path());
        ProgramProcess program(display, QStringLiteral(QUORVEL_PROGRAM), home.path(), units.path());
        ASSERT_FALSE(placeWindow(display).isEmpty());
        // The empty shell, its sidebar's "Add" button drawn.
        const QRect addButton(190, 62, 66, 35);
        ASSERT_TRUE(shows(display, shot, inkAt(addButton)));
        keep(screenshot(display, shot), QStringLiteral("shell"));
        // The first click can come before the new window takes input: it waits for the page.
        ASSERT_TRUE(clickUntil(display, shot, settingsLabel, inkAt(pageList))) << "the page did not open";
        clickAt(display, sourcesItem);
        QImage sources;
        ASSERT_TRUE(settles(display, shot, sources));
        keep(sources, QStringLiteral("data sources"));
        const QRgb high = palette.rgba(PaletteRole::scoreHigh);
        const QRgb mid = palette.rgba(PaletteRole::scoreMid);
        const QRgb low = palette.rgba(PaletteRole::scoreLow);

        // The store table's marks: a dot before each store's name, the one nothing reads
        // with its "not connected" line, both in the low colour.
        struct Probe
        {
            const char *what;
            QRect area;
            QRgb colour;
            int least;
        };
        const Probe storeMarks[] = {
            {"App Store's dot", storeDot(appStoreColumn), high, 20},
            {"Google Play's dot", storeDot(googlePlayColumn), high, 20},
            {"RuStore's dot", storeDot(ruStoreColumn), low, 20},
        };
        for (const Probe &probe : storeMarks)
            EXPECT_GE(pixelsOf(sources, probe.area, probe.colour), probe.least) << probe.what;
        EXPECT_EQ(pixelsOf(sources, storeDot(appStoreColumn), low), 0);
        EXPECT_GE(inkOf(sources, notConnectedLine(ruStoreColumn), low), 40) << "RuStore's line";
        EXPECT_EQ(inkOf(sources, notConnectedLine(appStoreColumn), low), 0) << "App Store not connected";

        // The module rows below: the store module lacks a setting, the numbers module works,
        // the module whose folder is gone does not load; each dot in its state's colour.
        xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("750"), QStringLiteral("500")});
        for (int turn = 0; turn < 8; ++turn)
            xdotool(display, {QStringLiteral("click"), QStringLiteral("5")});
        xdotool(display,
                {QStringLiteral("mousemove"), QString::number(screenWidth - 2), QString::number(screenHeight - 2)});
        QImage modules;
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now != sources; }));
        ASSERT_TRUE(settles(display, shot, modules));
        keep(modules, QStringLiteral("modules"));
        const Probe moduleStates[] = {
            {"the store module's dot (a setting to give)", moduleDots, mid, 20},
            {"the numbers module's dot (works)", moduleDots, high, 20},
            {"the gone module's dot (does not load)", moduleDots, low, 20},
        };
        for (const Probe &probe : moduleStates)
            EXPECT_GE(pixelsOf(modules, probe.area, probe.colour), probe.least) << probe.what;
        // One dot of each: three dots in all, stacked from the first row down.
        const QList<int> dots = dotRows(modules, moduleDots, {mid, high, low});
        EXPECT_EQ(dots.size(), 3);
        if (dots.size() == 3) {
            EXPECT_GE(pixelsOf(modules, QRect(moduleDots.left(), dots[0] - 4, moduleDots.width(), 9), mid), 20);
            EXPECT_GE(pixelsOf(modules, QRect(moduleDots.left(), dots[1] - 4, moduleDots.width(), 9), high), 20);
            EXPECT_GE(pixelsOf(modules, QRect(moduleDots.left(), dots[2] - 4, moduleDots.width(), 9), low), 20);
        }

        clickAt(display, numbersItem);
        xdotool(display,
                {QStringLiteral("mousemove"), QString::number(screenWidth - 2), QString::number(screenHeight - 2)});
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return now != modules; }));
        QImage numbers;
        ASSERT_TRUE(settles(display, shot, numbers));
        keep(numbers, QStringLiteral("numbers"));

        // Google Play's main difficulty names a module nobody has: its gone line in the low
        // colour; App Store's row has none.
        EXPECT_GE(inkOf(numbers, googlePlayGoneLine, low), 200) << "no gone line in the low colour";
        EXPECT_EQ(inkOf(numbers, appStoreUnderName, low), 0);

        // The numbers module's volume switch, App Store's main volume: on (the track's "on"
        // fill at its left, the thumb at its right end) and not to be flipped; its difficulty
        // switch beside it flips off when clicked.
        const QRgb onTrack = palette.rgba(PaletteRole::invertedFill);
        const QRgb onThumb = dark ? palette.rgba(PaletteRole::onInvertedFill) : palette.rgba(PaletteRole::background);
        const auto isOn = [&](const QImage &image, QRect box) {
            const QRect left(box.left() + 4, box.top() + 6, 8, 8);
            const QRect right(box.right() - 18, box.top() + 6, 8, 8);
            return pixelsOf(image, left, onTrack) >= 48 && pixelsOf(image, right, onThumb) >= 48;
        };
        EXPECT_TRUE(isOn(numbers, mainVolumeSwitch)) << "the main volume's switch is not on";
        EXPECT_TRUE(isOn(numbers, freeDifficultySwitch)) << "the difficulty switch is not on";
        const QString settingsFile = QDir(home.path()).filePath(QStringLiteral("settings.json"));
        const auto settingsText = [&] {
            QFile file(settingsFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = settingsText();
        clickAt(display, mainVolumeSwitch.center());
        clickAt(display, freeDifficultySwitch.center());
        xdotool(display,
                {QStringLiteral("mousemove"), QString::number(screenWidth - 2), QString::number(screenHeight - 2)});
        QImage flipped;
        ASSERT_TRUE(shows(display, shot, [&](const QImage &now) { return !isOn(now, freeDifficultySwitch); }))
            << "the free switch did not flip";
        ASSERT_TRUE(settles(display, shot, flipped));
        keep(flipped, QStringLiteral("numbers flipped"));
        EXPECT_TRUE(isOn(flipped, mainVolumeSwitch)) << "the main volume's switch flipped";
        // Only the free switch's pick was stored.
        const auto shownPicks = [](const QByteArray &text) {
            const QJsonValue shown = QJsonDocument::fromJson(text).object().value(QStringLiteral("numbersShown"));
            return QString::fromUtf8(QJsonDocument(shown.toObject()).toJson(QJsonDocument::Compact));
        };
        EXPECT_FALSE(shownPicks(before).contains(QStringLiteral("python-numbers"))) << shownPicks(before).toStdString();
        ASSERT_TRUE(spinUntil([&] { return shownPicks(settingsText()).contains(QStringLiteral("python-numbers")); }))
            << shownPicks(settingsText()).toStdString();
        EXPECT_FALSE(shownPicks(settingsText()).contains(QStringLiteral("volume")))
            << shownPicks(settingsText()).toStdString();
        EXPECT_TRUE(program.isRunning());
    }
}
