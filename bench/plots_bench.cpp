// The plots' costs at 1200 × 700 for the heavy user's all-markets keyword map (1,500
// keywords in 5 markets), each beside its reference in the same run:
// (a) laying the map out for 200, 1,500 and 7,500 points: the 1,500-point layout beside one
//     paint of that map (a resize lays out and paints: goal at most 2×), the 7,500-point
//     layout beside the 1,500-point one (goal at most 6×) and the 200-point one beside it;
//     The 7,500-point layout is also shown beside the same layout testing label places by
//     the plain scan of every taken rectangle, and the pushing apart of its bubbles alone
//     beside that of the 1,500-point map, and the search for its near pairs alone beside
//     that of the 1,500-point map;
// (b) one pointer move over the 7,500-point map, the hit test alone, beside a plain linear
//     scan of the clusters written here (goal at most 1.2×);
// (c) one paint of the 1,500-point map beside QPainter filling the same circles and drawing
//     the same label texts plainly (goal at most 3×); our paint runs on worker threads too
//     and the plain one on one, so (c) runs again with the process pinned to one processor;
// (d) a 90-day, 8-series rank history beside drawPolyline of the same points with the same
//     pens (goal at most 3×).

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/plots/keyword_map_painter.h"
#include "app/ui/plots/keyword_map_pairs.h"
#include "app/ui/plots/plot_label.h"
#include "app/ui/plots/rank_history_painter.h"

#include "bench/bench_reporter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace quorvel;

namespace {

const QSizeF mapSize(1200, 700);

// Keywords of several markets: whole-number difficulties and volumes as the sources give
// them, so many share a spot, a tenth without volume, verdicts of every kind.
KeywordMapPlot heavyMap(int count)
{
    std::mt19937 random(1500);
    std::uniform_int_distribution<int> percent(0, 100), kind(0, 9), weight(1, 5), rank(0, 40);
    static const QRgb colours[] = {0xFF3DD598, 0xFF4F9BFF, 0xFFFFB547, 0xFFE06060, 0xFF9AA0A6};
    KeywordMapPlot plot;
    plot.volumeBar = 30;
    plot.reach = 45;
    plot.otherReaches = {38, 52, 60, 66};
    plot.zoneLabelText = QStringLiteral("Target zone");
    plot.volumeBarLabelText = QStringLiteral("Volume bar");
    plot.reachLabelText = QStringLiteral("Reach");
    plot.xAxisText = QStringLiteral("Difficulty");
    plot.xLeftHint = QStringLiteral("easier");
    plot.xRightHint = QStringLiteral("harder");
    plot.yAxisText = QStringLiteral("Volume");
    plot.groupTitle = [](int n) { return QStringLiteral("%1 keywords").arg(n); };
    for (int i = 0; i < count; ++i) {
        MapPoint p;
        p.x = percent(random);
        p.y = kind(random) == 0 ? 0 : std::min(100, percent(random) / 2 + percent(random) / 2);
        const int k = kind(random);
        p.layer = k < 3 ? MapLayer::main : k < 5 ? MapLayer::aside : MapLayer::backdrop;
        p.verdictPriority = k < 3 ? 4 : k < 5 ? 2 : 1;
        p.weight = weight(random);
        const int r = rank(random);
        p.rankWeight = r >= 1 && r <= 10 ? (11 - r) / 10.0 : 0;
        p.shortLabel = p.rankWeight > 0 ? QStringLiteral("#%1").arg(r) : QString();
        p.label =
            QStringLiteral("keyword phrase %1 · %2").arg(i / 5).arg(QStringLiteral("US,GB,DE,FR,JP").split(',')[i % 5]);
        p.linkKey = QStringLiteral("keyword phrase %1").arg(i / 5);
        p.colour = QColor::fromRgba(colours[k % 5]);
        p.starred = i % 97 == 0;
        p.selected = i == 3;
        p.inTargetZone = p.y >= plot.volumeBar && p.x <= plot.reach;
        plot.points.append(p);
    }
    return plot;
}

const KeywordMapPlot &mapOf(int count)
{
    static std::map<int, KeywordMapPlot> maps;
    auto found = maps.find(count);
    if (found == maps.end())
        found = maps.emplace(count, heavyMap(count)).first;
    return found->second;
}

QImage &canvas()
{
    static QImage image(mapSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_LayoutKeywordMap(benchmark::State &state)
{
    const KeywordMapPlot &plot = mapOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutKeywordMap(plot, mapSize, nullptr));
}
BENCHMARK(BM_LayoutKeywordMap)->Arg(200)->Arg(1500)->Arg(7500)->Unit(benchmark::kMillisecond);

// The same layout with labels tested by the plain scan of every taken rectangle.
void BM_LayoutKeywordMapPlainScan(benchmark::State &state)
{
    const KeywordMapPlot &plot = mapOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutKeywordMap(plot, mapSize, nullptr, MapLabelSearch::plainScan));
}
BENCHMARK(BM_LayoutKeywordMapPlainScan)->Arg(7500)->Unit(benchmark::kMillisecond);

// The pushing apart of the map's bubbles alone, from their homes.
void BM_RelaxKeywordMap(benchmark::State &state)
{
    const KeywordMapPlot &plot = mapOf(int(state.range(0)));
    const MapLayout layout = layoutKeywordMap(plot, mapSize, nullptr);
    QList<MapCluster> start = layout.clusters;
    for (MapCluster &c : start)
        c.centre = c.home;
    for (auto _ : state) {
        QList<MapCluster> clusters = start;
        relaxMapClusters(layout.geometry, plot.points, clusters, plot.volumeBar);
        benchmark::DoNotOptimize(clusters);
    }
}
BENCHMARK(BM_RelaxKeywordMap)->Arg(1500)->Arg(7500)->Unit(benchmark::kMillisecond);

// The search for the bubbles near enough to meet alone, from the homes the pushing starts at.
void BM_NearMapPairs(benchmark::State &state)
{
    const KeywordMapPlot &plot = mapOf(int(state.range(0)));
    const MapLayout layout = layoutKeywordMap(plot, mapSize, nullptr);
    std::vector<QPointF> centres;
    std::vector<double> padded;
    for (const MapCluster &c : layout.clusters) {
        if (c.layer == MapLayer::backdrop || c.onZeroStrip)
            continue;
        const double rankWeight = plot.points[c.members.first()].rankWeight;
        centres.push_back(c.home);
        padded.push_back(c.radius + (std::isfinite(rankWeight) && rankWeight > 0 ? 4.5 : 1));
    }
    std::vector<MapPair> pairs;
    for (auto _ : state) {
        nearMapPairs(centres, padded, 16, pairs);
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["bubbles"] = double(centres.size());
    state.counters["pairs"] = double(pairs.size());
}
BENCHMARK(BM_NearMapPairs)->Arg(1500)->Arg(7500)->Unit(benchmark::kMicrosecond);

void BM_PaintKeywordMap(benchmark::State &state)
{
    const KeywordMapPlot &plot = mapOf(1500);
    const MapLayout layout = layoutKeywordMap(plot, mapSize, nullptr);
    for (auto _ : state) {
        canvas().fill(Qt::white);
        QPainter painter(&canvas());
        KeywordMapPainter{&layout, &plot, std::nullopt, Palette::lightPlain()}.paint(painter);
    }
}
BENCHMARK(BM_PaintKeywordMap)->Unit(benchmark::kMillisecond);

// The reference paint: the same circles filled and the same label texts drawn, nothing else.
void BM_PlainCirclesAndTexts(benchmark::State &state)
{
    const KeywordMapPlot &plot = mapOf(1500);
    const MapLayout layout = layoutKeywordMap(plot, mapSize, nullptr);
    QFont font(appFontFamily);
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    for (auto _ : state) {
        canvas().fill(Qt::white);
        QPainter painter(&canvas());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const MapCluster &c : layout.clusters) {
            painter.setBrush(plot.points[c.members.first()].colour);
            painter.drawEllipse(c.centre, c.radius, c.radius);
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (const MapLabel &label : layout.pointLabels)
            painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
}
BENCHMARK(BM_PlainCirclesAndTexts)->Unit(benchmark::kMillisecond);

// Pointer positions over the map, the same for both hit tests.
const std::vector<QPointF> &pointerPath()
{
    static const std::vector<QPointF> path = [] {
        std::vector<QPointF> points;
        for (int i = 0; i < 256; ++i)
            points.emplace_back(50 + (i * 37) % 1130, 12 + (i * 53) % 640);
        return points;
    }();
    return path;
}

void BM_HitTestKeywordMap(benchmark::State &state)
{
    const MapLayout layout = layoutKeywordMap(mapOf(7500), mapSize, nullptr);
    const std::vector<QPointF> &path = pointerPath();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nearestChartPoint(layout, path[i++ % path.size()]));
}
BENCHMARK(BM_HitTestKeywordMap)->Unit(benchmark::kMicrosecond);

// The reference hit test: the plainest scan of every cluster for the nearest one in reach.
int plainNearest(const QList<MapCluster> &clusters, QPointF at)
{
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < clusters.size(); ++i) {
        const double dx = clusters[i].centre.x() - at.x(), dy = clusters[i].centre.y() - at.y();
        const double d = dx * dx + dy * dy, reach = clusters[i].radius + 5;
        if (d <= reach * reach && (best < 0 || d <= bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void BM_PlainLinearScan(benchmark::State &state)
{
    const MapLayout layout = layoutKeywordMap(mapOf(7500), mapSize, nullptr);
    const std::vector<QPointF> &path = pointerPath();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainNearest(layout.clusters, path[i++ % path.size()]));
}
BENCHMARK(BM_PlainLinearScan)->Unit(benchmark::kMicrosecond);

RankHistoryPainter heavyHistory()
{
    std::mt19937 random(90);
    std::uniform_int_distribution<int> step(-3, 3), gap(0, 30);
    static const QRgb colours[] = {0xFF3DD598, 0xFF4F9BFF, 0xFFFFB547, 0xFFE06060,
                                   0xFF9060E0, 0xFF40C0C0, 0xFFC08040, 0xFF808080};
    QList<RankHistorySeries> series;
    for (int s = 0; s < 8; ++s) {
        RankHistorySeries line{QStringLiteral("keyword %1").arg(s), QColor::fromRgba(colours[s]), {}, {}};
        int rank = 5 + s * 5;
        for (int day = 0; day < 90; ++day) {
            rank = std::clamp(rank + step(random), 1, 60);
            line.ranks.append(rank > 50 ? std::nullopt : std::optional<int>(rank));
            line.present.append(gap(random) != 0);
        }
        series.append(line);
    }
    QStringList days, titles;
    for (int day = 0; day < 90; ++day) {
        days.append(QString::number(day % 30 + 1));
        titles.append(QStringLiteral("%1 March").arg(day % 30 + 1));
    }
    return RankHistoryPainter{RankHistoryGeometry(mapSize, 90, 50),
                              days,
                              titles,
                              series,
                              QStringLiteral("—"),
                              std::nullopt,
                              2,
                              Palette::lightPlain()};
}

void BM_PaintRankHistory(benchmark::State &state)
{
    const RankHistoryPainter history = heavyHistory();
    for (auto _ : state) {
        canvas().fill(Qt::white);
        QPainter painter(&canvas());
        history.paint(painter);
    }
}
BENCHMARK(BM_PaintRankHistory)->Unit(benchmark::kMillisecond);

// The reference: one drawPolyline per run of readings, with the painter's pens.
void BM_PlainPolylines(benchmark::State &state)
{
    const RankHistoryPainter history = heavyHistory();
    QList<std::pair<QPen, QList<QPolygonF>>> lines;
    for (int s = 0; s < history.series.size(); ++s) {
        const RankHistorySeries &line = history.series[s];
        QColor colour = line.colour;
        if (s != *history.highlightedSeries)
            colour.setAlphaF(0.2f);
        QPen pen(colour, s == *history.highlightedSeries ? 3 : 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        QList<QPolygonF> runs{QPolygonF()};
        for (int day = 0; day < 90; ++day) {
            if (!line.hasReading(day)) {
                if (!runs.last().isEmpty())
                    runs.append(QPolygonF());
                continue;
            }
            runs.last().append(QPointF(history.geometry.dayX(day), history.geometry.readingY(line.rankOn(day))));
        }
        lines.append({pen, runs});
    }
    for (auto _ : state) {
        canvas().fill(Qt::white);
        QPainter painter(&canvas());
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto &[pen, runs] : lines) {
            painter.setPen(pen);
            for (const QPolygonF &run : runs)
                painter.drawPolyline(run);
        }
    }
}
BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"layout 1500 / paint 1500", "BM_LayoutKeywordMap/1500", "BM_PaintKeywordMap", Ratio::Time},
            {"layout 7500 / layout 1500", "BM_LayoutKeywordMap/7500", "BM_LayoutKeywordMap/1500", Ratio::Time},
            {"relax 7500 / relax 1500", "BM_RelaxKeywordMap/7500", "BM_RelaxKeywordMap/1500", Ratio::Time},
            {"near pairs 7500 / near pairs 1500", "BM_NearMapPairs/7500", "BM_NearMapPairs/1500", Ratio::Time},
            {"layout 7500 / plain scan 7500", "BM_LayoutKeywordMap/7500", "BM_LayoutKeywordMapPlainScan/7500",
             Ratio::Time},
            {"layout 200 / layout 1500", "BM_LayoutKeywordMap/200", "BM_LayoutKeywordMap/1500", Ratio::Time},
            {"hit test 7500 / plain scan", "BM_HitTestKeywordMap", "BM_PlainLinearScan", Ratio::Time},
            {"map paint / plain circles", "BM_PaintKeywordMap", "BM_PlainCirclesAndTexts", Ratio::Time,
             quorvel::bench::Cores::AlsoPinned},
            {"history 90x8 / polylines", "BM_PaintRankHistory", "BM_PlainPolylines", Ratio::Time},
        });
}
