/*
 * Paints two cards of sample directions whose phrase scores count up with the scene's clock. The
 * texts are measured and the layouts stored in piecesDropped, which runs from the constructor and
 * again from start() once the piece cache is empty. On a frame, paintContent hands the cards to
 * paintCard, which turns the scene's time into progress values, draws the still parts as cached
 * pieces and paints the gauges directly. The gauges are hidden child widgets found by a slot
 * number, card times three plus phrase. The measuring helpers and the piece painters repeat the
 * same spacings, so they have to change together.
 */
#include "app/ui/onboarding/intro/directions_scene.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/onboarding/intro/intro_marks.h"
#include "app/ui/onboarding/intro/intro_steps.h"
#include "app/ui/onboarding/intro/mockup_text.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

constexpr double margin = 16;
constexpr double innerWidth = DirectionsScene::cardSize.width() - 2 * margin;
constexpr double titleHeight = 22;
constexpr double phraseHeight = 30;
// Room for a gauge and its number, so the phrase beside them keeps its words.
constexpr double numberColumn = 68;
// The 324 inside the margins less two columns of 68 leaves 188 for a phrase. Its text gets 182 of
// that, so 6 stay free before the volume column.
constexpr double phraseWidth = innerWidth - 2 * numberColumn;
constexpr double phraseTextWidth = phraseWidth - 6;
constexpr double chipHeight = 26;
const MockupFont labelFont{12, 600};
const MockupFont bodyFont{13, 400};
const MockupFont columnFont{11, 400};
constexpr double bodyLineHeight = 1.4;
constexpr double labelHeight = 16;

// Adds up the steps that the "about" piece in paintCard paints, ending with the row of column
// headings. Paragraphs of 36 and 18 give 12 + 19 + 36 + 12 + 19 + 18 + 12 + 16 = 144. The
// paragraphs are measured with a null painter, with the same font, width and line height as when
// painted; a step changed in one place only would clip the piece or misplace the phrases below it.
double aboutHeight(const SampleDirection &direction)
{
    return 12 + labelHeight + 3 +
        drawMockupParagraph(nullptr, {}, innerWidth, direction.audience, bodyFont, {}, bodyLineHeight) + 12 +
        labelHeight + 3 + drawMockupParagraph(nullptr, {}, innerWidth, direction.apart, bodyFont, {}, bodyLineHeight) +
        12 + labelHeight;
}

// The chips flow left to right and onto new rows, 6 apart both ways.
double appsHeight(const SampleDirection &direction, QList<QRectF> *chips = nullptr)
{
    const MockupFont nameFont{12.5, 400};
    double x = 0;
    // Rows start at 33, below the heading that paintCard draws at 12 in the same piece, so the
    // chips' boxes are relative to that piece.
    double y = 12 + labelHeight + 5;
    for (const auto &app : direction.apps) {
        const double width = 4 + 18 + 6 + mockupTextWidth(app.first, nameFont) + 10;
        // With chips 200 and 130 wide, the second would end at 206 + 130 = 336, past 324, so it
        // moves to the row at 65 and the height becomes 91. The x > 0 test keeps an overlong chip
        // from leaving an empty row above itself.
        if (x > 0 && x + width > innerWidth) {
            x = 0;
            y += chipHeight + 6;
        }
        if (chips)
            chips->append(QRectF(x, y, width, chipHeight));
        x += width + 6;
    }
    return y + chipHeight;
}

} // namespace

// The values follow the field order of SampleDirection: apart, apps, phrases, title, audience.
// Three phrases per direction is a limit, because the scene makes six gauges and numbers them by
// threes.
QList<SampleDirection> sampleDirections()
{
    const auto &sample = texts::currentTranslations().onboarding().sample();
    return {
        {sample.dir1Apart(),
         {{QStringLiteral("WaterDay"), SampleAppIcon::water}, {QStringLiteral("Hydrate+"), SampleAppIcon::hydrate}},
         {{sample.dir1a(), 71, 22}, {sample.dir1b(), 54, 31}, {sample.dir1c(), 63, 45}},
         sample.dir1(),
         sample.dir1Who()},
        {sample.dir2Apart(),
         {{QStringLiteral("SipSip"), SampleAppIcon::sip}, {QStringLiteral("WaterDay"), SampleAppIcon::water}},
         {{sample.dir2a(), 48, 26}, {sample.dir2b(), 36, 18}, {sample.dir2c(), 58, 52}},
         sample.dir2(),
         sample.dir2Who()},
    };
}

DirectionsScene::DirectionsScene(QWidget *parent)
    : WindowedIntroScene(sceneLength, IntroWindowHeader::sampleIdea, 0, parent)
    , m_directions(sampleDirections())
    , m_first(new TagBadge(QString(), std::nullopt, this))
{
    m_first->hide();
    // The gauges and the badge stay hidden so they don't appear as widgets over the picture; they
    // only lend their look and text to the painting.
    for (int i = 0; i < 6; ++i) {
        auto *volume = new ScoreGauge(QvMetricKind::volume, 0, std::nullopt, 0, 13, this);
        auto *difficulty = new ScoreGauge(QvMetricKind::difficulty, 0, std::nullopt, 0, 13, this);
        volume->hide();
        difficulty->hide();
        m_volumes.append(volume);
        m_difficulties.append(difficulty);
    }
    // Fills the layouts and the badge's size at once, so paintCard can index m_layouts before
    // start() has run.
    piecesDropped();
}

void DirectionsScene::piecesDropped()
{
    m_directions = sampleDirections();
    // The look is set before the size is read, because the title's width and the badge's place
    // depend on the size hint of the translated text.
    m_first->setLook(texts::currentTranslations().ideas().directionsFirst(), paletteScoreHigh(this).rgba());
    m_firstSize = m_first->sizeHint();
    // The wrapped texts and the chips' rows are measured once per start.
    m_layouts.clear();
    for (const SampleDirection &direction : m_directions) {
        CardLayout layout;
        layout.about = aboutHeight(direction);
        layout.apps = appsHeight(direction, &layout.chips);
        m_layouts.append(layout);
    }
}

// Card 0 fades in from 80 to 600 ms and card 1 from 240 to 760 ms. paintCard also derives the
// card's rise from this value.
double DirectionsScene::cardOpacity(int card) const
{
    return progressOf(80 + 160 * card, 520);
}

void DirectionsScene::paintContent(QPainter &painter)
{
    for (int card = 0; card < m_directions.size(); ++card)
        paintCard(painter, card);
}

void DirectionsScene::paintCard(QPainter &painter, int c)
{
    const SampleDirection &direction = m_directions[c];
    const double v = cardOpacity(c);
    // The counts are worked out even while the card is hidden, so they read the same.
    QList<int> volumes, difficulties;
    for (int k = 0; k < direction.phrases.size(); ++k) {
        const SampleDirectionPhrase &phrase = direction.phrases[k];
        // Each phrase starts 90 ms after the one above and card 1 runs 180 ms behind card 0;
        // difficulty trails volume by 60 ms. The last count, the third difficulty on card 1, runs
        // from 920 to 1720 ms, inside the scene's 2300.
        volumes.append(int(std::lround(phrase.volume * progressOf(500 + 180 * c + 90 * k, 800))));
        difficulties.append(int(std::lround(phrase.difficulty * progressOf(560 + 180 * c + 90 * k, 800))));
    }
    if (v <= 0)
        return;
    painter.save();
    painter.setOpacity(v);
    // The card starts 14 too low and reaches its place as the opacity reaches 1; at 0.5 it is 7
    // below.
    painter.translate(cardPitch * c, (1 - v) * 14);
    drawPiece(painter, QPointF(0, 0), scenePiece({QStringLiteral("card"), c}, cardSize, [&](QPainter &onto) {
                  onto.setPen(QPen(paletteBorder(this), 1));
                  onto.setBrush(paletteFaintFill(this));
                  // Half a unit of inset keeps the 1-wide border wholly inside the piece, which
                  // would otherwise cut off its outer half.
                  onto.drawRoundedRect(QRectF(QPointF(0, 0), cardSize).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
              }));
    painter.translate(margin, margin);

    const QSize badgeSize = m_firstSize;
    // Only the first card gives up title width, for the badge and a gap of 8. The space is kept
    // before the badge appears, so the title doesn't refit when it does.
    const double titleWidth = c == 0 ? innerWidth - badgeSize.width() - 8 : innerWidth;
    drawPiece(painter, QPointF(0, 0),
              scenePiece({QStringLiteral("title"), c}, QSizeF(titleWidth, titleHeight), [&](QPainter &onto) {
                  drawMockupText(onto, QRectF(0, 0, titleWidth, titleHeight), direction.title, MockupFont{14.5, 600},
                                 paletteText(this));
              }));
    if (c == 0) {
        const double b = progressOf(1500, 420);
        if (b > 0) {
            const QPixmap &badge = scenePiece({QStringLiteral("first")}, badgeSize,
                                              [&](QPainter &onto) { paintWidgetInto(onto, *m_first); });
            painter.save();
            // setOpacity replaces the current value, so the badge's own fade is multiplied by the
            // card's.
            painter.setOpacity(painter.opacity() * b);
            // The size grows from 0.7 to 1 and may pass 1 on the way because of the overshoot
            // curve.
            drawScaledPiece(painter, badge,
                            QPointF(innerWidth - badgeSize.width(), (titleHeight - badgeSize.height()) / 2),
                            0.7 + 0.3 * introOvershoot().at(b));
            painter.restore();
        }
    }
    double y = titleHeight;
    const CardLayout &layout = m_layouts[c];
    const double about = layout.about;
    drawPiece(painter, QPointF(0, y),
              scenePiece({QStringLiteral("about"), c}, QSizeF(innerWidth, about), [&](QPainter &onto) {
                  const auto &ideas = texts::currentTranslations().ideas();
                  const QColor secondary = paletteTextSecondary(this);
                  // These steps must match aboutHeight one for one, as the piece is exactly that
                  // tall.
                  double top = 12;
                  drawMockupText(onto, QRectF(0, top, innerWidth, labelHeight), ideas.directionsAudience(), labelFont,
                                 secondary);
                  top += labelHeight + 3;
                  top += drawMockupParagraph(&onto, QPointF(0, top), innerWidth, direction.audience, bodyFont,
                                             paletteText(this), bodyLineHeight);
                  top += 12;
                  drawMockupText(onto, QRectF(0, top, innerWidth, labelHeight), ideas.directionsPositioning(),
                                 labelFont, secondary);
                  top += labelHeight + 3;
                  top += drawMockupParagraph(&onto, QPointF(0, top), innerWidth, direction.apart, bodyFont,
                                             paletteText(this), bodyLineHeight);
                  top += 12;
                  const auto &columns = texts::currentTranslations().keywords().columns();
                  const QRectF header(0, top, innerWidth, labelHeight);
                  drawMockupText(onto, header.adjusted(0, 0, -2 * numberColumn, 0), ideas.directionsPhrases(),
                                 labelFont, secondary);
                  drawMockupText(onto, QRectF(innerWidth - 2 * numberColumn, top, numberColumn, labelHeight),
                                 columns.volume(), columnFont, paletteMuted(this), Qt::AlignRight);
                  drawMockupText(onto, QRectF(innerWidth - numberColumn, top, numberColumn, labelHeight),
                                 columns.difficulty(), columnFont, paletteMuted(this), Qt::AlignRight);
              }));
    y += about;
    for (int k = 0; k < direction.phrases.size(); ++k) {
        const SampleDirectionPhrase &phrase = direction.phrases[k];
        // The phrase's text is cached, while its gauges are painted afresh because their numbers
        // change from frame to frame.
        drawPiece(painter, QPointF(0, y),
                  scenePiece({QStringLiteral("phrase"), c, k}, QSizeF(phraseWidth, phraseHeight), [&](QPainter &onto) {
                      drawMockupText(onto, QRectF(0, 0, phraseTextWidth, phraseHeight), phrase.phrase, bodyFont,
                                     paletteText(this));
                  }));
        const int slot = c * 3 + k;
        // The colour comes from the final score, not the running count, so it holds steady while
        // the number climbs.
        m_volumes[slot]->setScore(volumes[k], std::nullopt, scoreColour(this, phrase.volume).rgba());
        m_difficulties[slot]->setScore(difficulties[k], std::nullopt,
                                       scoreColour(this, phrase.difficulty, true).rgba());
        // Right alignment puts the numbers under their headings: volume ends at 256 and difficulty
        // at 324.
        paintScoreGaugeAt(painter, *m_volumes[slot], QRectF(phraseWidth, y, numberColumn, phraseHeight), true);
        paintScoreGaugeAt(painter, *m_difficulties[slot],
                          QRectF(phraseWidth + numberColumn, y, numberColumn, phraseHeight), true);
        y += phraseHeight;
    }
    const QList<QRectF> &chips = layout.chips;
    const double apps = layout.apps;
    drawPiece(painter, QPointF(0, y),
              scenePiece({QStringLiteral("apps"), c}, QSizeF(innerWidth, apps), [&](QPainter &onto) {
                  drawMockupText(onto, QRectF(0, 12, innerWidth, labelHeight),
                                 texts::currentTranslations().ideas().directionsCompetitors(), labelFont,
                                 paletteTextSecondary(this));
                  for (int i = 0; i < chips.size(); ++i) {
                      const QRectF chip = chips[i];
                      onto.setPen(QPen(paletteBorder(this), 1));
                      onto.setBrush(Qt::NoBrush);
                      onto.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), chipHeight / 2, chipHeight / 2);
                      paintAppIconTile(onto, direction.apps[i].second, QPointF(chip.left() + 4, chip.top() + 4), 18);
                      // The name starts after 4 + 18 + 6 = 28, and the chip is 38 wider than its
                      // text. The extra 1 is slack so that a name measured to fit isn't shortened.
                      // The font has to be the one appsHeight measured with.
                      drawMockupText(onto, QRectF(chip.left() + 28, chip.top(), chip.width() - 38 + 1, chipHeight),
                                     direction.apps[i].first, MockupFont{12.5, 400}, paletteText(this));
                  }
              }));
    painter.restore();
    for (int k = 0; k < direction.phrases.size(); ++k) {
        // Notes the phrase as fitted to its width, under the gauge's slot, so shownText gives what
        // the picture holds.
        noteShown(QStringLiteral("phrase"), c * 3 + k,
                  mockupFittedText(direction.phrases[k].phrase, bodyFont, phraseTextWidth));
        noteShown(QStringLiteral("volume"), c * 3 + k, m_volumes[c * 3 + k]->text());
        noteShown(QStringLiteral("difficulty"), c * 3 + k, m_difficulties[c * 3 + k]->text());
    }
}

} // namespace quorvel
