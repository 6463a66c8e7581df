/*
 * Plays a short desktop story on one clock: a full-size window shrinks towards the menu bar, a
 * menu opens and closes, a notice slides in and is pressed, and an app window grows while the
 * notice fades. The step methods turn sceneElapsed into progress, opacity or position, and the
 * paint methods read them anew on each paint. Their start times form a single timeline, so moving
 * one usually means moving its neighbours. Still pictures are built by scenePiece or cardPiece and
 * then moved, scaled and faded. The beat is set separately, from the ticks.
 */
#include "app/ui/onboarding/intro/daily_checks_scene.h"
#include "app/ui/onboarding/intro/intro_steps.h"

#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/blur.h"
#include "app/ui/core/blurred_paint.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/logo_mark.h"
#include "app/ui/onboarding/intro/intro_marks.h"
#include "app/ui/onboarding/intro/mockup_text.h"
#include "app/ui/onboarding/intro/mockup_window.h"
#include "app/ui/plots/pointer_arrow_painter.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace quorvel {

namespace {

constexpr double menuBarHeight = 26;
// Room around a card's piece for its shadow (16 down, blur 40).
constexpr double shadowRoom = 44;
// Room on each side, 64 left and right and 90 above and below. paintAppWindow adds it twice to the
// piece's size and takes it off once from the position, so the window itself lands on windowAt.
constexpr QSizeF windowShadowRoom(64, 90);

// Fixed colours for the mock desktop's own surfaces, one set for dark and one for light; the rest
// of the scene takes its colours from the theme's palette.
struct MockupColours
{
    QColor primary;
    QColor secondary;
    QColor tray;
    QColor notice;
    QColor rankLines;
    QColor border;
    QColor shadow;
};

// Colours given as a single number are opaque. In the four-part ones the last part is alpha out of
// 255: the tray's 0xF7 is about 97 per cent, which is why cardPiece has to keep the shadow from
// showing through.
MockupColours mockupColours(const QWidget *look)
{
    if (themeOf(look).dark)
        return {QColor(0xF2F2F2),
                QColor(0x9A9A9A),
                QColor(0x2A, 0x2A, 0x2C, 0xF7),
                QColor(0x2E, 0x2E, 0x30, 0xF5),
                QColor(0xD9D9D9),
                QColor(255, 255, 255, 31),
                QColor(0, 0, 0, 128)};
    return {QColor(0x1C1C1C),
            QColor(0x8A8A8A),
            QColor(0xF6, 0xF6, 0xF6, 0xFA),
            QColor(0xFA, 0xFA, 0xFA, 0xF7),
            QColor(0x3A3A3A),
            QColor(0, 0, 0, 20),
            QColor(0, 0, 0, 46)};
}

// Progress of a stretch that begins at start and lasts span, both in milliseconds, for a time the
// caller passes in. Methods that need several stretches read the clock once and use that same time
// for all of them.
double timedStep(double elapsed, int start, int span, const CubicCurve &curve = introEaseOut())
{
    return staggeredEaseOut(elapsed, start, span, curve);
}

// The program's mark in one colour, fitted into the box.
void paintTintedLogo(QPainter &painter, const QRectF &box, const QColor &colour)
{
    // Read once, on the first call, and kept for the life of the program. If the file can't be
    // opened the bytes stay empty, the renderer is not valid, and no logo is drawn.
    static const QByteArray source = [] {
        QFile file(QStringLiteral(":/logo/quorvel.svg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return;
    // The layer has as many pixels as the target, so the logo stays sharp: a 14 by 14 box at a
    // device scale of 2 gets a 28 by 28 image. The scale never goes below 1.
    const double ratio = std::max(1.0, deviceScale(painter));
    QImage layer((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the target.
        QPainter onto(&layer);
        const QSizeF natural = renderer.viewBoxF().size();
        // The smaller ratio keeps the whole mark inside the box undistorted. A 200 by 100 mark in
        // a 14 by 14 box is scaled by 0.07 to 14 by 7 and centred, 3.5 from the top.
        const double scale = std::min(box.width() / natural.width(), box.height() / natural.height());
        const QSizeF fitted = natural * scale;
        renderer.render(
            &onto, QRectF(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted));
        // SourceIn keeps the alpha already in the layer and replaces only the colour. It needs the
        // separate layer: straight on the target, the whole box would be tinted wherever something
        // had been painted before.
        onto.setCompositionMode(QPainter::CompositionMode_SourceIn);
        onto.fillRect(QRectF(QPointF(0, 0), box.size()), colour);
    }
    // The source rectangle is in the image's pixels, not in scaled units, hence layer.rect().
    painter.drawImage(box, layer, QRectF(layer.rect()));
}

void paintWifi(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF base(box.center().x(), box.bottom() - 2);
    for (int ring = 1; ring <= 3; ++ring) {
        // For a box 15 wide the radii are about 2.3, 4.6 and 6.9, so the widest ring stays within
        // the box.
        const double r = ring * box.width() / 6.5;
        // Qt counts arc angles in sixteenths of a degree, from three o'clock counterclockwise; 45
        // plus a span of 90 centres the arc straight up.
        painter.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(base, 1.3, 1.3);
    painter.restore();
}

void paintBattery(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    const QRectF body(box.left(), box.center().y() - 4.5, box.width() - 2, 9);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a unit inwards keeps the whole stroke of the 1-wide pen inside the body.
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(body.adjusted(2, 2, -2, -2), 1.2, 1.2);
    // The body is 2 narrower than the box to leave room for this tip, which ends exactly at the
    // box's right edge.
    painter.drawRect(QRectF(body.right() + 0.5, body.center().y() - 1.5, 1.5, 3));
    painter.restore();
}

} // namespace

// Gives the highest index whose mark has been reached, or -1 before the first one; a time equal to
// a mark counts as reached. The marks are expected in rising order.
int dailyBeatAt(double elapsed)
{
    int beat = -1;
    for (int i = 0; i < int(dailyBeatMarks.size()); ++i) {
        if (dailyBeatMarks[i] <= elapsed)
            beat = i;
    }
    return beat;
}

DailyChecksScene::DailyChecksScene(QWidget *parent)
    : IntroSceneBase(sceneLength, parent)
    , m_ghostPicture(this)
    , m_window(this, sampleKeywords().mid(0, 4))
    , m_logo(new LogoMark(34, this))
{
    // The logo is there only to be painted into the notice card, so it must not appear as a child
    // of the scene.
    m_logo->hide();
    connect(this, &IntroSceneBase::ticked, this, &DailyChecksScene::publishBeat);
}

void DailyChecksScene::publishBeat()
{
    // Ticks come from the frame timer, outside painting, so the beat is written at once.
    setBeat(dailyBeatAt(sceneElapsed()));
}

// The ghost picture and the mock window hold rows taken from the sample keywords earlier. Both are
// renewed here, or pictures built afterwards would still show the old rows. The slice of four has
// to match the one in the constructor.
void DailyChecksScene::piecesDropped()
{
    m_ghostPicture.reloadRows();
    m_window = MockKeywordsWindow(this, sampleKeywords().mid(0, 4));
}

double DailyChecksScene::ghostStep() const
{
    // Runs from 250 to 850 ms; the menu starts to open just as the ghost is gone.
    return timedStep(sceneElapsed(), 250, 600, introEaseInOut());
}

double DailyChecksScene::trayStep() const
{
    const double t = sceneElapsed();
    // The product of a rise and a fall gives a full stretch in between: in from 850 to 1050, fully
    // open until 2350, gone at 2550, when the notice starts to enter.
    return timedStep(t, 850, 200) * (1 - timedStep(t, 2350, 200));
}

double DailyChecksScene::noticeIn() const
{
    return timedStep(sceneElapsed(), 2550, 600);
}

double DailyChecksScene::noticeOut() const
{
    // Starts together with windowStep, at the moment the pointer's press ends, so the notice seems
    // to turn into the window.
    return timedStep(sceneElapsed(), 4070, 250);
}

double DailyChecksScene::windowStep() const
{
    return timedStep(sceneElapsed(), 4070, 560);
}

double DailyChecksScene::agentsOpacity() const
{
    return timedStep(sceneElapsed(), 7400, 400);
}

double DailyChecksScene::pointerOpacity() const
{
    const double t = sceneElapsed();
    // Fades in while the pointer is already moving and fades out from 4450, after the press.
    return timedStep(t, 3350, 200) * (1 - timedStep(t, 4450, 200));
}

QPointF DailyChecksScene::pointerAt() const
{
    // The move ends at 3950 ms, exactly when the press in pointerScale begins. Halfway along, the
    // pointer is at (470, 193).
    const double m = timedStep(sceneElapsed(), 3350, 600, introEaseInOut());
    return QPointF(380, 300) + (QPointF(560, 86) - QPointF(380, 300)) * m;
}

double DailyChecksScene::pointerScale() const
{
    const double t = sceneElapsed();
    // The press is a plain jump to 0.82 for 120 ms, with no easing.
    return t >= 3950 && t < 4070 ? 0.82 : 1.0;
}

bool DailyChecksScene::logoLit() const
{
    const double t = sceneElapsed();
    // Lit from the menu's first moment until it starts to fade. A yes or no, and not a fraction,
    // keeps the menu bar down to two pictures.
    return t >= 850 && t < 2350;
}

QStringList DailyChecksScene::trayMenuLines()
{
    const auto &texts = texts::currentTranslations();
    const auto &menu = texts.menuBar();
    return {menu.dailyDone({texts.common().today(), QStringLiteral("09:12"), menu.dailyClean({140})}),
            QString(),
            menu.open(),
            menu.afterQuit(),
            QString(),
            menu.quit()};
}

// The first line is the heading and the others are keyword lines. The first two sample keywords
// must exist and have a current rank, since both are read unchecked. They are also among the four
// rows given to the app window, so the notice and the window tell the same story.
QStringList DailyChecksScene::noticeLines()
{
    const auto &notices = texts::currentTranslations().notices();
    const QString rise = QStringLiteral("↑1");
    const QList<SampleKeyword> rows = sampleKeywords();
    const QString country = countryDisplayName(QStringLiteral("US"));
    return {notices.top10({rise}) + QStringLiteral(" · ") + notices.moves({rise}),
            notices.line({QStringLiteral("↑"), rows[0].phrase, country, 12, *rows[0].rankNow}),
            notices.line({QStringLiteral("↑"), rows[1].phrase, country, 14, *rows[1].rankNow})};
}

QColor DailyChecksScene::desktopColour() const
{
    // Source-over of the fill on the background, in straight colours.
    const QColor background = paletteBackground(this);
    const QColor fill = paletteFill(this);
    // With a fill of alpha 0.1 on an opaque background, top is 0.1 and under is 0.9; a channel of
    // 0 over 1 then comes out as 0.9, with the result opaque.
    const double top = fill.alphaF();
    const double under = background.alphaF() * (1 - top);
    const double alpha = top + under;
    // With both colours fully transparent, the mix below would divide by zero.
    if (alpha <= 0)
        return QColor(Qt::transparent);
    const auto mix = [&](double upper, double lower) { return (upper * top + lower * under) / alpha; };
    return QColor::fromRgbF(float(mix(fill.redF(), background.redF())), float(mix(fill.greenF(), background.greenF())),
                            float(mix(fill.blueF(), background.blueF())), float(alpha));
}

void DailyChecksScene::paintScene(QPainter &painter)
{
    const QRectF bounds(0, 0, designWidth, designHeight);
    painter.save();
    // Cuts off whatever leaves the design area, such as shadows or the notice as it slides in.
    painter.setClipRect(bounds, Qt::IntersectClip);
    // The desktop: the fill over the background, mixed here and laid once without
    // antialiasing. Two antialiased fills of the whole scene were three spans to a row each,
    // every batch of them handed to the raster engine's threads, on every frame.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(bounds, desktopColour());
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    // From back to front: the app window covers the notice it replaces, and the pointer stays
    // above everything.
    paintMenuBar(painter);
    paintGhost(painter);
    paintTrayMenu(painter);
    paintNotice(painter);
    paintAppWindow(painter);
    paintAgentsLine(painter);
    paintPointer(painter);
    painter.restore();
}

void DailyChecksScene::paintMenuBar(QPainter &painter)
{
    const bool lit = logoLit();
    noteShown(QStringLiteral("logoLit"), 0, lit ? QStringLiteral("1") : QStringLiteral("0"));
    // The highlight is part of the picture, so the key carries it; without it the bar would keep
    // whichever look was built first.
    drawPiece(painter, QPointF(0, 0),
              scenePiece({QStringLiteral("menuBar"), lit}, QSizeF(designWidth, menuBarHeight), [&](QPainter &onto) {
                  const MockupColours colours = mockupColours(this);
                  // The text colour at 7 per cent gives a faint tint that follows the theme.
                  QColor bar = paletteText(this);
                  bar.setAlphaF(0.07);
                  onto.fillRect(QRectF(0, 0, designWidth, menuBarHeight), bar);
                  const QString clock = texts::currentTranslations().onboarding().sample().clock();
                  const MockupFont clockFont{12.5, 500};
                  // The items are placed from right to left, x moving back by a gap of 14 and the
                  // next item's width. With a clock 80 wide they start 94, 125, 154 and 194 before
                  // the right edge: clock, battery, wireless sign, logo.
                  double x = designWidth - 14 - mockupTextWidth(clock, clockFont);
                  drawMockupText(onto, QRectF(x, 0, designWidth - x, menuBarHeight), clock, clockFont, colours.primary);
                  x -= 14 + 17;
                  paintBattery(onto, QRectF(x, 4, 17, 18), colours.primary);
                  x -= 14 + 15;
                  paintWifi(onto, QRectF(x, 5, 15, 15), colours.primary);
                  x -= 14 + 26;
                  const QRectF box(x, 3, 26, 20);
                  if (lit) {
                      QColor light = paletteText(this);
                      light.setAlphaF(0.2);
                      onto.setPen(Qt::NoPen);
                      onto.setBrush(light);
                      onto.drawRoundedRect(box, 5, 5);
                  }
                  paintTintedLogo(onto, box.adjusted(6, 3, -6, -3), colours.primary);
              }));
}

void DailyChecksScene::paintGhost(QPainter &painter)
{
    const double d = ghostStep();
    if (d >= 1)
        return;
    const QRectF frame(0, 0, designWidth, designHeight);
    // The whole window is one still picture, so a frame only scales and fades it.
    const QPixmap &ghost = scenePiece({QStringLiteral("ghost")}, frame.size(), [&](QPainter &onto) {
        paintMockWindowBox(onto, this, frame);
        onto.setClipPath(mockWindowClip(frame));
        const QRectF band = mockWindowHeaderBand(frame);
        onto.save();
        onto.translate(band.topLeft());
        paintSampleAppHeader(onto, this, band.height(), 1);
        onto.restore();
        const QRectF content = mockWindowContentArea(frame);
        // Intersecting keeps the rounded window clip in force; replacing it would let the content
        // paint over the lower corners.
        onto.setClipRect(content, Qt::IntersectClip);
        onto.translate(content.topLeft());
        // The finished first picture, its pieces built straight away.
        m_ghostPicture.paint(onto, content.width(), finishedIntroStep(), uncachedIntroPieces(deviceScale(onto)));
    });
    // The point that stays put while the window shrinks, near the top and right of the middle, so
    // the ghost seems to be drawn up into the menu bar.
    const QPointF origin(0.79 * designWidth, 0.025 * designHeight);
    const double scale = 1 - 0.97 * d;
    painter.save();
    painter.setOpacity(1 - d);
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(-origin);
    drawPiece(painter, QPointF(0, 0), ghost);
    painter.restore();
}

// Builds a card with shadow, fill, border and content as one picture with shadowRoom on every
// side, so callers draw it that much up and to the left. Only the name goes into the key, not the
// size, radius, fill or content, so each card needs a name of its own.
QPixmap DailyChecksScene::cardPiece(const QString &key, const QSizeF &size, double radius, const QColor &fill,
                                    const std::function<void(QPainter &)> &content)
{
    const QSizeF pieceSize(size.width() + 2 * shadowRoom, size.height() + 2 * shadowRoom);
    return scenePiece({key}, pieceSize, [&](QPainter &onto) {
        const MockupColours colours = mockupColours(this);
        const QRectF card(QPointF(shadowRoom, shadowRoom), size);
        QPainterPath shape;
        shape.addRoundedRect(card, radius, radius);
        fillPathBlurred(onto, shape.translated(0, 16), colours.shadow, sigmaOfBlurRadius(40));
        // The fill isn't quite opaque. Source mode makes it replace the shadow beneath the card
        // instead of mixing with it, which would darken the card; normal blending must be back
        // before the border and content.
        onto.setCompositionMode(QPainter::CompositionMode_Source);
        onto.fillPath(shape, fill);
        onto.setCompositionMode(QPainter::CompositionMode_SourceOver);
        onto.setPen(QPen(colours.border, 1));
        onto.setBrush(Qt::NoBrush);
        onto.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // Content is painted with the card's top left corner as its origin.
        onto.translate(card.topLeft());
        content(onto);
    });
}

void DailyChecksScene::paintTrayMenu(QPainter &painter)
{
    const double g = trayStep();
    if (g <= 0)
        return;
    const MockupColours colours = mockupColours(this);
    const QPixmap menu = cardPiece(QStringLiteral("menu"), trayMenu.size(), 9, colours.tray, [&](QPainter &onto) {
        const QStringList lines = trayMenuLines();
        const bool dark = themeOf(this).dark;
        const MockupFont font{13, 400};
        const double width = trayMenu.width();
        double y = 5;
        // y moves by a separator's or a row's height, so the lines have to fit within trayMenu's
        // fixed height.
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) {
                paintMockMenuSeparator(onto, y, width, dark);
                y += mockMenuSeparatorHeight;
                continue;
            }
            QRectF row(mockMenuRowPadding, y, width - 2 * mockMenuRowPadding, mockMenuRowHeight);
            if (i == 0) {
                drawMockupText(onto, row, lines[i], font, colours.secondary);
            } else if (i == 3) {
                drawMockupText(onto, QRectF(row.left(), y, 16, mockMenuRowHeight), QStringLiteral("✓"), font,
                               colours.primary);
                drawMockupText(onto, row.adjusted(16, 0, 0, 0), lines[i], font, colours.primary);
            } else if (i == 5) {
                const QString shortcut = QStringLiteral("Ctrl+Q");
                const double shortcutWidth = mockupTextWidth(shortcut, font);
                // The label gives up the shortcut's width plus 8, so the two can't overlap.
                drawMockupText(onto, row.adjusted(0, 0, -shortcutWidth - 8, 0), lines[i], font, colours.primary);
                drawMockupText(onto, row, shortcut, font, colours.secondary, Qt::AlignRight);
            } else {
                drawMockupText(onto, row, lines[i], font, colours.primary);
            }
            y += mockMenuRowHeight;
        }
    });
    painter.save();
    painter.setOpacity(g);
    // The menu starts 4 units higher and settles down into place; on closing it goes back up the
    // same way.
    drawPiece(painter, trayMenu.topLeft() - QPointF(shadowRoom, shadowRoom + 4 * (1 - g)), menu);
    painter.restore();
}

void DailyChecksScene::paintNotice(QPainter &painter)
{
    const double o = noticeIn();
    const double k = noticeOut();
    // Outside these limits the card would be fully transparent, so nothing is built or drawn.
    if (o <= 0 || k >= 1)
        return;
    const MockupColours colours = mockupColours(this);
    const QPixmap card = cardPiece(QStringLiteral("notice"), notice.size(), 16, colours.notice, [&](QPainter &onto) {
        constexpr double padding = 12;
        onto.save();
        onto.translate(padding, padding);
        paintWidgetInto(onto, *m_logo);
        onto.restore();
        // The text starts at 12 + 34 + 10 = 56; the 34 is the size given to LogoMark in the
        // constructor, and the two must agree.
        const double left = padding + 34 + 10;
        const double width = notice.width() - left - padding;
        const QString now = texts::currentTranslations().onboarding().sample().now();
        const MockupFont nowFont{11.5, 400};
        const double nowWidth = mockupTextWidth(now, nowFont);
        double y = padding - 1;
        drawMockupText(onto, QRectF(left, y, width - nowWidth - 6, 17),
                       texts::currentTranslations().onboarding().sample().app(), MockupFont{12.5, 600},
                       colours.primary);
        drawMockupText(onto, QRectF(left + width - nowWidth, y, nowWidth + 1, 17), now, nowFont, colours.secondary);
        y += 17;
        const QStringList lines = noticeLines();
        drawMockupText(onto, QRectF(left, y, width, 17), lines[0], MockupFont{12, 600}, colours.primary);
        y += 17;
        for (int i = 1; i < lines.size(); ++i) {
            drawMockupText(onto, QRectF(left, y, width, 17), lines[i], MockupFont{12, 400}, colours.rankLines);
            y += 17;
        }
    });
    const double scale = 1 - 0.04 * k;
    painter.save();
    // Entry and exit are multiplied, so either can hide the card. On entry it slides in from 40
    // units to the right; on exit it shrinks to 0.96 about its centre.
    painter.setOpacity((1 - k) * o);
    painter.translate(40 * (1 - o), 0);
    const QPointF centre = notice.center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    drawPiece(painter, notice.topLeft() - QPointF(shadowRoom, shadowRoom), card);
    painter.restore();
}

void DailyChecksScene::paintAppWindow(QPainter &painter)
{
    const double c = windowStep();
    if (c <= 0)
        return;
    const QSizeF size = MockKeywordsWindow::size;
    const QPixmap &still = scenePiece({QStringLiteral("window")}, size + 2 * windowShadowRoom, [&](QPainter &onto) {
        onto.translate(windowShadowRoom.width(), windowShadowRoom.height());
        m_window.paintStill(onto);
    });
    // The window grows from a point on its top edge near the right corner, so it opens down and to
    // the left. Its scale goes from 0.6 to 1, and is 0.8 halfway.
    const QPointF origin = windowAt + QPointF(0.92 * size.width(), 0);
    const double scale = 0.6 + 0.4 * c;
    painter.save();
    painter.setOpacity(c);
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(-origin);
    drawPiece(painter, windowAt - QPointF(windowShadowRoom.width(), windowShadowRoom.height()), still);
    // From here on the origin is the window's corner, which the clip relies on; opacity and scale
    // still apply, so the chat grows along with the window.
    painter.translate(windowAt);
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    // The chat is the moving part, so it is painted on each frame over the still picture. It gets
    // this scene's clock and its pieces go through this scene's scenePiece, so their keys must
    // differ from those used here.
    m_window.paintChat(
        painter, sceneElapsed(),
        [this](int start, int span, const CubicCurve &curve) { return progressOf(start, span, curve); },
        [this](const ScenePieceKey &key, const QSizeF &pieceSize, const std::function<void(QPainter &)> &build) {
            return scenePiece(key, pieceSize, build);
        },
        [this](const QString &name, int index, const QString &text) { noteShown(name, index, text); });
    painter.restore();
}

void DailyChecksScene::paintAgentsLine(QPainter &painter)
{
    const double opacity = agentsOpacity();
    if (opacity <= 0)
        return;
    const QString text = texts::currentTranslations().onboarding().sample().agents();
    const MockupFont font{12, 400};
    // Icon 14, gap 7, the text and 2 to spare; the text's left edge of 21 below is the same 14 +
    // 7.
    const QSizeF size(14 + 7 + mockupTextWidth(text, font) + 2, 18);
    const QPixmap &line = scenePiece({QStringLiteral("agents")}, size, [&](QPainter &onto) {
        paintIcon(onto, AppIcon::terminal, QRectF(0, 2, 14, 14), paletteTextSecondary(this));
        drawMockupText(onto, QRectF(21, 0, size.width() - 21, size.height()), text, font, paletteTextSecondary(this));
    });
    painter.save();
    painter.setOpacity(opacity);
    drawPiece(painter, agentsAt, line);
    painter.restore();
}

void DailyChecksScene::paintPointer(QPainter &painter)
{
    const double u = pointerOpacity();
    if (u <= 0)
        return;
    painter.save();
    painter.setOpacity(u);
    // Moving before scaling makes the press shrink the arrow about the point it stands on, so that
    // point doesn't shift.
    painter.translate(pointerAt());
    const double scale = pointerScale();
    painter.scale(scale, scale);
    PointerArrowPainter().paint(painter);
    painter.restore();
}

} // namespace quorvel
