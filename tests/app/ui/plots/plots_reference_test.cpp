// The rank history, the line chart and the rank band bars beside SVG drawn from the same formulas by plots_reference.py and
// rasterised by rsvg-convert. Both are drawn eight times larger and boxed down by
// ImageMagick alike, so the geometry is compared, not how two rasterisers shade edges;
// the text columns are masked, since the script draws no text.
#include "app/ui/plots/keyword_map_painter.h"
#include "app/ui/plots/line_chart_painter.h"
#include "app/ui/plots/rank_band_bars_painter.h"
#include "app/ui/plots/rank_history_painter.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace quorvel;

namespace {

// Blocks until the program ends. The result is -1 when it cannot start, runs past 60 seconds or
// crashes, so a caller that expects 0 catches those cases together with the tool's own error
// codes.
int runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The scene plots_reference.py draws, in our types.
RankHistoryPainter referenceScene(std::optional<int> highlighted)
{
    const auto present = [](std::initializer_list<bool> days) { return QList<bool>(days); };
    const std::optional<int> none;
    // Days count from 0. The second series holds the awkward input: no rank on days 2 and 8
    // although both are marked present, a rank of 45 on day 6 which is marked absent, and a rank
    // of 80, beyond the 50 given to the geometry. The third has presence marks but no rank on any
    // day.
    QList<RankHistorySeries> series{
        {QString(), QColor(0xE0, 0x20, 0x20), {3, 4, 4, 6, 8, 7, 5, 3, 2, 2, 1, 1}, QList<bool>(12, true)},
        {QString(),
         QColor(0x20, 0x60, 0xE0),
         {20, 18, none, 15, 30, 80, 45, 40, none, 33, 30, 28},
         present({true, true, true, true, true, true, false, true, true, true, true, true})},
        {QString(), QColor(0x00, 0xA0, 0x50), QList<std::optional<int>>(12, none),
         present({false, false, true, true, true, false, true, true, true, true, true, true})},
    };
    // The 12 given to the geometry has to match the length of each series and of both lists of
    // empty strings.
    return RankHistoryPainter{RankHistoryGeometry({400, 240}, 12, 50),
                              QStringList(12, QString()),
                              QStringList(12, QString()),
                              series,
                              QString(),
                              std::nullopt,
                              highlighted,
                              Palette::lightPlain().with(PaletteRole::border, 0xFFC8C8C8)};
}

// The scene plots_reference.py draws for the line chart: ranks with a missing day.
LineChartPainter lineChartScene()
{
    const SeriesValues values{12, 9, 9, std::nullopt, 7, 5, 6, 4, 3, 3};
    // The day count follows the values, but the script's scene has to change with them. The 24 is
    // written again in drawingOf as the masked left strip, so the two must be kept equal.
    return LineChartPainter{LineChartGeometry{{300, 120}, int(values.size()), 24, true},
                            ValueScale::of(values, true),
                            values,
                            QColor(0x20, 0x60, 0xE0),
                            [](double) { return QString(); },
                            {},
                            QStringList(values.size(), QString()),
                            QString(),
                            QString(),
                            std::nullopt,
                            Palette::lightPlain().with(PaletteRole::border, 0xFFC8C8C8)};
}

// The scene plots_reference.py draws for the rank band bars, on a white surface.
RankBandBarsPainter rankBandsScene(std::optional<int> hovered)
{
    const std::optional<QList<int>> none;
    // The columns mix full lists with shorter ones, a missing day and a day of zeros. Column 9,
    // counted from 0, has a negative count and a seventh one past the six colours; both stay out
    // of its total, which is 2 + 2 + 2 + 2 + 2 = 10.
    const QList<RankBandColumn> columns{QList<int>{1, 2, 3, 4, 5, 6},
                                        QList<int>{2, 2, 0, 5},
                                        none,
                                        QList<int>{0, 0, 0, 0},
                                        QList<int>{6, 1, 1, 1, 1, 1},
                                        QList<int>{3, 0, 4, 2, 2, 8},
                                        QList<int>{1, 1, 1},
                                        QList<int>{0, 5, 5, 5, 5, 5},
                                        QList<int>{9},
                                        QList<int>{2, -4, 2, 2, 2, 2, 7},
                                        QList<int>{1, 2, 3, 2, 1, 0},
                                        QList<int>{4, 4, 4, 4}};
    // The last colour has alpha 160, so its result depends on the surface colour, which is set to
    // white below.
    const QList<QColor> colours{QColor(0x3D, 0xD5, 0x98), QColor(0x4F, 0x9B, 0xFF), QColor(0xFF, 0xB5, 0x47),
                                QColor(0xE0, 0x60, 0x60), QColor(0x90, 0x60, 0xE0), QColor(0x80, 0x80, 0x80, 160)};
    // The largest total, the 25 of column 7, sets the axis for the whole chart. Dereferencing
    // max_element relies on there being at least one column.
    const QList<int> totals = rankBandTotals(columns, colours.size());
    return RankBandBarsPainter{
        RankBandBarsGeometry{{300, 184}, totals, rankBandAxisFor(*std::max_element(totals.begin(), totals.end())), 14},
        columns,
        colours,
        QStringList(6, QStringLiteral("band")),
        QStringList(columns.size(), QString()),
        QStringList(columns.size(), QString()),
        hovered,
        Palette::lightPlain().with(PaletteRole::border, 0xFFC8C8C8).with(PaletteRole::surface, 0xFFFFFFFF)};
}

// The map plots_reference.py draws: six points of every kind, texts left empty.
KeywordMapPlot keywordMapScene()
{
    struct Spec
    {
        double x, y;
        int weight;
        MapLayer layer;
        double rankWeight;
        bool standalone, selected;
        QRgb colour;
    };
    // The points differ in what they exercise: the first is selected and has the one rank weight
    // above 0, the next two sit in the aside and backdrop layers, the fourth has y at 0, the fifth
    // is standalone, and the last has the largest weight.
    const Spec specs[] = {{20, 70, 3, MapLayer::main, 0.7, false, true, 0xFF3DD598},
                          {60, 40, 1, MapLayer::aside, 0, false, false, 0xFFFFB547},
                          {80, 85, 1, MapLayer::backdrop, 0, false, false, 0xFF9AA0A6},
                          {35, 0, 1, MapLayer::main, 0, false, false, 0xFF9AA0A6},
                          {70, 60, 2, MapLayer::main, 0, true, false, 0xFF4F9BFF},
                          {45, 20, 5, MapLayer::main, 0, false, false, 0xFF3DD598}};
    KeywordMapPlot plot;
    // Values are copied by name onto a fresh MapPoint, so the fields that Spec leaves out keep
    // their defaults.
    for (const Spec &s : specs) {
        MapPoint p;
        p.x = s.x;
        p.y = s.y;
        p.weight = s.weight;
        p.layer = s.layer;
        p.rankWeight = s.rankWeight;
        p.standalone = s.standalone;
        p.selected = s.selected;
        p.colour = QColor::fromRgba(s.colour);
        plot.points.append(p);
    }
    // The last checks of the test raise this 30 to 40, or drop the 55 below, and expect the
    // comparison to notice.
    plot.volumeBar = 30;
    plot.reach = 40;
    plot.otherReaches = {55};
    return plot;
}

// Five roles are pinned to fixed values, so a change to lightPlain() in these roles does not move
// the map away from its reference.
Palette keywordMapPalette()
{
    return Palette::lightPlain()
        .with(PaletteRole::border, 0xFFC8C8C8)
        .with(PaletteRole::surface, 0xFFFFFFFF)
        .with(PaletteRole::target, 0xFF1F9D6B)
        .with(PaletteRole::text, 0xFF202020)
        .with(PaletteRole::faintFill, 0xFFEEEEEE);
}

// Size and masks are in unscaled pixels. The painter handed to paint is already scaled by 8, so
// paint works in those same units.
struct Drawing
{
    QSize size;
    std::function<void(QPainter &)> paint;
    int maskedLeft; // the column of scale labels
    int maskedBottom; // the band of day labels
    // The default rectangle contains no pixel, so a scene without a tooltip loses nothing to this
    // mask.
    QRect maskedBox = {}; // a tooltip
};

// The lambda holds its own copy of the painter, because callers pass temporaries that are gone by
// the time differingShare calls paint.
Drawing drawingOf(const RankHistoryPainter &painter)
{
    return {painter.geometry.size().toSize(), [painter](QPainter &p) { painter.paint(p); }, 36, 18};
}

Drawing drawingOf(const LineChartPainter &painter)
{
    return {painter.geometry.size.toSize(), [painter](QPainter &p) { painter.paint(p); }, 24, 16};
}

Drawing drawingOf(const RankBandBarsPainter &painter)
{
    QRect tooltip;
    // hoveredColumn is dereferenced only once tooltip() has returned a box, which needs a hovered
    // day. Without one the mask stays empty.
    if (const std::optional<ChartTooltip> box = painter.tooltip()) {
        const QRectF bar = painter.geometry.barRect(*painter.hoveredColumn);
        // The box is placed beside the hovered bar, halfway between y 8 and the base: with the
        // base at 158 that is y 83. toAlignedRect rounds outwards, so pixels the box covers in
        // part are masked too.
        tooltip =
            chartTooltipBox(*box, painter.geometry.size, bar.left(), (painter.geometry.base() + 8) / 2, bar.right())
                .toAlignedRect()
                .adjusted(-8, -8, 8, 8); // and its shadow
    }
    return {painter.geometry.size.toSize(), [painter](QPainter &p) { painter.paint(p); }, 14, 26, tooltip};
}

Drawing drawingOf(const KeywordMapPlot &plot)
{
    const QSize size(600, 360);
    return {size,
            [plot, size](QPainter &p) {
                // KeywordMapPainter keeps pointers to the layout and the plot. The layout is
                // therefore built here, where it lives until paint returns, and the plot is the
                // lambda's own copy.
                const MapLayout layout = layoutKeywordMap(plot, QSizeF(size), nullptr);
                KeywordMapPainter{&layout, &plot, std::nullopt, keywordMapPalette()}.paint(p);
            },
            40, 38};
}

// Share of the unmasked pixels that differ by more than 3 % in a channel.
double differingShare(const char *scene, const Drawing &drawing)
{
    // The directory and the images in it are deleted when the function returns, on the early
    // return as well.
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("ref.svg"));
    const QString referenceLarge = dir.filePath(QStringLiteral("ref8.png"));
    const QString oursLarge = dir.filePath(QStringLiteral("ours8.png"));
    const QString reference = dir.filePath(QStringLiteral("ref.png"));
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    const QString script = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/app/ui/plots/plots_reference.py");
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failed tool the function runs on, and the size check further down ends it.
    EXPECT_EQ(runTool(QStringLiteral("python3"), {script, QString::fromLatin1(scene), svg}), 0);
    EXPECT_EQ(runTool(QStringLiteral("rsvg-convert"),
                      {QStringLiteral("-z"), QStringLiteral("8"), QStringLiteral("-o"), referenceLarge, svg}),
              0);
    const QSize size = drawing.size;
    QImage image(size * 8, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter canvas(&image);
        canvas.scale(8, 8);
        drawing.paint(canvas);
    }
    EXPECT_TRUE(image.save(oursLarge));
    // 12.5 % undoes the factor of 8: a 2400 × 960 image becomes 300 × 120, each pixel the mean of
    // an 8 × 8 block.
    for (const auto &[from, to] : {std::pair{referenceLarge, reference}, std::pair{oursLarge, ours}})
        EXPECT_EQ(runTool(QStringLiteral("convert"),
                          {from, QStringLiteral("-filter"), QStringLiteral("box"), QStringLiteral("-resize"),
                           QStringLiteral("12.5%"), to}),
                  0);

    const QImage a = QImage(reference).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(ours).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(a.size(), size);
    EXPECT_EQ(b.size(), size);
    // An image that failed to load has size 0 × 0. Returning 1, as if every pixel differed, keeps
    // the loop from reading outside it.
    if (a.size() != size || b.size() != size)
        return 1;
    int counted = 0, differing = 0;
    // For the line chart, x runs from 24 to 299 and y from 0 to 103, which is 28704 pixels. The
    // test's limit of 0.003 then lets 86 of them differ.
    for (int y = 0; y < size.height() - drawing.maskedBottom; ++y)
        for (int x = drawing.maskedLeft; x < size.width(); ++x) {
            if (drawing.maskedBox.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int worst =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            ++counted;
            // A pixel counts once however many channels differ. A difference of 8 out of 255 still
            // passes, 9 does not.
            differing += worst > 8;
        }
    return double(differing) / counted;
}

} // namespace

TEST(PlotsReference, RankHistoryAndLineChartMatchTheirFormulas)
{
    struct Case
    {
        const char *scene;
        Drawing drawing;
    };
    const Case cases[] = {
        {"rank-history", drawingOf(referenceScene(std::nullopt))},
        {"rank-history-highlighted", drawingOf(referenceScene(1))},
        {"line-chart", drawingOf(lineChartScene())},
        {"rank-bands", drawingOf(rankBandsScene(std::nullopt))},
        {"rank-bands-hovered", drawingOf(rankBandsScene(6))},
        {"keyword-map", drawingOf(keywordMapScene())},
    };
    for (const Case &c : cases) {
        // Names the scene in failures raised inside differingShare too, where the tools are run.
        SCOPED_TRACE(c.scene);
        const double share = differingShare(c.scene, c.drawing);
        // Printed for passing scenes as well, so the margin left under the limit can be seen.
        std::printf("%s: %.6f of pixels differ\n", c.scene, share);
        EXPECT_LE(share, 0.003);
    }
    // The comparison tells drawings apart: the highlight drawn where the script has none fails,
    // and so does the line chart on a scale the other way up.
    EXPECT_GT(differingShare("rank-history", drawingOf(referenceScene(1))), 0.003);
    LineChartPainter upright = lineChartScene();
    // The flag has to change before drawingOf, which copies the painter.
    upright.scale.inverted = false;
    EXPECT_GT(differingShare("line-chart", drawingOf(upright)), 0.003);
    // Bars not faded around a hovered day, or faded around another, fail too.
    Drawing unfaded = drawingOf(rankBandsScene(6));
    // Only the painting is replaced. The mask of the tooltip of day 6 stays, so the missing
    // tooltip is not counted and the lack of fading has to make the difference.
    unfaded.paint = [](QPainter &p) { rankBandsScene(std::nullopt).paint(p); };
    EXPECT_GT(differingShare("rank-bands-hovered", unfaded), 0.003);
    EXPECT_GT(differingShare("rank-bands-hovered", drawingOf(rankBandsScene(7))), 0.003);
    // A map whose second reach is gone, or whose volume bar is higher, fails.
    KeywordMapPlot oneReach = keywordMapScene();
    oneReach.otherReaches.clear();
    EXPECT_GT(differingShare("keyword-map", drawingOf(oneReach)), 0.003);
    KeywordMapPlot higherBar = keywordMapScene();
    higherBar.volumeBar = 40;
    EXPECT_GT(differingShare("keyword-map", drawingOf(higherBar)), 0.003);
}
