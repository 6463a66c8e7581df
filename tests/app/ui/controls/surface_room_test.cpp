// Pieces on a surface show that surface and keep what they hold at full size in all four
// looks: a glass surface's shadows fall outside the piece and take no room from it.
#include "control_probes.h"

#include "app/ui/controls/button_group.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/glass_look.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/marks/metric_tile.h"
#include "app/ui/marks/task_progress_row.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Look
{
    const char *name;
    bool dark;
    bool glass;
};

constexpr Look looks[] = {
    {"dark plain", true, false},
    {"light plain", false, false},
    {"dark glass", true, true},
    {"light glass", false, true},
};

// The largest difference of one colour channel.
int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The colour drawn at a point of a piece, in the piece's coordinates.
QRgb colourAt(const QImage &shot, const QWidget *piece, QPointF point)
{
    const QPoint at = piece->mapTo(piece->window(), QPoint(int(std::floor(point.x())), int(std::floor(point.y()))));
    return shot.pixel(at);
}

// How many pixels of an area of a piece are drawn near a colour: the ink of a text.
int inkIn(const QImage &shot, const QWidget *piece, const QRectF &area, QRgb ink)
{
    int count = 0;
    for (int y = int(area.top()); y < int(area.bottom()); ++y)
        for (int x = int(area.left()); x < int(area.right()); ++x)
            count += difference(colourAt(shot, piece, QPointF(x, y)), ink) <= 60 ? 1 : 0;
    return count;
}

// What a probe of a piece found in one look.
struct Reading
{
    bool shows = false;
    QString seen; // for the message
    QSize content; // the size of what the piece holds; empty where the probe measures none
};

// The control tint laid over the ground in the glass looks; the given plain colour over it in
// the plain ones.
QRgb surfaceOver(const QWidget *piece, const Look &look, QRgb plain)
{
    const QRgb ground = paletteBackground(piece).rgba();
    return over(look.glass ? GlassLook::of(look.dark).controlTint : plain, ground);
}

// A surface probe: near the colour wanted (a glass sheen moves it a little) and, in glass,
// unlike the ground.
Reading surfaceReading(QRgb seen, QRgb want, QRgb ground, const Look &look)
{
    const bool near = difference(seen, want) <= (look.glass ? 5 : 2);
    const bool apart = !look.glass || difference(seen, ground) >= 4;
    return {near && apart, QStringLiteral("%1, want %2").arg(colourText(seen), colourText(want)), {}};
}

struct Piece
{
    const char *name;
    std::function<QWidget *(QWidget *window)> build;
    std::function<Reading(QWidget *piece, const QImage &shot, const Look &look)> probe;
};

PillButton *addAppPill(QWidget *window)
{
    auto *pill = new PillButton(
        QStringLiteral("Add an app…"), [] {}, {}, window);
    pill->setGeometry(QRect(QPoint(60, 60), pill->sizeHint()));
    return pill;
}

TaskProgressRow *halfDoneRow(QWidget *window)
{
    auto *row = new TaskProgressRow(
        QStringLiteral("Scanning 12 phrases"), {}, 0.5, std::nullopt, QStringLiteral("Stop"), [] {}, window);
    row->setGeometry(40, 60, 300, TaskProgressRow::rowHeight);
    return row;
}

MetricTile *topTenTile(QWidget *window)
{
    auto *tile = new MetricTile(QStringLiteral("Top ten"), QStringLiteral("Keywords ranked 1 to 10"),
                                QStringLiteral("1,284"), std::nullopt, AppIcon::showChart, window);
    tile->setGeometry(40, 40, 260, 140);
    return tile;
}

const Piece pieces[] = {
    {"pill fill", [](QWidget *window) { return addAppPill(window); },
     [](QWidget *piece, const QImage &shot, const Look &look) {
         const auto *pill = static_cast<PillButton *>(piece);
         const QRectF box = pill->boxRect();
         // Left of the label: a plain pill without fill or selection shows the ground.
         const QRgb ground = paletteBackground(pill).rgba();
         return surfaceReading(colourAt(shot, pill, {box.left() + 6, box.center().y()}),
                               look.glass ? surfaceOver(pill, look, 0) : ground, ground, look);
     }},
    {"pill outline", [](QWidget *window) { return addAppPill(window); },
     [](QWidget *piece, const QImage &shot, const Look &) {
         const auto *pill = static_cast<PillButton *>(piece);
         const QRectF box = pill->boxRect();
         const QRgb edge = colourAt(shot, pill, {box.left() + 0.5, box.center().y()});
         const QRgb inside = colourAt(shot, pill, {box.left() + 6, box.center().y()});
         const QRgb ground = paletteBackground(pill).rgba();
         return Reading{difference(edge, ground) >= 6 && difference(edge, inside) >= 6,
                        QStringLiteral("edge %1, inside %2").arg(colourText(edge), colourText(inside)),
                        {}};
     }},
    {"progress row label", [](QWidget *window) { return halfDoneRow(window); },
     [](QWidget *piece, const QImage &shot, const Look &) {
         const auto *row = static_cast<TaskProgressRow *>(piece);
         const int ink = inkIn(shot, row, row->labelRect(), paletteText(row).rgba());
         return Reading{ink >= 20, QStringLiteral("%1 pixels of ink").arg(ink), {}};
     }},
    {"progress row stop button", [](QWidget *window) { return halfDoneRow(window); },
     [](QWidget *piece, const QImage &shot, const Look &) {
         const auto *row = static_cast<TaskProgressRow *>(piece);
         const QRect stop(row->stopButton()->mapTo(row, QPoint(0, 0)), row->stopButton()->size());
         const double middle = stop.center().y() + 0.5;
         const QRgb inside = colourAt(shot, row, {stop.left() + 3.5, middle});
         const QRgb beside = colourAt(shot, row, {stop.left() - 3.5, middle});
         // The stop mark, a thin outlined square, stands out of the button's fill.
         int mark = 0;
         for (int y = stop.top(); y <= stop.bottom(); ++y)
             for (int x = stop.left(); x <= stop.right(); ++x)
                 mark += difference(colourAt(shot, row, QPointF(x, y)), inside) >= 30 ? 1 : 0;
         return Reading{difference(inside, beside) >= 6 && mark >= 10,
                        QStringLiteral("inside %1, beside %2, %3 pixels of the mark")
                            .arg(colourText(inside), colourText(beside))
                            .arg(mark),
                        {}};
     }},
    {"progress row fill", [](QWidget *window) { return halfDoneRow(window); },
     [](QWidget *piece, const QImage &shot, const Look &) {
         const auto *row = static_cast<TaskProgressRow *>(piece);
         // Above the label: the first half filled, the second not.
         const QRgb done = colourAt(shot, row, {row->width() * 0.25, 2.5});
         const QRgb left = colourAt(shot, row, {row->width() * 0.7, 2.5});
         return Reading{difference(done, left) >= 5,
                        QStringLiteral("done %1, to do %2").arg(colourText(done), colourText(left)),
                        {}};
     }},
    {"tile value", [](QWidget *window) { return topTenTile(window); },
     [](QWidget *piece, const QImage &shot, const Look &) {
         const auto *tile = static_cast<MetricTile *>(piece);
         const int ink = inkIn(shot, tile, tile->valueRect(), paletteText(tile).rgba());
         return Reading{ink >= 20, QStringLiteral("%1 pixels of ink").arg(ink), tile->valueRect().size().toSize()};
     }},
    {"group surface",
     [](QWidget *window) {
         auto *group = new ButtonGroup({new GroupButton({.label = QStringLiteral("Day")}, [] {}),
                                        new GroupButton({.label = QStringLiteral("Week")}, [] {})},
                                       false, window);
         group->setGeometry(QRect(QPoint(60, 60), group->sizeHint()));
         return group;
     },
     [](QWidget *piece, const QImage &shot, const Look &look) {
         // Inside the pill, before the first button's label.
         const QRgb seen = colourAt(shot, piece, {PressableControl::haloMargin + 5.5, piece->height() / 2.0});
         return surfaceReading(seen, surfaceOver(piece, look, paletteFill(piece).rgba()),
                               paletteBackground(piece).rgba(), look);
     }},
    {"panel content",
     [](QWidget *window) {
         SurfacePanel::Options options;
         options.padding = QMargins(10, 10, 10, 10);
         options.lightThemeBorder = true;
         auto *panel = new SurfacePanel(new QWidget, options, window);
         panel->setGeometry(40, 40, 300, 200);
         return panel;
     },
     [](QWidget *piece, const QImage &shot, const Look &) {
         const auto *panel = static_cast<SurfacePanel *>(piece);
         // The panel's own edge: its rim, border or fill, where the panel begins.
         const QRgb edge = colourAt(shot, panel, {0.5, panel->height() / 2.0});
         const QSize content = panel->child()->size();
         return Reading{content == QSize(280, 180) && difference(edge, paletteBackground(panel).rgba()) >= 6,
                        QStringLiteral("content %1 × %2, edge %3")
                            .arg(content.width())
                            .arg(content.height())
                            .arg(colourText(edge)),
                        content};
     }},
};

} // namespace

TEST(SurfaceRoom, EachPieceShowsItsSurfaceAndKeepsItsContentInEveryLook)
{
    for (const Piece &piece : pieces) {
        std::map<std::string, QSize> contents;
        for (const Look &look : looks) {
            const std::string name = std::string(piece.name) + ", " + look.name;
            ThemedWindow window(look.dark, look.glass);
            QWidget *built = piece.build(window.widget());
            ASSERT_TRUE(window.show(QSize(400, 300))) << name;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QImage shot = window.grab();
            saveShot(shot, QStringLiteral("surface room %1").arg(QString::fromStdString(name)));
            const Reading reading = piece.probe(built, shot, look);
            EXPECT_TRUE(reading.shows) << name << ": " << reading.seen.toStdString();
            contents[look.name] = reading.content;
        }
        // The shadows of the light glass take no room: every look holds the same content.
        const auto text = [](QSize size) {
            return std::to_string(size.width()) + " × " + std::to_string(size.height());
        };
        for (const Look &look : looks)
            EXPECT_EQ(text(contents[look.name]), text(contents["dark plain"])) << piece.name << ", " << look.name;
    }
}
