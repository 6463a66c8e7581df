/*
 * Paints a miniature app window in its own coordinates, divided by what changes with time.
 * paintStill lays down the shadow, title bar, keyword column, chat input and outline without
 * looking at a clock. paintChat must come after it, since the still part fills the background, and
 * adds the question, the typing dots and the growing answer. Both find the chat through chatArea,
 * and the question height measured in the constructor fixes where the answer begins. Timing and
 * built pieces are passed in, so the same painting can serve a running scene or a finished copy.
 */
#include "app/ui/onboarding/intro/mockup_app_window.h"

#include "app/keywords/numbers/verdict_look.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/blur.h"
#include "app/ui/core/blurred_paint.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/onboarding/intro/intro_marks.h"
#include "app/ui/onboarding/intro/mockup_text.h"
#include "app/ui/onboarding/intro/mockup_window.h"
#include "app/ui/onboarding/intro/sample_app_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

namespace {

constexpr double windowRadius = 12;
constexpr double chatPadding = 14;
constexpr double bubbleMaxWidth = 220;
const MockupFont answerFont{12.5, 500};
constexpr double answerLineHeight = 1.5;

// The room right of the keyword column and below the title bar, in window coordinates. Callers
// take chatPadding off the sides themselves, as the constructor does for the width.
QRectF chatArea()
{
    return QRectF(MockKeywordsWindow::keywordColumnWidth, MockKeywordsWindow::titleBarHeight,
                  MockKeywordsWindow::size.width() - MockKeywordsWindow::keywordColumnWidth,
                  MockKeywordsWindow::size.height() - MockKeywordsWindow::titleBarHeight);
}

QString questionContext()
{
    const auto &texts = texts::currentTranslations();
    return texts.chat().sees(
        {texts.workspace().tabs().keywords() + QStringLiteral(" · ") + texts.onboarding().sample().app()});
}

// The question block's height in a width: context line, gap, bubble.
double questionHeight(double width)
{
    // A null painter makes the paragraph call a measurement only. The 22 is the bubble's side
    // padding of 11 twice and the 16 its upper and lower padding of 8. These numbers, the font and
    // the 1.4 line height must match the bubble built in paintChat. A text 35 high gives 14 + 4 +
    // 35 + 16 = 69.
    const QString question = texts::currentTranslations().onboarding().sample().chat();
    const double bubbleText = drawMockupParagraph(nullptr, {}, std::min(bubbleMaxWidth, width) - 22, question,
                                                  MockupFont{12.5, 400}, {}, 1.4);
    return 14 + 4 + bubbleText + 16;
}

} // namespace

// The question is measured once, in the language current at construction. An object kept across a
// language change would go on placing the answer by the old text's height.
MockKeywordsWindow::MockKeywordsWindow(QWidget *look, QList<SampleKeyword> rows)
    : m_look(look)
    , m_rows(std::move(rows))
    , m_questionHeight(questionHeight(chatArea().width() - 2 * chatPadding))
{}

void MockKeywordsWindow::paintStill(QPainter &painter) const
{
    const bool dark = themeOf(m_look).dark;
    const QRectF box(QPointF(0, 0), size);
    QPainterPath shape;
    shape.addRoundedRect(box, windowRadius, windowRadius);
    painter.save();
    // The shadow has to be painted before the clip is set, because it lies partly outside the
    // window's shape and would be cut away.
    fillPathBlurred(painter, shape.translated(0, 24), QColor(0, 0, 0, dark ? 153 : 46), sigmaOfBlurRadius(60));
    painter.fillPath(shape, paletteBackground(m_look));
    painter.setClipPath(shape);

    // Title bar.
    const double centre = titleBarHeight / 2;
    double x = 12;
    // From 12, three dots at a step of 16 leave x at 60. The next 6 puts the app icon at 66 and,
    // after its 22 and a gap of 7, the name at 95.
    for (const QColor dot : {QColor(0xFF5F57), QColor(0xFEBC2E), QColor(0x28C840)}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(x, centre - 5, 10, 10));
        x += 10 + 6;
    }
    x += 6;
    paintAppIconTile(painter, SampleAppIcon::me, QPointF(x, centre - 11), 22);
    x += 22 + 7;
    const QString name = texts::currentTranslations().onboarding().sample().app();
    const MockupFont nameFont{13.5, 600};
    const double nameWidth = mockupTextWidth(name, nameFont);
    drawMockupText(painter, QRectF(x, 0, nameWidth + 1, titleBarHeight), name, nameFont, paletteText(m_look));
    x += nameWidth + 10;
    const QList<MockTab> tabs = sampleAppTabs();
    const QSizeF strip = mockTabStripSize(tabs, 1);
    painter.save();
    // The strip at 0.86 of its size about its left-centre point.
    painter.translate(x, centre);
    painter.scale(0.86, 0.86);
    // This shift comes after the scale, so it is in the strip's unscaled units: half the full
    // height is moved up and then shrunk, which leaves the strip's middle on the bar's centre
    // line.
    painter.translate(0, -strip.height() / 2);
    paintMockTabStrip(painter, m_look, tabs, 1);
    painter.restore();
    painter.fillRect(QRectF(0, titleBarHeight - 1, size.width(), 1), paletteBorder(m_look));

    painter.save();
    // paintKeywordColumn counts from the top of the column, so the origin moves below the title
    // bar first. It also changes pen and brush without restoring them, which the surrounding save
    // and restore undo.
    painter.translate(0, titleBarHeight);
    paintKeywordColumn(painter);
    painter.restore();
    painter.fillRect(QRectF(keywordColumnWidth, titleBarHeight, 1, size.height() - titleBarHeight),
                     paletteBorder(m_look));

    // The chat's input box stays put.
    const QRectF chat = chatArea().adjusted(chatPadding, chatPadding, -chatPadding, -chatPadding);
    const double inputHeight = 9 + 16 + 7 + 26 + 8;
    const QRectF input(chat.left(), chat.bottom() - inputHeight, chat.width(), inputHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFill(m_look));
    painter.drawRoundedRect(input, 14, 14);
    const auto &chatTexts = texts::currentTranslations().chat();
    drawMockupText(painter, QRectF(input.left() + 11, input.top() + 9, input.width() - 19, 16), chatTexts.hint(),
                   MockupFont{12, 400}, paletteMuted(m_look));
    double chipX = input.left() + 11;
    const double chipTop = input.top() + 9 + 16 + 7;
    // What is left for the chips after the left padding 11, the right padding 8, a gap of 8 and
    // the 26-wide send button.
    const double chipsRoom = input.width() - 11 - 8 - 8 - 26;
    const MockupFont chipFont{11, 600};
    const QStringList modes = {chatTexts.mode().expert(), chatTexts.mode().tools()};
    double chipsWidth = 0;
    for (const QString &mode : modes)
        chipsWidth += 8 + 12 + 5 + mockupTextWidth(mode, chipFont) + 8;
    // A single gap of 5, right for exactly two modes; a third would need another gap counted here.
    chipsWidth += 5;
    // Long translations shrink the chips together instead of running under the send button; short
    // ones are never enlarged. Chips 200 wide in a room of 160 scale by 0.8, so their height of 22
    // becomes 17.6 and the row starts 4.2 down to stay centred.
    const double shrink = chipsWidth > chipsRoom ? chipsRoom / chipsWidth : 1.0;
    painter.save();
    painter.translate(chipX, chipTop + (26 - 22 * shrink) / 2);
    painter.scale(shrink, shrink);
    double cx = 0;
    for (const QString &mode : modes) {
        const double width = 8 + 12 + 5 + mockupTextWidth(mode, chipFont) + 8;
        painter.setPen(QPen(paletteBorder(m_look), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(cx + 0.5, 0.5, width - 1, 21), 11, 11);
        paintIconFromCache(painter, AppIcon::checkCircle, QRectF(cx + 8, 5, 12, 12), paletteText(m_look));
        drawMockupText(painter, QRectF(cx + 25, 0, width - 33 + 1, 22), mode, chipFont, paletteText(m_look));
        cx += width + 5;
    }
    painter.restore();
    const QRectF send(input.right() - 8 - 26, chipTop, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteInvertedFill(m_look));
    painter.drawEllipse(send);
    paintIconFromCache(painter, AppIcon::sortUp, send.adjusted(6, 6, -6, -6), paletteOnInvertedFill(m_look));
    painter.restore();

    // The outline comes after the restore that drops the window clip, and last of all, so the
    // title bar, column and input cannot cover it.
    painter.save();
    painter.setPen(QPen(dark ? paletteStrongBorder(m_look) : paletteBorder(m_look), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), windowRadius, windowRadius);
    painter.restore();
}

void MockKeywordsWindow::paintKeywordColumn(QPainter &painter) const
{
    const auto &texts = texts::currentTranslations();
    const double left = 14;
    const double width = keywordColumnWidth - 28;
    double y = 14;
    // The notice chip.
    const QString focus = texts.notices().focus({QStringLiteral("09:12")});
    const MockupFont chipFont{12, 600};
    // Left padding 10, bell 13, gap 6, text, gap 4, cross 13, right padding 6. The text therefore
    // starts at 29 and leaves 23 behind it, the two numbers used to place it.
    const double chipWidth = 10 + 13 + 6 + mockupTextWidth(focus, chipFont) + 4 + 13 + 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteSelectedFill(m_look));
    painter.drawRoundedRect(QRectF(left, y, chipWidth, 26), 13, 13);
    paintIcon(painter, AppIcon::bell, QRectF(left + 10, y + 6.5, 13, 13), paletteTextSecondary(m_look));
    drawMockupText(painter, QRectF(left + 29, y, chipWidth - 29 - 23 + 1, 26), focus, chipFont, paletteText(m_look));
    paintIcon(painter, AppIcon::close, QRectF(left + chipWidth - 6 - 13, y + 6.5, 13, 13),
              paletteTextSecondary(m_look));
    y += 26 + 12;

    // Header and rows: phrase, rank in 48, move in 50, gap 16, volume in 56, verdict in 62.
    const double verdictWidth = 62, volumeWidth = 56, moveWidth = 50, rankWidth = 48;
    // Columns are placed from the right edge inwards with fixed widths, so the phrase gets
    // whatever remains. Measured from that edge, verdict starts at 62, volume at 118, move at 184
    // and rank at 232.
    const double verdictLeft = left + width - verdictWidth;
    const double volumeLeft = verdictLeft - volumeWidth;
    const double moveLeft = volumeLeft - 16 - moveWidth;
    const double rankLeft = moveLeft - rankWidth;
    const double phraseLeft = left + 8;
    const auto &columns = texts.keywords().columns();
    const MockupFont headFont{11, 500};
    const QColor muted = paletteMuted(m_look);
    drawMockupText(painter, QRectF(phraseLeft, y, rankLeft - phraseLeft, 26), columns.keyword(), headFont, muted);
    drawMockupText(painter, QRectF(rankLeft, y, rankWidth, 26), columns.rank(), headFont, muted, Qt::AlignRight);
    drawMockupText(painter, QRectF(moveLeft, y, moveWidth, 26), columns.move(), headFont, muted, Qt::AlignRight);
    drawMockupText(painter, QRectF(volumeLeft, y, volumeWidth, 26), columns.volume(), headFont, muted);
    drawMockupText(painter, QRectF(verdictLeft, y, verdictWidth, 26), columns.verdict(), headFont, muted,
                   Qt::AlignRight);
    y += 26;
    for (const SampleKeyword &row : m_rows) {
        painter.fillRect(QRectF(left, y, width, 1), paletteBorder(m_look));
        drawMockupText(painter, QRectF(phraseLeft, y, rankLeft - phraseLeft - 4, 42), row.phrase, MockupFont{13.5, 500},
                       paletteText(m_look));
        // The row's marks are real badge objects made on the stack, hidden, painted into the
        // picture and destroyed at the end of the pass. This keeps their look the same as the
        // badges used elsewhere without leaving children on the look widget.
        RankBadge rank(row.rankNow, std::nullopt, true, 13.5, m_look);
        rank.hide();
        paintRankBadgeAt(painter, rank, QRectF(rankLeft, y, rankWidth, 42));
        // A change needs both ranks; with either missing the move cell stays empty. Before minus
        // now makes a climb positive: from 9 to 5 gives 4.
        if (row.rankBefore && row.rankNow) {
            RankChangeBadge change(*row.rankBefore - *row.rankNow, 12, m_look);
            change.hide();
            const QSize changeSize = change.sizeHint();
            painter.save();
            // Right-aligned in the column and centred in the 42-high row. The halving is done on
            // whole numbers, so an odd remainder is rounded down: a badge 17 high starts 12 down,
            // not 12.5.
            painter.translate(moveLeft + moveWidth - changeSize.width(), y + (42 - changeSize.height()) / 2);
            paintWidgetInto(painter, change);
            painter.restore();
        }
        ScoreGauge volume(QvMetricKind::volume, row.volume, std::nullopt, scoreColour(m_look, row.volume).rgba(), 13,
                          m_look);
        volume.hide();
        paintScoreGaugeAt(painter, volume, QRectF(volumeLeft, y, volumeWidth, 42));
        TagBadge verdict(verdictIconAndLabel(row.verdict).label, verdictColour(m_look, row.verdict).rgba(), m_look);
        verdict.hide();
        const QSize verdictSize = verdict.sizeHint();
        painter.save();
        painter.translate(verdictLeft + verdictWidth - verdictSize.width(), y + (42 - verdictSize.height()) / 2);
        paintWidgetInto(painter, verdict);
        painter.restore();
        y += 42;
    }
}

// Typing starts at 5700 ms and takes 18 ms a character at an even pace. An answer of 100
// characters runs for 1800 ms: at 6600 ms the step is 0.5 and 50 characters show, and at 7500 ms
// it is complete. A step that answers 1 gives the whole text.
int MockKeywordsWindow::answerLengthAt(const QString &answer, const IntroStep &step)
{
    const int length = int(answer.size());
    const double p = step(5700, 18 * length, CubicCurve::linear());
    return std::clamp(int(std::lround(length * p)), 0, length);
}

double MockKeywordsWindow::typingDotOpacity(double elapsed, int dot)
{
    // The sine is moved into 0 to 1, and each further dot lags the one before by 150 ms, so the
    // pulse runs along the row. One pulse takes about 1005 ms (2 pi times 160). At elapsed 0 the
    // first dot has q = 0.5 and opacity 0.625; the result stays between 0.25 and 1.
    const double q = std::clamp(0.5 + 0.5 * std::sin((elapsed - 150.0 * dot) / 160.0), 0.0, 1.0);
    return 0.25 + 0.75 * q;
}

// elapsed and step work separately here: elapsed decides the typing dots, step the question's fade
// and the answer's length. A finished copy whose step answers 1 must still pass an elapsed time at
// which typingAt is false, or it shows dots instead of the answer.
void MockKeywordsWindow::paintChat(QPainter &painter, double elapsed, const IntroStep &step,
                                   const IntroPieceSource &pieces,
                                   const std::function<void(const QString &, int, const QString &)> &noteShown) const
{
    const QRectF chat = chatArea().adjusted(chatPadding, chatPadding, -chatPadding, -chatPadding);
    // The question fades in from 4650 ms and is fully there at 5000 ms, ahead of the answer's
    // first character at 5700 ms.
    const double question = step(4650, 350, introEaseOut());
    const double blockHeight = m_questionHeight;
    if (question > 0) {
        // The key names neither language nor colours, so a source that caches by it keeps giving
        // the first build until its cache is emptied. The builder captures locals by reference and
        // must be run during this call, not stored.
        const QPixmap block =
            pieces({QStringLiteral("question")}, QSizeF(chat.width(), blockHeight), [&](QPainter &onto) {
                const QString context = questionContext();
                drawMockupText(onto, QRectF(0, 0, chat.width(), 14), context, MockupFont{11, 400}, paletteMuted(m_look),
                               Qt::AlignRight);
                const QString text = texts::currentTranslations().onboarding().sample().chat();
                const MockupFont font{12.5, 400};
                const double room = std::min(bubbleMaxWidth, chat.width()) - 22;
                // A short question gets a bubble as narrow as its text, with one unit of slack,
                // while a long one wraps at 198 or less. The bubble is then set against the right
                // edge.
                const double textWidth = std::min(room, mockupTextWidth(text, font) + 1);
                const double textHeight = drawMockupParagraph(nullptr, {}, textWidth, text, font, {}, 1.4);
                const QRectF bubble(chat.width() - textWidth - 22, 18, textWidth + 22, textHeight + 16);
                onto.setPen(Qt::NoPen);
                onto.setBrush(paletteSelectedFill(m_look));
                onto.drawRoundedRect(bubble, 10, 10);
                drawMockupParagraph(&onto, bubble.topLeft() + QPointF(11, 8), textWidth, text, font,
                                    paletteText(m_look), 1.4);
            });
        painter.save();
        // Multiplying keeps a fade the caller has already put on the painter; setting the value
        // alone would override it.
        painter.setOpacity(painter.opacity() * question);
        drawPiece(painter, chat.topLeft(), block);
        painter.restore();
    }
    // Uses the full block height even before the question shows, so the dots and the answer share
    // one fixed starting point and do not jump as it fades in.
    const QPointF answerAt = chat.topLeft() + QPointF(0, blockHeight + 12);
    if (typingAt(elapsed)) {
        painter.save();
        painter.setPen(Qt::NoPen);
        for (int j = 0; j < 3; ++j) {
            QColor colour = paletteTextSecondary(m_look);
            // Scales the theme colour's own alpha, so a secondary text colour that is already
            // translucent keeps its strength relative to the pulse.
            colour.setAlphaF(colour.alphaF() * typingDotOpacity(elapsed, j));
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(answerAt.x() + 12 * j, answerAt.y() + 6, 7, 7));
        }
        painter.restore();
        // The callback may be empty. The dots are reported as an ellipsis under the same name as
        // the answer, so a listener sees one value change from one to the other.
        if (noteShown)
            noteShown(QStringLiteral("answer"), 0, QStringLiteral("…"));
        return;
    }
    const QString answer = texts::currentTranslations().onboarding().sample().answer();
    // The visible prefix is laid out afresh for the frame, not taken from the piece source, since
    // its text changes as characters arrive.
    const QString shown = answer.left(answerLengthAt(answer, step));
    if (noteShown)
        noteShown(QStringLiteral("answer"), 0, shown);
    if (!shown.isEmpty())
        drawMockupParagraph(&painter, answerAt, chat.width(), shown, answerFont, paletteText(m_look), answerLineHeight);
}

} // namespace quorvel
