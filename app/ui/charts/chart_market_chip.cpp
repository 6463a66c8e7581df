/*
 * Paints a market code as a filled pill. The size hint and the painting measure the same text with
 * the same font and insets, and the fixed size policy holds the widget to that size, so the text
 * fits only while both keep using them.
 */
#include "app/ui/charts/chart_market_chip.h"

#include "app/sources/markets/market_names.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

constexpr double insetX = 7;
constexpr double insetY = 2;

const LogicalFont &chipFont()
{
    static const LogicalFont font(11.5, 500);
    return font;
}

} // namespace

ChartMarketChip::ChartMarketChip(const QString &marketCode, QWidget *parent)
    : QWidget(parent)
    , m_code(marketCode)
    , m_hint(new HoverHint(this, countryDisplayName(marketCode)))
{
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChartMarketChip::text() const
{
    // A code without a flag gives the name alone, with no leading blank.
    const QString flag = marketFlag(m_code);
    const QString name = marketShortText(m_code);
    return flag.isEmpty() ? name : flag + QLatin1Char(' ') + name;
}

QSize ChartMarketChip::sizeHint() const
{
    const LogicalFont &font = chipFont();
    // Rounded up, so a fractional text width is not cut at the right edge.
    return QSize(int(std::ceil(insetX * 2 + font.horizontalAdvance(text(), this))),
                 int(std::ceil(insetY * 2 + font.height(this))));
}

void ChartMarketChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFill(this));
    const QRectF box(rect());
    // A radius of half the height makes both ends full half circles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(paletteTextSecondary(this));
    const LogicalFont &font = chipFont();
    // Half the free height gives the top of the text; the ascent then leads down to its baseline.
    const double baseline = (box.height() - font.height(this)) / 2 + font.ascent(this);
    font.drawText(painter, QPointF(insetX, baseline), text());
}

} // namespace quorvel
