/*
 * Paints the window chrome that the mock-ups share: the frame with its shadow, the title rows and
 * the tab strip. A title row is laid out from left to right with a running x, and the strip is
 * measured before it is painted so that it can be centred in the band. Measuring and painting the
 * strip both rely on tabWidth, which keeps the two in step. Colours come from the look widget's
 * palette and labels from the current translations, both read at the time of the call.
 */
#include "app/ui/onboarding/intro/mockup_window.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/blur.h"
#include "app/ui/core/blurred_paint.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/intro/mockup_text.h"
#include "app/ui/onboarding/intro/sample_app_icon.h"

#include <QPainter>

namespace quorvel {

namespace {

constexpr double frameRadius = 14;
constexpr double tabHeight = 28;
constexpr double tabPadding = 9;
constexpr double tabIcon = 16;
constexpr double stripInset = 3;
const MockupFont tabLabelFont{13, 600};

// A tab without its label is 2 * 9 + 16 = 34 wide; the chosen one adds a gap of 6 and the width of
// its label.
double tabWidth(const MockTab &tab, bool chosen)
{
    return 2 * tabPadding + tabIcon + (chosen ? 6 + mockupTextWidth(tab.label, tabLabelFont) : 0);
}

void paintHeaderRow(QPainter &painter, const QWidget *look, double bandHeight, const QString &name,
                    const std::function<void(const QPointF &)> &paintTile, const QList<MockTab> &tabs, int chosen)
{
    constexpr double tile = 26;
    const double centre = bandHeight / 2;
    // The row reserves a square of 26 for the tile, whatever the callback paints. In a band 50
    // high it starts at 25 - 13 = 12.
    paintTile(QPointF(0, centre - tile / 2));
    double x = tile + 9;
    const MockupFont nameFont{15, 600};
    const double nameWidth = mockupTextWidth(name, nameFont);
    // The box is one unit wider than the measured name, so that rounding cannot make the fitting
    // step cut it with an ellipsis.
    drawMockupText(painter, QRectF(x, 0, nameWidth + 1, bandHeight), name, nameFont, paletteText(look));
    x += nameWidth + 3;
    paintIconFromCache(painter, AppIcon::dropDown, QRectF(x, centre - 8, 16, 16), paletteTextSecondary(look));
    x += 16 + 12;
    const QSizeF strip = mockTabStripSize(tabs, chosen);
    painter.save();
    painter.translate(x, centre - strip.height() / 2);
    paintMockTabStrip(painter, look, tabs, chosen);
    painter.restore();
}

} // namespace

QList<MockTab> sampleAppTabs()
{
    // The order matters, because callers choose a tab by its index: 1 is the keywords tab. The
    // labels are copied into the list, so a language change needs a new list.
    const auto &tabs = texts::currentTranslations().workspace().tabs();
    return {{AppIcon::showChart, tabs.overview()},
            {AppIcon::search, tabs.keywords()},
            {AppIcon::leaderboard, tabs.charts()},
            {AppIcon::users, tabs.rivals()},
            {AppIcon::article, tabs.listing()}};
}

QList<MockTab> sampleIdeaTabs()
{
    const auto &tabs = texts::currentTranslations().workspace().tabs();
    return {{AppIcon::arrowsSplit, tabs.directions()},
            {AppIcon::search, tabs.keywords()},
            {AppIcon::leaderboard, tabs.charts()}};
}

void paintMockWindowBox(QPainter &painter, const QWidget *look, const QRectF &frame)
{
    const bool dark = themeOf(look).dark;
    QPainterPath shape;
    shape.addRoundedRect(frame, frameRadius, frameRadius);
    painter.save();
    // The shadow goes first, since the fill drawn next has to cover the part of it that lies under
    // the window.
    fillPathBlurred(painter, shape.translated(0, 28), QColor(0, 0, 0, dark ? 140 : 36), sigmaOfBlurRadius(70));
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteBackground(look));
    painter.drawPath(shape);
    painter.setPen(QPen(dark ? paletteStrongBorder(look) : paletteBorder(look), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so the half-unit inset keeps the border inside the frame: a
    // path at 0.5 covers 0 to 1.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), frameRadius, frameRadius);
    painter.restore();
}

QPainterPath mockWindowClip(const QRectF &frame)
{
    // Uses the same radius as paintMockWindowBox, so clipped content follows the painted corners.
    QPainterPath clip;
    clip.addRoundedRect(frame, frameRadius, frameRadius);
    return clip;
}

QRectF mockWindowHeaderBand(const QRectF &frame)
{
    return QRectF(frame.left() + 14, frame.top(), frame.width() - 28, 50);
}

QRectF mockWindowContentArea(const QRectF &frame)
{
    // Only the position follows the frame; the size is fixed. A frame 760 wide leaves 18 at each
    // side, and 50 is where the header band ends.
    return QRectF(frame.left() + 18, frame.top() + 50, 724, 420);
}

QSizeF mockTabStripSize(const QList<MockTab> &tabs, int chosen)
{
    // Five tabs with one chosen give 6 + 5 * 34 + 4 * 2 + 6 = 190 plus the label's width. A chosen
    // index outside the list gives no tab a label.
    double width = 2 * stripInset;
    for (int i = 0; i < tabs.size(); ++i)
        width += tabWidth(tabs[i], i == chosen) + (i > 0 ? 2 : 0);
    return QSizeF(width, tabHeight + 2 * stripInset);
}

QSizeF paintMockTabStrip(QPainter &painter, const QWidget *look, const QList<MockTab> &tabs, int chosen)
{
    const QSizeF size = mockTabStripSize(tabs, chosen);
    painter.save();
    painter.setPen(QPen(paletteBorder(look), 1));
    painter.setBrush(paletteFaintFill(look));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), size.height() / 2,
                            size.height() / 2);
    double x = stripInset;
    for (int i = 0; i < tabs.size(); ++i) {
        const bool isChosen = i == chosen;
        const double width = tabWidth(tabs[i], isChosen);
        const QRectF tab(x, stripInset, width, tabHeight);
        if (isChosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(paletteSelectedFill(look));
            painter.drawRoundedRect(tab, tabHeight / 2, tabHeight / 2);
        }
        const QColor colour = isChosen ? paletteText(look) : paletteTextSecondary(look);
        paintIconFromCache(painter, tabs[i].icon,
                           QRectF(x + tabPadding, stripInset + (tabHeight - tabIcon) / 2, tabIcon, tabIcon), colour);
        if (isChosen) {
            // Taking the paddings, icon and gap off the tab's width leaves the label's measured
            // width; the extra 1 again guards against an ellipsis.
            drawMockupText(
                painter,
                QRectF(x + tabPadding + tabIcon + 6, stripInset, width - 2 * tabPadding - tabIcon - 6 + 1, tabHeight),
                tabs[i].label, tabLabelFont, paletteText(look));
        }
        // The gap of 2 is also counted in mockTabStripSize, so the two must change together.
        x += width + 2;
    }
    painter.restore();
    return size;
}

void paintSampleAppHeader(QPainter &painter, const QWidget *look, double bandHeight, int chosenTab)
{
    paintHeaderRow(
        painter, look, bandHeight, texts::currentTranslations().onboarding().sample().app(),
        [&](const QPointF &at) { paintAppIconTile(painter, SampleAppIcon::me, at, 26); }, sampleAppTabs(), chosenTab);
}

void paintSampleIdeaHeader(QPainter &painter, const QWidget *look, double bandHeight)
{
    paintHeaderRow(
        painter, look, bandHeight, texts::currentTranslations().onboarding().sample().idea1(),
        [&](const QPointF &at) {
            // Must match the tile size that paintHeaderRow reserves, or the name would overlap the
            // tile or stand too far from it.
            constexpr double side = 26;
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(paletteFill(look));
            painter.drawRoundedRect(QRectF(at, QSizeF(side, side)), 0.22 * side, 0.22 * side);
            // The glyph is 14.3 wide in the tile of 26, which leaves 5.85 at each side.
            const double glyph = 0.55 * side;
            paintIcon(painter, AppIcon::lightBulb,
                      QRectF(at.x() + (side - glyph) / 2, at.y() + (side - glyph) / 2, glyph, glyph),
                      paletteTextSecondary(look));
            painter.restore();
        },
        sampleIdeaTabs(), 0);
}

void paintMockMenuSeparator(QPainter &painter, double top, double width, bool dark)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 26));
    // Five units above the line, one for the line and five below make up mockMenuSeparatorHeight;
    // the inset of 10 equals mockMenuRowPadding.
    painter.drawRect(QRectF(10, top + 5, width - 20, 1));
    painter.restore();
}

} // namespace quorvel
