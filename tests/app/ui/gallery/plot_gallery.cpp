/*
 * Builds the four plots of the gallery from made-up data, chosen by a piece name and a state name;
 * the same two strings give the window size. Each builder fills a description of the plot, hands
 * it over and, where the state shows a hover, queues a mouse move for the event loop. The plot is
 * then wrapped in a surface that owns it. The random generators have fixed seeds, so the number
 * and order of draws are part of the picture: an added draw shifts the values after it.
 */
#include "tests/app/ui/gallery/plot_gallery.h"

#include "app/ui/plots/keyword_map.h"
#include "app/ui/plots/line_chart.h"
#include "app/ui/plots/rank_band_bars.h"
#include "app/ui/plots/rank_history_chart.h"
#include "app/ui/core/theme_scope.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace quorvel {

namespace {

// Indexed by a keyword's verdict, 0 to 4, without a check: a sixth verdict needs a sixth colour
// here first.
const QColor verdictColours[] = {QColor(0x3DD598), QColor(0x4F9BFF), QColor(0xFFB547), QColor(0x9AA0A6),
                                 QColor(0xE06060)};

// The surface the plots sit on in the app, so they are seen as a user sees them.
class PlotSurface : public QWidget
{
public:
    // The layout makes the plot a child of the surface, so deleting the surface deletes the plot
    // too.
    explicit PlotSurface(QWidget *plot)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plot);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(paletteOf(this).colour(PaletteRole::surface));
        // The rectangle reaches 8 px past the widget on each side, which puts the rounding out of
        // view: the corner arc has radius 12 around (4, 4), and the widget's corner at (0, 0) lies
        // 5.7 px from there, inside the fill.
        p.drawRoundedRect(QRectF(rect()).adjusted(-8, -8, 8, 8), 12, 12);
    }
};

// Moves the pointer over a widget once it is shown, as a person hovering would.
void hoverOnceShown(QWidget *widget, std::function<QPointF()> where)
{
    // The zero timer fires from the event loop, after the code that builds the widget has
    // returned, and where() is asked only then: asked at once, it would compute from a plot not
    // yet laid out. With the widget as context, the call is dropped if the widget is deleted
    // first.
    QTimer::singleShot(0, widget, [widget, where] {
        const QPointF at = where();
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    });
}

// Verdicts 0 and 1 go to the main layer, 2 to the aside, 3 and 4 to the backdrop. The priorities
// fall from 4 to 1, with verdicts 3 and 4 sharing the 1.
MapPoint keyword(const QString &phrase, double difficulty, double volume, int verdict)
{
    MapPoint p;
    p.x = difficulty;
    p.y = volume;
    p.label = phrase;
    p.linkKey = phrase;
    p.colour = verdictColours[verdict];
    p.layer = verdict == 0 || verdict == 1 ? MapLayer::main : verdict == 2 ? MapLayer::aside : MapLayer::backdrop;
    p.verdictPriority = verdict == 0 ? 4 : verdict == 1 ? 3 : verdict == 2 ? 2 : 1;
    p.tooltipTitle = phrase;
    p.summary = QStringLiteral("difficulty %1 · volume %2").arg(std::lround(difficulty)).arg(std::lround(volume));
    TooltipRow d, v;
    d.markerColour = v.markerColour = p.colour;
    d.name = QStringLiteral("Difficulty");
    d.value = QString::number(std::lround(difficulty));
    v.name = QStringLiteral("Volume");
    v.value = QString::number(std::lround(volume));
    p.tooltipRows = {d, v};
    return p;
}

KeywordMapPlot mapTexts()
{
    KeywordMapPlot plot;
    plot.volumeBar = 30;
    plot.reach = 45;
    plot.zoneLabelText = QStringLiteral("Target zone");
    plot.volumeBarLabelText = QStringLiteral("Volume bar");
    plot.reachLabelText = QStringLiteral("Your reach");
    plot.xAxisText = QStringLiteral("Difficulty");
    plot.xLeftHint = QStringLiteral("easier");
    plot.xRightHint = QStringLiteral("harder");
    plot.yAxisText = QStringLiteral("Volume");
    plot.groupTitle = [](int n) { return QStringLiteral("%1 keywords").arg(n); };
    return plot;
}

KeywordMapPlot onboardingMap()
{
    KeywordMapPlot plot = mapTexts();
    const std::tuple<const char *, double, double, int> sample[] = {
        {"photo editor", 32, 64, 0},    {"collage maker", 24, 48, 0}, {"filters", 58, 72, 2},
        {"selfie camera", 71, 55, 3},   {"retouch", 40, 36, 1},       {"face swap", 82, 80, 2},
        {"blur background", 18, 22, 3}, {"stickers", 50, 14, 3}};
    for (const auto &[phrase, d, v, verdict] : sample)
        plot.points.append(keyword(QString::fromUtf8(phrase), d, v, verdict));
    plot.points[0].rankWeight = 0.8;
    plot.points[0].shortLabel = QStringLiteral("#3");
    // Both bounds count as inside: retouch at (40, 36) is in the zone, blur background at (18, 22)
    // lacks volume and filters at (58, 72) is beyond the reach of 45.
    for (MapPoint &p : plot.points)
        p.inTargetZone = p.y >= plot.volumeBar && p.x <= plot.reach;
    plot.emphasisedPoint = 0;
    return plot;
}

KeywordMapPlot crowdedMap(bool compact)
{
    KeywordMapPlot plot = mapTexts();
    plot.otherReaches = {62};
    plot.compact = compact;
    QRandomGenerator random(200);
    for (int i = 0; i < 200; ++i) {
        const int verdict = int(random.bounded(5));
        const double d = std::round(random.bounded(100.0));
        // The product of two draws crowds the volumes towards zero: 80 times 0.25 gives 20, and a
        // volume near 100 needs both draws high.
        double v = std::round(random.bounded(100.0) * random.bounded(1.0));
        if (i % 17 == 0)
            v = 0;
        MapPoint p = keyword(QStringLiteral("keyword %1").arg(i), d, v, verdict);
        p.weight = 1 + int(random.bounded(5));
        if (i % 9 == 0) {
            // Ranks run from 1 to 10, so the weight falls from 1.0 to 0.1. Only each ninth keyword
            // makes this draw, so changing the 9 also shifts the keywords that follow.
            const int rank = 1 + int(random.bounded(10));
            p.rankWeight = (11 - rank) / 10.0;
            p.shortLabel = QStringLiteral("#%1").arg(rank);
        }
        p.inTargetZone = v >= plot.volumeBar && d <= plot.reach;
        plot.points.append(p);
    }
    // A cluster of six at one spot, a selected keyword with a trail, a starred one.
    for (int k = 0; k < 6; ++k)
        plot.points.append(keyword(QStringLiteral("photo idea %1").arg(k), 30, 60, k % 2));
    // The trail is tied to this point by the index 3 and leads up to the place set here: (52, 30),
    // (47, 38), (42, 46), then (38, 52). Moving the point means moving the trail.
    plot.points[3].selected = true;
    plot.points[3].x = 38;
    plot.points[3].y = 52;
    plot.points[3].colour = verdictColours[0];
    plot.history[3] = {{52, 30}, {47, 38}, {42, 46}};
    plot.points[10].starred = true;
    return plot;
}

QWidget *keywordMapPiece(const QString &state)
{
    if (state == QLatin1String("onboarding"))
        return buildKeywordMapPlot(onboardingMap());
    KeywordMap *map = buildKeywordMapPlot(crowdedMap(state == QLatin1String("compact")));
    // Index 200 is the first of the six stacked keywords, since the random ones take 0 to 199; it
    // has to follow the loop count in crowdedMap.
    if (state == QLatin1String("clusters"))
        hoverOnceShown(map, [map] { return map->layout().pointCentres.value(200); });
    return map;
}

QWidget *rankHistoryPiece(const QString &state)
{
    RankHistoryChartInputs inputs;
    const int days = state == QLatin1String("one-day") ? 1 : 30;
    for (int day = 0; day < days; ++day) {
        inputs.plot.dayLabels.append(QString::number(day + 1));
        inputs.plot.dayTitles.append(QStringLiteral("%1 March").arg(day + 1));
    }
    inputs.plot.maxRank = 50;
    inputs.plot.unrankedText = QStringLiteral("—");
    const char *names[] = {"photo editor", "collage maker", "filters",  "selfie camera",
                           "retouch",      "face swap",     "stickers", "blur background"};
    const QColor colours[] = {QColor(0x4F9BFF), QColor(0x3DD598), QColor(0xFFB547), QColor(0xA78BFA),
                              QColor(0xE06060), QColor(0x40C0C0), QColor(0xC08040), QColor(0x8890A0)};
    QRandomGenerator random(30);
    for (int s = 0; s < 8; ++s) {
        RankHistorySeries series{QString::fromUtf8(names[s]), colours[s], {}, {}};
        // The lines start six ranks apart, at 3, 9 and on to 45, and move by -2 to 2 a day. The
        // clamp's upper end is the maxRank set above.
        int rank = 3 + s * 6;
        for (int day = 0; day < days; ++day) {
            rank = std::clamp(rank + int(random.bounded(5)) - 2, 1, 50);
            // Both lists get an entry for each day, even in the unranked lane and the gap, so an
            // index means the same day here and in dayLabels. The rank is wrapped in std::optional
            // because nullopt and a plain int have no common type in a conditional.
            series.ranks.append(s == 7 ? std::nullopt : std::optional<int>(rank)); // the unranked lane
            series.present.append(!(s == 2 && day >= 10 && day < 14)); // a gap
        }
        inputs.plot.series.append(series);
    }
    auto *chart = new RankHistoryChart;
    chart->setInputs(inputs);
    chart->plot()->setHighlightedSeries(1);
    hoverOnceShown(chart->plot(), [chart, days] {
        const RankHistoryGeometry g = chart->plot()->geometry();
        // With thirty days this is index 26, titled 27 March, clear of the gap at 10 to 13; with
        // one day only index 0 exists.
        return QPointF(g.dayX(days > 1 ? days - 4 : 0), 60);
    });
    return chart;
}

QWidget *rankBandsPiece(const QString &)
{
    RankBandBarsInputs inputs;
    inputs.bandColours = {QColor(0x3DD598), QColor(0x4F9BFF), QColor(0xA78BFA),
                          QColor(0xFFB547), QColor(0xE06060), QColor(0x9AA0A6)};
    inputs.bandLabels = {QStringLiteral("#1"),     QStringLiteral("#2–3"), QStringLiteral("#4–10"),
                         QStringLiteral("#11–50"), QStringLiteral("#51+"), QStringLiteral("Unranked")};
    QRandomGenerator random(31);
    for (int day = 0; day < 30; ++day) {
        // A day without counts still adds its empty column, label and title, so the columns after
        // it stay on their own days.
        if (day == 12) {
            inputs.columns.append(std::nullopt);
        } else {
            QList<int> counts;
            // Higher bands get larger counts: band 0 draws 0 or 1, band 5 draws 0 to 11. The day /
            // 6 adds 0 in the first days and 4 in the last, so later columns tend to be taller.
            for (int band = 0; band < 6; ++band)
                counts.append(int(random.bounded(2 + band * 2)) + (day / 6));
            inputs.columns.append(counts);
        }
        inputs.dayLabels.append(rankBandDayLabel(QStringLiteral("2026-03-%1").arg(day + 1, 2, 10, QLatin1Char('0'))));
        inputs.dayTitles.append(QStringLiteral("%1 March").arg(day + 1));
    }
    auto *bars = new RankBandBars;
    bars->setInputs(inputs);
    hoverOnceShown(bars, [bars] { return QPointF(bars->geometry().columnCentre(24), 140); });
    return bars;
}

QWidget *lineChartPiece(const QString &)
{
    LineChartInputs inputs;
    // The fifth value, index 4, is the missing one, and the hover below points at index 4. They
    // have to move together, or the state hovers over a real reading.
    inputs.values = {18, 15, 15, 12, std::nullopt, 9, 8, 8, 6, 7, 5, 4, 4, 3};
    inputs.inverted = true;
    inputs.height = 140;
    inputs.colour = QColor(0x4F9BFF);
    inputs.formatValue = [](double v) { return QStringLiteral("#%1").arg(std::lround(v)); };
    QStringList labels, titles;
    for (int day = 0; day < inputs.values.size(); ++day) {
        labels.append(QString::number(day + 1));
        titles.append(QStringLiteral("%1 March").arg(day + 1));
    }
    inputs.pointLabels = labels;
    inputs.dayTitles = titles;
    inputs.seriesName = QStringLiteral("Rank");
    inputs.missingText = QStringLiteral("No reading");
    auto *chart = new LineChart;
    chart->setInputs(inputs);
    hoverOnceShown(chart, [chart] { return QPointF(chart->geometry().pointX(4), 40); });
    return chart;
}

} // namespace

QStringList plotGalleryPieces()
{
    return {QStringLiteral("keyword-map"), QStringLiteral("rank-history"), QStringLiteral("rank-bands"),
            QStringLiteral("line-chart")};
}

// The last line answers for "line-chart" and for any unknown name, as in the build and size
// functions below, so a new piece needs a branch in all three.
QStringList plotGalleryStates(const QString &piece)
{
    if (piece == QLatin1String("keyword-map"))
        return {QStringLiteral("onboarding"), QStringLiteral("clusters"), QStringLiteral("compact")};
    if (piece == QLatin1String("rank-history"))
        return {QStringLiteral("thirty-days"), QStringLiteral("one-day")};
    if (piece == QLatin1String("rank-bands"))
        return {QStringLiteral("hovered")};
    return {QStringLiteral("hovered-missing")};
}

QWidget *buildPlotGalleryPiece(const QString &piece, const QString &state)
{
    if (piece == QLatin1String("keyword-map"))
        return new PlotSurface(keywordMapPiece(state));
    if (piece == QLatin1String("rank-history"))
        return new PlotSurface(rankHistoryPiece(state));
    if (piece == QLatin1String("rank-bands"))
        return new PlotSurface(rankBandsPiece(state));
    return new PlotSurface(lineChartPiece(state));
}

QSize plotGallerySize(const QString &piece, const QString &state)
{
    // The window's 20-pixel margins around the plot's own size.
    if (piece == QLatin1String("keyword-map"))
        return state == QLatin1String("onboarding") ? QSize(740, 356)
            : state == QLatin1String("compact")     ? QSize(360, 220)
                                                    : QSize(1000, 640);
    if (piece == QLatin1String("rank-history"))
        return {640, 400};
    if (piece == QLatin1String("rank-bands"))
        return {540, 224};
    // The line chart's height of 140 plus two margins of 20 makes 180, so this follows
    // inputs.height in lineChartPiece.
    return {540, 180};
}

} // namespace quorvel
