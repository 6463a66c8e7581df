/*
 * Draws the four demand bands as a coloured bar and keeps a name label under each. boundsOf turns
 * the thresholds into five clamped bounds and bandSpan turns those into pixels; painting and label
 * placement both use it, so names stay under their bands. A resize places the labels again, and a
 * palette or style change recolours them.
 */
#include "app/ui/settings/verdict_bands_scale.h"

#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The parts stack downwards: the bar takes 0 to 8, the numbers start at 14, and the names start at
// 14 + 15 + 4 = 33 and end at 51, the widget's height.
constexpr int numbersTop = VerdictBandsScale::barHeight + 6;
constexpr int numbersHeight = 15;
constexpr int namesTop = numbersTop + numbersHeight + 4;
constexpr int namesHeight = 18;
constexpr int numberBoxWidth = 40;

// The square root gives low values more room: 25 lands at 0.5 of the width and 81 at 0.9. The
// value must not be negative, which boundsOf ensures.
double scaled(int value)
{
    return std::sqrt(value / 100.0);
}

// Whole pixel sizes: a label cannot draw the fraction.
QFont sizedFont(const QString &family, int pixels, int weight)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

VerdictBandsScale::VerdictBandsScale(const VerdictBars &bars, const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_bars(bars)
{
    setObjectName(QStringLiteral("verdictBandsScale"));
    const auto &scale = texts.settings().keywords().scale();
    const std::array<QString, bandCount> names{scale.dead(), scale.low(), scale.maybe(), scale.target()};
    // The full names are kept because placeNames overwrites the labels' text with shortened
    // versions.
    m_nameTexts = names;
    const auto bounds = boundsOf(bars);
    for (int i = 0; i < bandCount; ++i) {
        auto *name = new QLabel(names[i], this);
        name->setObjectName(QStringLiteral("bandName%1").arg(i));
        name->setAlignment(Qt::AlignCenter);
        name->setFont(sizedFont(appFontFamily, 12, 500));
        // The upper bound is the next bound less one; the last band reaches 100.
        const int upper = i == bandCount - 1 ? 100 : bounds[i + 1] - 1;
        // With thresholds 20, 40 and 70 the tooltips read 0–19, 20–39, 40–69 and 70–100.
        name->setToolTip(QStringLiteral("%1: %2–%3").arg(names[i]).arg(bounds[i]).arg(upper));
        m_names[i] = name;
    }
    colourNames();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Each bound is clamped on its own and the order is left as given. bandSpan gives a band with
// equal or falling bounds no width.
std::array<int, VerdictBandsScale::bandCount + 1> VerdictBandsScale::boundsOf(const VerdictBars &bars)
{
    std::array<int, bandCount + 1> bounds{0, bars.noDemand, bars.lowDemand, bars.solidDemand, 100};
    for (int &bound : bounds)
        bound = std::clamp(bound, 0, 100);
    return bounds;
}

// The gaps are taken off the width before it is shared out. At width 406, 400 pixels remain;
// thresholds 25, 49 and 81 give the spans 0–200, 202–282, 284–364 and 366–406. The index must be 0
// to 3.
std::pair<double, double> VerdictBandsScale::bandSpan(const VerdictBars &bars, int index, int width)
{
    const auto bounds = boundsOf(bars);
    const double usable = width - (bandCount - 1) * bandGap;
    double start = 0;
    for (int i = 0; i < index; ++i)
        start += std::max(0.0, scaled(bounds[i + 1]) - scaled(bounds[i])) * usable + bandGap;
    const double bandWidth = std::max(0.0, scaled(bounds[index + 1]) - scaled(bounds[index])) * usable;
    return {start, start + bandWidth};
}

QColor VerdictBandsScale::bandColour(int index) const
{
    switch (index) {
    case 0:
        return paletteScoreLow(this);
    case 1:
        return paletteMuted(this);
    case 2:
        return paletteTextSecondary(this);
    default:
        return paletteTarget(this);
    }
}

QSize VerdictBandsScale::sizeHint() const
{
    return {480, namesTop + namesHeight};
}

QSize VerdictBandsScale::minimumSizeHint() const
{
    return {160, namesTop + namesHeight};
}

void VerdictBandsScale::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(0, 0, width(), barHeight), barHeight / 2.0, barHeight / 2.0);
    // Clipping rounds the outer ends of the square band rectangles. It must be off again before
    // the numbers are drawn, since they lie below the bar and would be cut away.
    painter.setClipPath(pill);
    for (int i = 0; i < bandCount; ++i) {
        const auto [start, end] = bandSpan(m_bars, i, width());
        QColor fill = bandColour(i);
        fill.setAlphaF(0.55);
        painter.fillRect(QRectF(start, 0, end - start, barHeight), fill);
    }
    painter.setClipping(false);

    painter.setFont(sizedFont(tabularFontFamily, 11, 400));
    painter.setPen(paletteTextSecondary(this));
    const QRectF line(0, numbersTop, width(), numbersHeight);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("100"));
    const auto bounds = boundsOf(m_bars);
    for (int i = 1; i < bandCount; ++i) {
        // Centred on the bound's place across the full width, gaps ignored, so it can sit a few
        // pixels off the band's edge: at width 406 the bound 25 is centred on 203, while its band
        // starts at 202.
        const double left = scaled(bounds[i]) * width() - numberBoxWidth / 2.0;
        painter.drawText(QRectF(left, numbersTop, numberBoxWidth, numbersHeight), Qt::AlignCenter,
                         QString::number(bounds[i]));
    }
}

void VerdictBandsScale::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNames();
}

// Recolouring sets the palette of the child labels, not of this widget, so it does not bring this
// handler back in a loop.
void VerdictBandsScale::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        colourNames();
}

// Always shortens from the stored full name, so a name cut at a narrow width comes back when the
// widget grows. Both edges are rounded, not the width, which keeps labels lined up with their
// bands.
void VerdictBandsScale::placeNames()
{
    for (int i = 0; i < bandCount; ++i) {
        const auto [start, end] = bandSpan(m_bars, i, width());
        const int left = int(std::round(start));
        const int right = int(std::round(end));
        QLabel *name = m_names[i];
        name->setGeometry(left, namesTop, std::max(0, right - left), namesHeight);
        // A name wider than its band is cut with an ellipsis on one line.
        name->setText(name->fontMetrics().elidedText(m_nameTexts[i], Qt::ElideRight, name->width()));
    }
}

void VerdictBandsScale::colourNames()
{
    for (int i = 0; i < bandCount; ++i) {
        // Starting from the label's own palette leaves its other colours alone.
        QPalette palette = m_names[i]->palette();
        palette.setColor(QPalette::WindowText, bandColour(i));
        m_names[i]->setPalette(palette);
    }
}

} // namespace quorvel
