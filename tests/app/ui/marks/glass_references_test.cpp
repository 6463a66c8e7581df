// Sheen, rim, outer shadow, focus halo, table skeleton and the tooltip box beside SVG that
// look_reference.py draws from their formulas, rasterised by rsvg-convert. As for the gauges,
// both sides are drawn eight times larger and boxed down alike, and ImageMagick's compare
// counts the pixels that differ by more than 3 %.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/focus_halo_border.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/plots/chart_tooltip.h"
#include "app/ui/plots/glass_painters.h"
#include "app/ui/plots/plot_label.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// Gives back what the program printed, standard output first and standard error after it, trimmed.
// Both streams are needed because ImageMagick's compare writes its count to standard error, while
// the other tools' text goes into the failure messages.
QString run(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return QStringLiteral("timeout");
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// Writes the colour as eight upper-case digits, alpha first, the form the piece strings use.
// Padding with zeros keeps a small alpha in its place: 0x0A102030 becomes #0A102030, not #A102030.
QString hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

// One drawing told twice: as text for the script and as a call on our painters. The two must agree
// in every number, since only the pictures are compared.
struct Case
{
    QString piece; // look_reference.py's argument
    // Left empty where the canvas follows from a shadow's reach; the test then takes the size from
    // the piece.
    QSize size;
    QRgb background;
    // Draws in unscaled units, onto a painter that already enlarges eight times, over the
    // background.
    std::function<void(QPainter &, QSizeF)> paint;
};

// The share of pixels of ours that differ from the reference by more than 3 %.
double differingShare(const Case &c, const QString &keepFolder)
{
    // Deleted with everything in it on return, so whatever should outlive the call goes to
    // keepFolder.
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("ref.svg"));
    const QString large = dir.filePath(QStringLiteral("ref8.png"));
    const QString oursLarge = dir.filePath(QStringLiteral("ours8.png"));
    const QString reference = dir.filePath(QStringLiteral("ref.png"));
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    QString name = c.piece;
    // The piece becomes a file name, so colons turn into underscores and hashes go:
    // halo:160:48:10:#FF3857F6:ring gives halo_160_48_10_FF3857F6_ring.
    name.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('#'), QString());
    const QString difference = QDir(keepFolder).filePath(name + QStringLiteral(".png"));
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    int code = -1;
    const QString script = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/app/ui/plots/look_reference.py");
    QString said = run(python, {script, c.piece, svg}, &code);
    EXPECT_EQ(code, 0) << said.toStdString();
    // Zooming the vector drawing eight times makes 160 by 200 into 1280 by 1600, the size of our
    // own large image.
    said = run(QStringLiteral("rsvg-convert"),
               {QStringLiteral("-z"), QStringLiteral("8"), QStringLiteral("-o"), large, svg}, &code);
    EXPECT_EQ(code, 0) << said.toStdString();
    QImage image(c.size * 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(c.background);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(8, 8);
        c.paint(painter, QSizeF(c.size));
    }
    EXPECT_TRUE(image.save(oursLarge));
    // Both large pictures go through the same box filter, so each final pixel is the mean of 8 by
    // 8 large ones, and differences between the two rasterisers' edge smoothing mostly average
    // out.
    for (const auto &[from, to] : {std::pair{large, reference}, std::pair{oursLarge, ours}}) {
        said = run(QStringLiteral("convert"),
                   {from, QStringLiteral("-filter"), QStringLiteral("box"), QStringLiteral("-resize"),
                    QStringLiteral("12.5%"), to},
                   &code);
        EXPECT_EQ(code, 0) << said.toStdString();
    }
    // The exit code is not checked here: compare also ends with 1 when the pictures merely differ,
    // so the printed count decides.
    const QString counted = run(QStringLiteral("compare"),
                                {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                 QStringLiteral("3%"), ours, reference, difference},
                                &code);
    // Both drawings stay beside the difference image, for a look when the count is too high.
    QFile::remove(QDir(keepFolder).filePath(name + QStringLiteral("-ours.png")));
    QFile::remove(QDir(keepFolder).filePath(name + QStringLiteral("-reference.png")));
    // QFile::copy does not overwrite, so the pictures of an earlier run have to be gone by now.
    QFile::copy(ours, QDir(keepFolder).filePath(name + QStringLiteral("-ours.png")));
    QFile::copy(reference, QDir(keepFolder).filePath(name + QStringLiteral("-reference.png")));
    bool ok = false;
    // Only the first word is the count; some versions print a second figure in brackets after it.
    const double pixels = counted.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    // Text that is no number converts to 0, which would pass for a perfect match without this
    // check.
    EXPECT_TRUE(ok) << counted.toStdString();
    return pixels / (c.size.width() * c.size.height());
}

} // namespace

// Draws each piece with our painters and with the script, and lets at most 0.3 % of the pixels
// differ.
TEST(GlassReferences, SheenRimShadowHaloSkeletonAndTooltipMatchTheirFormulas)
{
    // Comes before the title is laid out, as its height is written into the tooltip pieces.
    registerAppFonts();
    const QString keep = QStringLiteral(QUORVEL_BINARY_DIR "/look-differences");
    QDir().mkpath(keep);
    const Palette dark = Palette::darkPlain();
    const Palette light = Palette::lightPlain();
    const QRgb tint = 0xFF2C2C2C, sheen = 0x8CFFFFFF;
    const BoxShadow popover{0x73000000, {0, 14}, 32, 0};
    const BoxShadow small{0x40000000, {0, 4}, 6, -1};
    // The reach is the room left on each side of the box: with a reach of 40, a box of 100 would
    // need a canvas of 180.
    const double popoverReach = popover.reach();
    const double smallReach = small.reach();
    const QRgb side = 0xFF3857F6;
    // An empty title still has a height, and the script is told it instead of measuring text
    // itself.
    const PlotLabel title = layoutPlotLabel(QString(), light.rgba(PaletteRole::textSecondary), 11, 600);

    const Case cases[] = {
        {QStringLiteral("sheen:160:200:18:%1:%2:-:top").arg(hex(tint), hex(sheen)),
         {160, 200},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             GlassFillPainter{SurfaceShape::rounded(18), Qt::LeftToRight, tint, sheen}.paint(p, s);
         }},
        {QStringLiteral("sheen:130:40:20:%1:%2:0.75:bottom").arg(hex(tint), hex(sheen)),
         {130, 40},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             // The pill's corners are half the height, hence the 20 in the piece for a height of
             // 40.
             GlassFillPainter fill{SurfaceShape::pill(), Qt::LeftToRight, tint, sheen};
             fill.reversed = true;
             fill.sheenExtent = 0.75;
             fill.paint(p, s);
         }},
        {QStringLiteral("rim:160:120:18:#FF3DD598:#FF4F9BFF:#FFFB923C:-"),
         {160, 120},
         0xFFFFFFFF,
         [](QPainter &p, QSizeF s) {
             GlassRimPainter{SurfaceShape::rounded(18), Qt::LeftToRight, 0xFF3DD598, 0xFF4F9BFF, 0xFFFB923C}.paint(p,
                                                                                                                   s);
         }},
        {QStringLiteral("rim:120:60:10:#FF3DD598:#FF4F9BFF:#FFFB923C:#FF000000"),
         {120, 60},
         0xFFFFFFFF,
         [](QPainter &p, QSizeF s) {
             // The last colour is the one the piece before leaves out with a dash.
             GlassRimPainter{SurfaceShape::rounded(10), Qt::LeftToRight, 0xFF3DD598, 0xFF4F9BFF, 0xFFFB923C, 0xFF000000}
                 .paint(p, s);
         }},
        {QStringLiteral("shadow:%1:%1:14:#73000000:0:14:32:0").arg(2 * popoverReach + 100), QSize(), 0xFFFFFFFF,
         [=](QPainter &p, QSizeF) {
             // Moves the box in by the reach, so the shadow is not cut off at the left and top;
             // the canvas size leaves the same room at the right and bottom.
             p.translate(popoverReach, popoverReach);
             OuterShadowPainter{SurfaceShape::rounded(14), Qt::LeftToRight, {popover}}.paint(p, {100, 100});
         }},
        {QStringLiteral("shadow:%1:%2:10:#40000000:0:4:6:-1").arg(2 * smallReach + 120).arg(2 * smallReach + 40),
         QSize(), 0xFFFFFFFF,
         [=](QPainter &p, QSizeF) {
             p.translate(smallReach, smallReach);
             OuterShadowPainter{SurfaceShape::rounded(10), Qt::LeftToRight, {small}}.paint(p, {120, 40});
         }},
        // The ring and the outline meet edge to edge along the corners, where two rasterisers
        // blend the shared edge pixels differently; at radius 10 each is compared alone (a
        // side drawn as none keeps its ring).
        {QStringLiteral("halo:160:48:10:%1:ring").arg(hex(side)),
         {160, 48},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             // The box lies 6 inside the canvas on each side, 148 by 36 here, which leaves room
             // for the ring around it.
             FocusHaloBorder({side, 1, false}, 10).paint(p, QRectF(6, 6, s.width() - 12, s.height() - 12));
         }},
        {QStringLiteral("halo:160:48:10:%1:outline").arg(hex(side)),
         {160, 48},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             paintOutline(p, QRectF(6, 6, s.width() - 12, s.height() - 12), {side, 1, true}, 10);
         }},
        {QStringLiteral("halo:200:44:999:%1:both").arg(hex(0x80FF5F5F)),
         {200, 44},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             // A radius of 999 is far beyond half of the box's height of 32, so this covers fully
             // rounded ends, with a half-transparent colour.
             FocusHaloBorder({0x80FF5F5F, 1, true}, 999).paint(p, QRectF(6, 6, s.width() - 12, s.height() - 12));
         }},
        {QStringLiteral("skeleton:420:1:%1:%2")
             .arg(hex(dark.rgba(PaletteRole::fill)), hex(dark.rgba(PaletteRole::border))),
         {420, 44 + 1 + 4 + 42 + 4},
         0xFF000000,
         [](QPainter &p, QSizeF s) {
             // The theme is installed before the skeleton is made, and its colours must be those
             // of the dark palette written into the piece. The skeleton belongs to scope and goes
             // with it.
             QWidget scope;
             ThemeScope::install(&scope, buildAppTheme(true, false));
             auto *skeleton = new TableSkeleton(&scope);
             skeleton->resize(s.toSize());
             // DrawChildren alone leaves out the window background, so the black canvas stays
             // behind the bars.
             skeleton->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
         }},
        {QStringLiteral("tooltip:320:180:140:90:152:%1:2:%2:%3:%4:#FF4F9BFF")
             .arg(title.height())
             .arg(hex(light.rgba(PaletteRole::faintFill)), hex(light.rgba(PaletteRole::surface)),
                  hex(light.rgba(PaletteRole::border))),
         {320, 180},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             // The rows carry no text, so fonts do not enter the comparison; two rows here match
             // the 2 in the piece.
             const TooltipRow row{QColor(0xFF4F9BFF), QString(),    QString(), std::nullopt,
                                  QString(),          std::nullopt, false};
             paintChartTooltip({QString(), {row, row}, TooltipMarker::dot, light}, p, s, 140, 90, 152);
         }},
        {QStringLiteral("tooltip:320:180:290:170:302:%1:1:%2:%3:%4:#FF4F9BFF")
             .arg(title.height())
             .arg(hex(light.rgba(PaletteRole::faintFill)), hex(light.rgba(PaletteRole::surface)),
                  hex(light.rgba(PaletteRole::border))),
         {320, 180},
         0xFFFFFFFF,
         [=](QPainter &p, QSizeF s) {
             const TooltipRow row{QColor(0xFF4F9BFF), QString(),    QString(), std::nullopt,
                                  QString(),          std::nullopt, false};
             paintChartTooltip({QString(), {row}, TooltipMarker::dot, light}, p, s, 290, 170, 302);
         }},
    };
    // Taken by value, because a missing size is filled in below and the table is const.
    for (Case c : cases) {
        if (c.size.isEmpty()) {
            // A shadow's canvas is its box with room for its reach, as the script was told.
            const QStringList parts = c.piece.split(QLatin1Char(':'));
            // Part 0 is the kind of piece; parts 1 and 2 are the canvas width and height.
            c.size = QSize(int(parts[1].toDouble()), int(parts[2].toDouble()));
        }
        // On 160 by 200, 32000 pixels, up to 96 may differ. A failure does not stop the loop, so
        // the remaining pieces are still compared.
        EXPECT_LE(differingShare(c, keep), 0.003) << c.piece.toStdString() << ": see " << keep.toStdString();
    }
}
