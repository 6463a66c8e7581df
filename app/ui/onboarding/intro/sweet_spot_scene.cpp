/*
 * Paints the keyword map picture from fixed sample points. sweetSpotMapData() turns them into a
 * plot, a hidden map widget renders that plot into a cached piece, and paintContent() draws the
 * piece with the opacity of the moment. When the scene follows the table, flyingDots() lays out
 * the same points at the same size to find where the dots land, then places them by the scene's
 * time. The end points stay in m_landing until piecesDropped() clears them.
 */
#include "app/ui/onboarding/intro/sweet_spot_scene.h"
#include "app/ui/onboarding/intro/intro_steps.h"

#include "app/keywords/map/keyword_map_model.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/onboarding/intro/intro_marks.h"
#include "app/ui/onboarding/intro/keywords_mockup_drawing.h"
#include "app/ui/onboarding/intro/positions_picture.h"
#include "app/ui/onboarding/intro/sample_keywords.h"
#include "app/ui/plots/keyword_map.h"
#include "app/ui/plots/keyword_map_layout.h"

#include <QPainter>

namespace quorvel {

namespace {

// Equals mapPanel's 724 by 340 less mapMargin on each side: 724 - 24 = 700 and 340 - 24 = 316. The
// painted map and the dots' landing layout both use it, so a dot ends on its point.
constexpr QSizeF plotSize(700, 316);

} // namespace

// Order matters: sweetSpotMapData() pins index 0, and flyingDots() looks up centres by index. The
// shared rows repeat the numbers of sampleKeywords() by hand, so a change to one belongs in both.
QList<SampleMapPoint> sampleMapPoints()
{
    // Points 1 to 5, 8 and 13 carry the positions table's rows, with their ranks now.
    return {
        {18, samplePhrase(1), 4, EStance::push, 62, 4},    {27, samplePhrase(2), 11, EStance::push, 55, 3},
        {31, samplePhrase(3), 27, EStance::target, 38, 2}, {12, samplePhrase(4), 3, EStance::hold, 33, 2},
        {39, samplePhrase(5), 12, EStance::push, 47, 3},   {7, samplePhrase(6), {}, EStance::target, 44, 2},
        {40, samplePhrase(7), {}, EStance::target, 30, 1}, {78, samplePhrase(8), {}, EStance::hard, 86, 5},
        {63, samplePhrase(9), {}, EStance::hard, 71, 4},   {89, samplePhrase(10), {}, EStance::hard, 93, 5},
        {30, samplePhrase(11), {}, EStance::maybe, 14, 1}, {55, samplePhrase(12), {}, EStance::maybe, 9, 1},
        {72, samplePhrase(13), 29, EStance::maybe, 18, 1}, {21, samplePhrase(14), {}, EStance::maybe, 6, 1},
    };
}

MapPoint mapPointOfSample(const SampleMapPoint &sample, const QWidget *look)
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    MapPoint point;
    point.x = sample.difficulty;
    point.y = sample.volume;
    point.weight = sample.countries;
    point.verdictPriority = verdictWeight(sample.verdict);
    point.layer = verdictLayer(sample.verdict);
    point.colour = verdictColour(look, sample.verdict);
    point.label = sample.phrase;
    point.tooltipTitle = sample.phrase;
    point.summary = sample.phrase;
    point.linkKey = sample.phrase;
    // Only ranks 1 to 10 get weight and a short label: rank 1 gives 1.0, rank 4 gives 0.7 and
    // "#4", rank 10 gives 0.1, while rank 11 gives 0 and no label.
    const bool top = sample.rank && *sample.rank >= 1 && *sample.rank <= 10;
    point.rankWeight = top ? (11 - *sample.rank) / 10.0 : 0;
    point.shortLabel = top ? QStringLiteral("#%1").arg(*sample.rank) : QString();
    const VerdictLook verdict = verdictIconAndLabel(sample.verdict);
    TooltipRow verdictRow;
    verdictRow.name = columns.verdict();
    verdictRow.value = verdict.label;
    verdictRow.valueColour = point.colour;
    TooltipRow rankRow;
    rankRow.name = columns.rank();
    if (sample.rank) {
        rankRow.value = QStringLiteral("#%1").arg(*sample.rank);
        rankRow.valueColour = rankColour(look, sample.rank);
    } else {
        rankRow.value = texts::currentTranslations().keywords().map().notRanked();
        rankRow.valueColour = paletteMuted(look);
    }
    TooltipRow volumeRow;
    volumeRow.name = columns.volume();
    volumeRow.value = QString::number(sample.volume);
    volumeRow.valueColour = scoreColour(look, sample.volume);
    TooltipRow difficultyRow;
    difficultyRow.name = columns.difficulty();
    difficultyRow.value = QString::number(sample.difficulty);
    difficultyRow.valueColour = scoreColour(look, sample.difficulty, true);
    point.tooltipRows = {verdictRow, rankRow, volumeRow, difficultyRow};
    return point;
}

KeywordMapPlot sweetSpotMapData(bool movementOver, const QWidget *look)
{
    const auto &texts = texts::currentTranslations();
    const auto &map = texts.keywords().map();
    KeywordMapPlot plot;
    for (const SampleMapPoint &sample : sampleMapPoints())
        plot.points.append(mapPointOfSample(sample, look));
    // The sample verdicts agree with these limits: target, push and hold points have a volume of
    // 30 or more and a difficulty of 40 or less, hard points a difficulty from 63 up, maybe points
    // a volume of 18 or less. The labels below repeat 20 and 45 and must change with them.
    plot.volumeBar = 20;
    plot.reach = 45;
    plot.volumeBarLabelText = map.bar({20});
    plot.reachLabelText = map.reach({45});
    plot.zoneLabelText = map.title();
    plot.xAxisText = texts.keywords().columns().difficulty();
    plot.yAxisText = texts.keywords().columns().volume();
    plot.xLeftHint = map.easier();
    plot.xRightHint = map.harder();
    // Looks the translations up when called instead of holding a reference to the ones in use
    // while the plot was built.
    plot.groupTitle = [](int count) { return texts::currentTranslations().keywords().map().together({count}); };
    if (movementOver)
        plot.emphasisedPoint = 0;
    return plot;
}

SweetSpotScene::SweetSpotScene(bool followsTable, QWidget *parent)
    : WindowedIntroScene(sceneLength, IntroWindowHeader::sampleApp, 1, parent)
    , m_followsTable(followsTable)
    , m_map(new KeywordMap(this))
{
    // The widget serves as a renderer for the cached map piece; shown, it would appear as a child
    // on top of the painted scene.
    m_map->hide();
}

// A span of 1 makes this a step at 1650. The last dot has faded by then: row 6 starts its fade at
// 1270 and takes 300, ending at 1570.
bool SweetSpotScene::movementOver() const
{
    return progressOf(1650, 1) >= 1;
}

double SweetSpotScene::mapOpacity() const
{
    return m_followsTable ? progressOf(650, 450) : progressOf(100, 450);
}

void SweetSpotScene::piecesDropped()
{
    m_landing.reset();
}

QList<std::optional<SweetSpotScene::FlyingDot>> SweetSpotScene::flyingDots()
{
    QList<std::optional<FlyingDot>> dots;
    if (!m_followsTable)
        return dots;
    // An unset m_landing means not worked out yet; an unset entry in it means that row has no
    // place on the map. Such an entry is kept, so index j stays the table's row.
    if (!m_landing) {
        // Where each row's dot lands: its first point of the same phrase, as the map lays it out.
        m_landing.emplace();
        const QList<SampleMapPoint> points = sampleMapPoints();
        const MapLayout layout = layoutKeywordMap(sweetSpotMapData(false, this), plotSize, nullptr);
        for (const SampleKeyword &row : sampleKeywords()) {
            std::optional<Landing> landing;
            for (int i = 0; i < points.size(); ++i) {
                if (points[i].phrase != row.phrase)
                    continue;
                // The first match decides, even when the layout has no centre for it. Centres are
                // relative to the plot, so the margin and the panel's top are added; the panel's
                // left is 0.
                if (layout.pointCentres.contains(i))
                    landing = Landing{layout.pointCentres.value(i) + QPointF(mapMargin, mapPanel.top() + mapMargin),
                                      verdictColour(this, points[i].verdict)};
                break;
            }
            m_landing->append(landing);
        }
    }
    for (int j = 0; j < m_landing->size(); ++j) {
        const std::optional<Landing> &landing = m_landing->at(j);
        if (!landing) {
            dots.append(std::nullopt);
            continue;
        }
        // Row 2 starts at (30, 228), moves from 210 to 1110 while growing from 8 to 12, and fades
        // from 1090 to 1390, so the fade begins 20 before it arrives.
        const QPointF start(30, 140 + 44 * j);
        const double m = progressOf(120 + 45 * j, 900, introEaseInOut());
        const double f = progressOf(1000 + 45 * j, 300);
        FlyingDot dot;
        dot.centre = start + (landing->end - start) * m;
        dot.diameter = 8 + 4 * m;
        dot.opacity = 1 - f;
        dot.colour = landing->colour;
        dots.append(dot);
    }
    return dots;
}

void SweetSpotScene::paintContent(QPainter &painter)
{
    drawPiece(painter, QPointF(0, 0),
              scenePiece({QStringLiteral("strip")}, QSizeF(contentWidth, 28),
                         [&](QPainter &onto) { paintMockCountryStrip(onto, this); }));
    const double position = progressOf(60, 500);
    painter.save();
    painter.translate(0, 40);
    // The switch's marker moves every frame; only its few shapes are drawn.
    paintMockViewSwitch(painter, this, position);
    painter.restore();
    noteShown(QStringLiteral("switch"), 0, mockMapChosen(position) ? QStringLiteral("map") : QStringLiteral("list"));

    const double opacity = mapOpacity();
    const bool over = movementOver();
    noteShown(QStringLiteral("pinned"), 0, over ? QStringLiteral("0") : QString());
    if (opacity > 0) {
        // The flag is in the key because the plot differs by it: one piece without the pinned card
        // and one with it. Opacity is applied when drawing, so the fade needs no new piece.
        const QPixmap &map = scenePiece({QStringLiteral("map"), over}, mapPanel.size(), [&](QPainter &onto) {
            m_map->setPlot(sweetSpotMapData(over, this));
            onto.translate(mapMargin, mapMargin);
            paintWidgetInto(onto, *m_map, plotSize.toSize());
        });
        painter.save();
        painter.setOpacity(opacity);
        drawPiece(painter, mapPanel.topLeft(), map);
        painter.restore();
    }
    int flying = 0;
    for (const std::optional<FlyingDot> &dot : flyingDots()) {
        if (!dot || dot->opacity <= 0)
            continue;
        ++flying;
        painter.save();
        painter.setOpacity(dot->opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot->colour);
        painter.drawEllipse(dot->centre, dot->diameter / 2, dot->diameter / 2);
        painter.restore();
    }
    noteShown(QStringLiteral("flying"), 0, QString::number(flying));
}

} // namespace quorvel
