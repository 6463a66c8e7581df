/*
 * Paints a mock top chart whose rows glide to new places, beside a panel in which a rank line is
 * uncovered from left to right. On each paint, paintContent draws the heading, the rows and then
 * the day panel. Positions and opacities are worked out afresh from the scene's elapsed time
 * through progressOf, so the paint methods keep no animation state of their own. Still artwork is
 * built through scenePiece under a key and then only moved, faded or clipped, so a change that
 * alters a row's look, such as climbOver, has to be part of its key.
 */
#include "app/ui/onboarding/intro/chart_climb_scene.h"
#include "app/ui/onboarding/intro/intro_steps.h"

#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/onboarding/intro/intro_marks.h"
#include "app/ui/onboarding/intro/mockup_text.h"
#include "app/ui/plots/rank_history_chart.h"

#include <QPainter>

namespace quorvel {

namespace {

// Rows are 50 high, so a pitch of 58 leaves 8 between them; the fifth starts at 54 + 4 * 58 = 286
// and ends at 336.
constexpr double rowPitch = 58;
constexpr double firstRowTop = 54;
constexpr QRectF dayPanel(356, 0, 368, 420);
constexpr double dayMargin = 16;
constexpr double dayBottomMargin = 14;
constexpr double dayTitleHeight = 20;

RankHistoryChartInputs sampleDayChart(const QWidget *look)
{
    RankHistoryChartInputs inputs;
    // One place for each day from 19 to 30, so the twelve entries and the loop's bounds must
    // change together. The last place, 2, agrees with the sample app's place after the climb.
    const QList<int> places = {9, 8, 8, 7, 7, 6, 5, 5, 4, 3, 2, 2};
    for (int day = 19; day <= 30; ++day) {
        inputs.plot.dayLabels.append(QString::number(day));
        inputs.plot.dayTitles.append(QString::number(day));
    }
    RankHistorySeries line;
    line.label = QStringLiteral("US · ") + countryDisplayName(QStringLiteral("US"));
    line.colour = paletteTarget(look);
    for (const int place : places) {
        line.ranks.append(place);
        line.present.append(true);
    }
    inputs.plot.series = {line};
    inputs.plot.maxRank = 10;
    return inputs;
}

} // namespace

// Both place columns must hold each of 1 to 5 once, or two rows would land on the same spot.
// paintRow takes the last entry as the user's own app, so new entries go before it.
QList<SampleChartApp> sampleChartApps()
{
    // Names and ratings are the same in every language.
    return {
        {SampleAppIcon::step, QStringLiteral("StepUp"), QStringLiteral("4.8"), 1, 1},
        {SampleAppIcon::walk, QStringLiteral("Walkie"), QStringLiteral("4.6"), 2, 3},
        {SampleAppIcon::fit, QStringLiteral("FitDay"), QStringLiteral("4.4"), 3, 4},
        {SampleAppIcon::pace, QStringLiteral("PaceMate"), QStringLiteral("4.5"), 4, 5},
        {SampleAppIcon::me, QStringLiteral("Fitness Pro"), QStringLiteral("4.7"), 5, 2},
    };
}

ChartClimbScene::ChartClimbScene(QWidget *parent)
    : WindowedIntroScene(sceneLength, IntroWindowHeader::sampleApp, 2, parent)
    , m_apps(sampleChartApps())
    , m_chart(new RankHistoryChart(this))
{
    // A child that is not hidden would appear along with the scene; this one serves only as a
    // source for paintWidgetInto.
    m_chart->hide();
}

double ChartClimbScene::rowTop(int index) const
{
    const SampleChartApp &app = m_apps[index];
    // The glide runs from 1100 to 2100 ms. The last app goes from place 5 to 2, so its top moves
    // from 4 * 58 + 54 = 286 to 1 * 58 + 54 = 112, passing 199 when m is 0.5.
    const double m = progressOf(1100, 1000, introEaseInOut());
    const double before = app.placeBefore - 1;
    const double after = app.placeAfter - 1;
    return (before + (after - before) * m) * rowPitch + firstRowTop;
}

bool ChartClimbScene::climbOver() const
{
    // A span of 1 ms makes this a switch instead of a fade: the numbers change at about 1600 ms,
    // halfway through the time of the glide.
    return progressOf(1600, 1) >= 1;
}

void ChartClimbScene::paintContent(QPainter &painter)
{
    const double headOpacity = progressOf(0, 350);
    if (headOpacity > 0) {
        const QPixmap &head = scenePiece({QStringLiteral("top")}, QSizeF(340, 420), [&](QPainter &onto) {
            drawMockupText(onto, QRectF(16, 16, 340 - 32, 20), texts::currentTranslations().onboarding().sample().top(),
                           MockupFont{14, 600}, paletteText(this));
        });
        painter.save();
        painter.setOpacity(headOpacity);
        drawPiece(painter, QPointF(0, 0), head);
        painter.restore();
    }
    // List order is also stacking order, so the last app passes over the rows it overtakes.
    for (int i = 0; i < m_apps.size(); ++i)
        paintRow(painter, i);
    paintDayPanel(painter);
}

void ChartClimbScene::paintRow(QPainter &painter, int index)
{
    // Each row starts 60 ms after the one before; the fifth fades in from 320 to 720 ms, well
    // before the glide begins.
    const double opacity = progressOf(80 + 60 * index, 400);
    const bool over = climbOver();
    const SampleChartApp &app = m_apps[index];
    const bool own = index == m_apps.size() - 1;
    const int place = over ? app.placeAfter : app.placeBefore;
    // Noted ahead of the opacity check, so the place is reported even while the row is still
    // invisible.
    noteShown(QStringLiteral("place"), index, QString::number(place));
    if (opacity <= 0)
        return;
    // The place number is part of the picture, so the key carries the flag and a row has two
    // pictures, before and after. Opacity and position stay outside.
    const QPixmap &row = scenePiece({QStringLiteral("app"), index, over}, rowSize, [&](QPainter &onto) {
        const QRectF box(QPointF(0, 0), rowSize);
        if (own) {
            onto.setPen(Qt::NoPen);
            onto.setBrush(paletteSelectedFill(this));
            onto.drawRoundedRect(box, 10, 10);
        }
        const double h = rowSize.height();
        double x = 10;
        drawMockupText(onto, QRectF(x, 0, 18, h), QString::number(place), MockupFont{14, 600, appFontFamily, true},
                       own ? paletteText(this) : paletteTextSecondary(this), Qt::AlignRight);
        x += 18 + 11;
        paintAppIconTile(onto, app.icon, QPointF(x, (h - 32) / 2), 32);
        x += 32 + 11;
        const MockupFont ratingFont{12, 400, appFontFamily, true};
        const double ratingWidth = mockupTextWidth(app.rating, ratingFont);
        // The star's left edge, counted back from the row's end: with a rating 20 wide it is 320 -
        // 10 - 20 - 3 - 13 = 274, and the rating starts at 290.
        const double right = rowSize.width() - 10 - ratingWidth - 3 - 13;
        std::optional<TagBadge> you;
        double youWidth = 0;
        if (own) {
            you.emplace(texts::currentTranslations().onboarding().sample().you(), paletteText(this).rgba(), this);
            you->hide();
            youWidth = 7 + you->sizeHint().width();
        }
        const MockupFont nameFont{14, 500};
        // A long name is cut short so that the badge, if there is one, and a gap of 4 still fit
        // before the star.
        const double nameWidth = std::min(mockupTextWidth(app.name, nameFont), right - x - youWidth - 4);
        drawMockupText(onto, QRectF(x, 0, nameWidth + 1, h), app.name, nameFont, paletteText(this));
        x += nameWidth;
        if (you) {
            onto.save();
            onto.translate(x + 7, (h - you->sizeHint().height()) / 2);
            paintWidgetInto(onto, *you);
            onto.restore();
        }
        paintFilledStar(onto, QRectF(right, (h - 13) / 2, 13, 13), paletteStar(this));
        drawMockupText(onto, QRectF(right + 16, 0, ratingWidth + 1, h), app.rating, ratingFont,
                       paletteTextSecondary(this));
    });
    painter.save();
    painter.setOpacity(opacity);
    drawPiece(painter, QPointF(rowLeft, rowTop(index)), row);
    painter.restore();
}

void ChartClimbScene::paintDayPanel(QPainter &painter)
{
    const double opacity = progressOf(60, 350);
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(dayPanel.topLeft() + QPointF(dayMargin, dayMargin));
    const double innerWidth = dayPanel.width() - 2 * dayMargin;
    const QPixmap &title =
        scenePiece({QStringLiteral("dayTitle")}, QSizeF(innerWidth, dayTitleHeight), [&](QPainter &onto) {
            const QString text = texts::currentTranslations().charts().days().title();
            const MockupFont font{14, 600};
            // The 21 kept free is the gap of 7 plus the icon's 14, so the icon stays inside the
            // panel however long the title is.
            const double width = std::min(mockupTextWidth(text, font), innerWidth - 21);
            drawMockupText(onto, QRectF(0, 0, width + 1, dayTitleHeight), text, font, paletteText(this));
            paintIcon(onto, AppIcon::info, QRectF(width + 7, (dayTitleHeight - 14) / 2, 14, 14), paletteMuted(this));
        });
    drawPiece(painter, QPointF(0, 0), title);
    const double chartTop = dayTitleHeight + 10;
    const double chartHeight = dayPanel.height() - dayMargin - dayBottomMargin - chartTop;
    const QSizeF chartSize(innerWidth, chartHeight);
    // Fetched before the reveal is checked, so the chart is already built when its first strip is
    // uncovered.
    const QPixmap &chart = scenePiece({QStringLiteral("chart"), int(chartHeight)}, chartSize, [&](QPainter &onto) {
        m_chart->setInputs(sampleDayChart(this));
        paintWidgetInto(onto, *m_chart, chartSize.toSize());
    });
    const double reveal = progressOf(600, 1300);
    if (reveal > 0) {
        // At half the reveal, 168 of the 336 units show. Clipping leaves the line's shape alone,
        // where scaling would squash it.
        painter.setClipRect(QRectF(0, chartTop, innerWidth * reveal, chartHeight), Qt::IntersectClip);
        drawPiece(painter, QPointF(0, chartTop), chart);
    }
    painter.restore();
}

} // namespace quorvel
