/*
 * Paints one frame of the keywords page from a step function that turns a start and a span into
 * progress. Parts that keep their look are requested as pieces by key and then faded, scaled or
 * clipped, while ranks and scores are set on their marks and painted afresh because their numbers
 * change. The marks are built once, one set per row, and reloadRows refreshes the rows, verdict
 * looks and measured sizes. Opacities multiply from table to row to piece, so a part is never more
 * opaque than what encloses it.
 */
#include "app/ui/onboarding/intro/positions_picture.h"

#include "app/keywords/numbers/verdict_look.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/onboarding/intro/intro_marks.h"
#include "app/ui/onboarding/intro/keywords_mockup_drawing.h"
#include "app/ui/onboarding/intro/mockup_text.h"
#include "app/ui/plots/sparkline_painter.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

// Column positions shared by the head and the rows, so titles and values line up. The phrase ends
// at 42 + 190 = 232, 8 before the rank column. Only the verdict column is placed from the right
// edge and so depends on the picture's width.
constexpr double starLeft = 14;
constexpr double phraseLeft = 42;
constexpr double phraseWidth = 190;
constexpr double rankLeft = 240;
constexpr double rankWidth = 56;
constexpr double moveLeft = 304;
constexpr double moveWidth = 50;
constexpr double trendLeft = 374;
constexpr QSizeF trendSize(84, 22);
constexpr double volumeLeft = 478;
constexpr double difficultyLeft = 560;
constexpr double verdictRightInset = 14;

// A pop-in: opacity p and a scale that overshoots before it settles, about the centre.
void drawPoppedPiece(QPainter &painter, const QPixmap &piece, const QPointF &topLeft, double p)
{
    // At zero progress nothing is drawn, so a piece does not flash up at 0.7 of its size before
    // its time.
    if (p <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * p);
    // The scale runs from 0.7 to 1. Where the curve goes above 1 the piece is briefly larger than
    // its size: a curve value of 1.1 gives 1.03.
    drawScaledPiece(painter, piece, topLeft, 0.7 + 0.3 * introOvershoot().at(p));
    painter.restore();
}

} // namespace

PositionsPicture::PositionsPicture(QWidget *look) : m_look(look)
{
    // The rows are needed first, as their number decides how many marks are made. No verdict badge
    // exists yet, so this call fills m_rows and measures nothing.
    reloadRows();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *rank = new RankBadge(std::nullopt, std::nullopt, true, 14, look);
        auto *volume = new ScoreGauge(QvMetricKind::volume, 0, std::nullopt, 0, 13, look);
        auto *difficulty = new ScoreGauge(QvMetricKind::difficulty, 0, std::nullopt, 0, 13, look);
        // Hidden, so the marks do not appear as widgets of their own; the frames paint them where
        // they belong.
        for (QWidget *mark :
             {static_cast<QWidget *>(rank), static_cast<QWidget *>(volume), static_cast<QWidget *>(difficulty)})
            mark->hide();
        m_ranks.append(rank);
        m_volumes.append(volume);
        m_difficulties.append(difficulty);
        const SampleKeyword &row = m_rows[i];
        std::optional<int> gain;
        // A smaller rank is better, so old minus new is positive for a climb: from 12 to 5 gives
        // 7. If either rank is missing the gain stays empty.
        if (row.rankBefore && row.rankNow)
            gain = *row.rankBefore - *row.rankNow;
        auto *change = new RankChangeBadge(gain, 12, look);
        auto *verdict = new TagBadge(QString(), std::nullopt, look);
        change->hide();
        verdict->hide();
        m_gains.append(change);
        m_verdicts.append(verdict);
    }
    // Now that the badges exist, this second call sets the verdict looks and measures both kinds
    // of badge.
    reloadRows();
}

void PositionsPicture::reloadRows()
{
    // The marks are not made again here, and the gains keep their first values. sampleKeywords()
    // must therefore return the same rows in the same order each time, with only texts changing.
    m_rows = sampleKeywords();
    // Sizes are measured once per start, not on every frame.
    m_gainSizes.clear();
    m_verdictSizes.clear();
    for (int i = 0; i < m_verdicts.size(); ++i) {
        // The look is set before sizeHint() is read, so that the stored size belongs to the new
        // label.
        m_verdicts[i]->setLook(verdictIconAndLabel(m_rows[i].verdict).label,
                               verdictColour(m_look, m_rows[i].verdict).rgba());
        m_verdictSizes.append(m_verdicts[i]->sizeHint());
        m_gainSizes.append(m_gains[i]->sizeHint());
    }
}

void PositionsPicture::paint(QPainter &painter, double width, const IntroStep &step, const IntroPieceSource &pieces,
                             const std::function<void(const QString &, int, const QString &)> &noteShown)
{
    const CubicCurve ease = introEaseOut();
    // The toolbar: strip, switch on List, moves summary, each fading in.
    const auto fadedPiece = [&](const ScenePieceKey &key, const QPointF &at, const QSizeF &size, double opacity,
                                const std::function<void(QPainter &)> &build) {
        if (opacity <= 0)
            return;
        painter.save();
        // Multiplied with the painter's current opacity, so a fade already set by the caller still
        // counts.
        painter.setOpacity(painter.opacity() * opacity);
        drawPiece(painter, at, pieces(key, size, build));
        painter.restore();
    };
    fadedPiece({QStringLiteral("strip")}, QPointF(0, 0), QSizeF(width, 28), step(0, 300, ease),
               [&](QPainter &onto) { paintMockCountryStrip(onto, m_look); });
    fadedPiece({QStringLiteral("switch"), 0}, QPointF(0, 40), QSizeF(182, 32), step(40, 300, ease),
               [&](QPainter &onto) { paintMockViewSwitch(onto, m_look, 0); });
    fadedPiece({QStringLiteral("moves")}, QPointF(218, 47), QSizeF(width - 218, 20), step(100, 400, ease),
               [&](QPainter &onto) { paintMockMovesSummary(onto, m_look); });

    const double tableOpacity = step(60, 350, ease);
    // Until the table starts to show, rows are neither painted nor reported to noteShown.
    if (tableOpacity <= 0)
        return;
    painter.save();
    // From here y = 0 is the top of the table, for the head as well as for the rows.
    painter.translate(0, tableTop);
    painter.setOpacity(painter.opacity() * tableOpacity);
    drawPiece(painter, QPointF(0, 0),
              pieces({QStringLiteral("head")}, QSizeF(width, headerHeight), [&](QPainter &onto) {
                  const auto &columns = texts::currentTranslations().keywords().columns();
                  const MockupFont font{11, 500};
                  const QColor muted = paletteMuted(m_look);
                  const auto title = [&](double left, double w, const QString &text, Qt::Alignment align) {
                      drawMockupText(onto, QRectF(left, 0, w, headerHeight), text, font, muted, align);
                  };
                  title(phraseLeft, phraseWidth, columns.keyword(), Qt::AlignLeft);
                  title(rankLeft, rankWidth, columns.rank(), Qt::AlignRight);
                  title(moveLeft, moveWidth, columns.move(), Qt::AlignRight);
                  title(trendLeft, trendSize.width() + 10, columns.trend(), Qt::AlignLeft);
                  title(volumeLeft, 80, columns.volume(), Qt::AlignLeft);
                  title(difficultyLeft, 80, columns.difficulty(), Qt::AlignLeft);
                  // The title ends where the verdict badges end: at 710 in a picture 724 wide.
                  title(width - verdictRightInset - 80, 80, columns.verdict(), Qt::AlignRight);
              }));
    for (int i = 0; i < m_rows.size(); ++i)
        paintRow(painter, i, width, step, pieces, noteShown);
    painter.restore();
}

void PositionsPicture::paintRow(QPainter &painter, int i, double width, const IntroStep &step,
                                const IntroPieceSource &pieces,
                                const std::function<void(const QString &, int, const QString &)> &noteShown)
{
    const SampleKeyword &row = m_rows[i];
    const CubicCurve ease = introEaseOut();
    // Each row runs the same timeline 70 later than the one above. The seventh has an offset of
    // 420, so it enters from 560 to 1020.
    const int offset = 70 * i;
    const double entrance = step(140 + offset, 460, ease);
    if (entrance <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * entrance);
    // The row rises into place by up to 10 units: row 2 at entrance 0.5 stands at 38 + 88 + 5 =
    // 131, and finally at 126.
    painter.translate(0, headerHeight + rowHeight * i + (1 - entrance) * 10);

    if (i == 0) {
        QColor highlight = paletteSelectedFill(m_look);
        // Scales the theme's own alpha, so the highlight ends at the palette's strength. With
        // seven rows the last pop-in ends at 1300 + 420 + 380 = 2100, before this starts.
        highlight.setAlphaF(highlight.alphaF() * step(2200, 450, CubicCurve::linear()));
        painter.fillRect(QRectF(0, 0, width, rowHeight), highlight);
    }
    // Drawn after the highlight, which would otherwise tint the line between the rows.
    painter.fillRect(QRectF(0, 0, width, 1), paletteBorder(m_look));

    drawPiece(painter, QPointF(0, 0),
              pieces({QStringLiteral("phrase"), i}, QSizeF(phraseLeft + phraseWidth, rowHeight), [&](QPainter &onto) {
                  const QRectF star(starLeft, (rowHeight - 16) / 2, 16, 16);
                  if (row.starred)
                      paintFilledStar(onto, star, paletteStar(m_look));
                  else
                      paintIcon(onto, AppIcon::starOutline, star, paletteMuted(m_look));
                  drawMockupText(onto, QRectF(phraseLeft, 0, phraseWidth, rowHeight), row.phrase, MockupFont{14, 500},
                                 paletteText(m_look));
              }));

    const QRectF rankBox(rankLeft, 0, rankWidth, rowHeight);
    const QRectF moveBox(moveLeft, 0, moveWidth, rowHeight);
    if (row.rankBefore && row.rankNow) {
        const double p = step(500 + offset, 1000, ease);
        // Counts from the old rank to the new: from 12 to 5 at p = 0.5 gives 8.5, shown as 9. At p
        // = 1 it lands exactly on rankNow.
        const int shown = int(std::lround(*row.rankBefore + (*row.rankNow - *row.rankBefore) * p));
        // The badge changes from frame to frame, so it is painted directly and not requested as a
        // piece.
        m_ranks[i]->setRank(shown, std::nullopt, true);
        paintRankBadgeAt(painter, *m_ranks[i], rankBox);
        if (noteShown)
            noteShown(QStringLiteral("rank"), i, m_ranks[i]->text());

        RankChangeBadge &change = *m_gains[i];
        const QSize changeSize = m_gainSizes[i];
        // The gain does not count, so one piece serves the whole pop-in. It is requested even
        // while the progress is still zero.
        const QPixmap gainPiece =
            pieces({QStringLiteral("gain"), i}, changeSize, [&](QPainter &onto) { paintWidgetInto(onto, change); });
        drawPoppedPiece(painter, gainPiece,
                        QPointF(moveBox.right() - changeSize.width(), (rowHeight - changeSize.height()) / 2),
                        step(1150 + offset, 380, ease));
        if (noteShown)
            noteShown(QStringLiteral("move"), i, change.numberText());
    } else {
        // Without both ranks there is nothing to count from or to, so dashes stand in both
        // columns, right-aligned like their titles.
        drawMockupText(painter, rankBox, QStringLiteral("—"), MockupFont{14, 500}, paletteMuted(m_look),
                       Qt::AlignRight);
        drawMockupText(painter, moveBox, QStringLiteral("—"), MockupFont{13, 500}, paletteMuted(m_look),
                       Qt::AlignRight);
        if (noteShown)
            noteShown(QStringLiteral("rank"), i, QStringLiteral("—"));
    }

    if (!row.history.isEmpty()) {
        const double reveal = step(450 + offset, 900, ease);
        // A larger number is a lower place: going from 5 to 12 is worse, while an unchanged rank
        // is not.
        const bool worse = row.rankBefore.value_or(0) < row.rankNow.value_or(0);
        const QPixmap line = pieces({QStringLiteral("line"), i}, trendSize, [&](QPainter &onto) {
            SparklinePainter sparkline;
            for (const int place : row.history)
                sparkline.values.append(double(place));
            sparkline.colour = (worse ? paletteScoreLow(m_look) : paletteScoreHigh(m_look)).rgba();
            sparkline.paint(onto, trendSize);
        });
        if (reveal > 0) {
            const QPointF at(trendLeft, (rowHeight - trendSize.height()) / 2);
            painter.save();
            // Uncovers the finished line from left to right: a reveal of 0.25 shows 21 of its 84
            // units. Intersecting keeps any clip the caller has set.
            painter.setClipRect(QRectF(at, QSizeF(trendSize.width() * reveal, trendSize.height())), Qt::IntersectClip);
            drawPiece(painter, at, line);
            painter.restore();
        }
    }

    const int volume = int(std::lround(row.volume * step(500 + offset, 900, ease)));
    // The colour comes from the final volume, so it stays the same while the number counts: a
    // volume of 60 shows 30 halfway, in the colour of 60.
    m_volumes[i]->setScore(volume, std::nullopt, scoreColour(m_look, row.volume).rgba());
    paintScoreGaugeAt(painter, *m_volumes[i], QRectF(volumeLeft, 0, 80, rowHeight));
    const int difficulty = int(std::lround(row.difficulty * step(560 + offset, 900, ease)));
    m_difficulties[i]->setScore(difficulty, std::nullopt, scoreColour(m_look, row.difficulty, true).rgba());
    paintScoreGaugeAt(painter, *m_difficulties[i], QRectF(difficultyLeft, 0, 80, rowHeight));
    if (noteShown) {
        // Read after setScore, so the reported texts are the ones this frame painted.
        noteShown(QStringLiteral("volume"), i, m_volumes[i]->text());
        noteShown(QStringLiteral("difficulty"), i, m_difficulties[i]->text());
    }

    TagBadge &verdict = *m_verdicts[i];
    const QSize verdictSize = m_verdictSizes[i];
    const QPixmap verdictPiece =
        pieces({QStringLiteral("verdict"), i}, verdictSize, [&](QPainter &onto) { paintWidgetInto(onto, verdict); });
    // Placed by the badge's right edge, so labels of different lengths still line up. This is the
    // last part of a row to arrive.
    drawPoppedPiece(painter, verdictPiece,
                    QPointF(width - verdictRightInset - verdictSize.width(), (rowHeight - verdictSize.height()) / 2),
                    step(1300 + offset, 380, ease));
    painter.restore();
}

} // namespace quorvel
