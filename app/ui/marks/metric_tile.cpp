/*
 * Lays out and paints a tile with one figure. The outer widget owns the texts, the colour and the
 * icon, and wraps a body widget in a padded panel; the body reads those fields back through a
 * pointer when it paints. One layout calculation from a width serves the painting, the size hints
 * and the rectangles given to callers, so a change to it reaches them all.
 */
#include "app/ui/marks/metric_tile.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

const LogicalFont &titleFont()
{
    static const LogicalFont font(14, 600);
    return font;
}

const LogicalFont &subtitleFont()
{
    static const LogicalFont font(12, 400);
    return font;
}

const LogicalFont &valueFont()
{
    static const LogicalFont font(28, 600, tabularFontFamily);
    return font;
}

constexpr double iconSide = 16;
constexpr double iconGap = 8;
constexpr double subtitleGap = 4;
constexpr double valueGap = 14;
constexpr double subtitleLineHeight = 12 * 1.35;
constexpr double valueLineHeight = 28 * 1.0;

// The body's parts for a width, in the body's coordinates.
struct TileLayout
{
    // With a title height of h, the subtitle starts at h + 4, the value at h + 34.2, and the body
    // ends at h + 62.2.
    QRectF title, icon, subtitle, value;

    explicit TileLayout(double width)
    {
        const double titleHeight = titleFont().height();
        // Below a width of 24 the title gets no room instead of a negative width. At 168 it is 144
        // wide and the icon starts at 152.
        title = QRectF(0, 0, std::max(0.0, width - iconSide - iconGap), titleHeight);
        icon = QRectF(width - iconSide, (titleHeight - iconSide) / 2, iconSide, iconSide);
        subtitle = QRectF(0, titleHeight + subtitleGap, width, subtitleLineHeight);
        value = QRectF(0, subtitle.bottom() + valueGap, width, valueLineHeight);
    }
    double height() const { return value.bottom(); }
};

// Draws a line of text vertically centred in its line box, cut with "…" to the box's width.
void drawLine(QPainter &painter, const LogicalFont &font, const QRectF &line, QString text, Qt::Alignment align)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The metrics belong to the unscaled font, so the room is divided by the scale first: a 120
    // wide line at scale 1.5 leaves 80 for the text.
    text = QFontMetricsF(font.font()).elidedText(text, Qt::ElideRight, line.width() / font.scale());
    const double width = font.horizontalAdvance(text);
    // The text is drawn from its left end, so right alignment has to be worked out from the
    // advance of the text after the cut.
    const double x = align & Qt::AlignRight ? line.right() - width : line.left();
    // Turns the centred line into a baseline. A font 34 high with ascent 27 in a 28 high line
    // gives -3 + 27, a baseline 24 below the top.
    font.drawText(painter, QPointF(x, line.top() + (line.height() - font.height()) / 2 + font.ascent()), text);
}

} // namespace

class MetricTileBody : public QWidget
{
public:
    explicit MetricTileBody(MetricTile *tile) : m_tile(tile) {}

    // The height does not depend on the width, so the value for 168 holds at other widths too. It
    // is rounded up so that a fraction of a pixel is not lost at the bottom.
    QSize sizeHint() const override { return QSize(168, int(std::ceil(TileLayout(168).height()))); }
    QSize minimumSizeHint() const override { return QSize(iconSide * 3, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const TileLayout layout(width());
        painter.setPen(paletteText(this));
        drawLine(painter, titleFont(), layout.title, m_tile->m_title, Qt::AlignLeft);
        paintIcon(painter, m_tile->m_icon, layout.icon, paletteTextSecondary(this));
        painter.setPen(paletteTextSecondary(this));
        drawLine(painter, subtitleFont(), layout.subtitle, m_tile->m_subtitle, Qt::AlignLeft);
        painter.setPen(m_tile->valueColour());
        drawLine(painter, valueFont(), layout.value, m_tile->m_value, Qt::AlignRight);
    }

private:
    MetricTile *m_tile;
};

// The body is created while the tile is still being built, which works because its constructor
// stores the pointer and reads nothing through it.
MetricTile::MetricTile(QString title, QString subtitle, QString value, std::optional<QRgb> valueColour, AppIcon icon,
                       QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_value(std::move(value))
    , m_valueColour(valueColour)
    , m_icon(icon)
    , m_body(new MetricTileBody(this))
{
    SurfacePanel::Options options;
    options.padding = QMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    m_panel = new SurfacePanel(m_body, options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
}

// Leaving out the colour drops an earlier one and returns to the text colour. A repaint is enough,
// since the layout does not depend on the value.
void MetricTile::setValue(const QString &value, std::optional<QRgb> valueColour)
{
    m_value = value;
    m_valueColour = valueColour;
    m_body->update();
}

QColor MetricTile::valueColour() const
{
    // The fallback is looked up at each call and not stored, so it follows the current palette.
    return m_valueColour ? QColor::fromRgba(*m_valueColour) : paletteText(this);
}

namespace {
// The tile must be an ancestor of the body, as mapTo requires. The offset covers the panel's
// padding.
QRectF inTile(const QWidget *body, const QWidget *tile, const QRectF &rect)
{
    return rect.translated(QPointF(body->mapTo(tile, QPoint(0, 0))));
}
} // namespace

QRectF MetricTile::titleRect() const
{
    // Worked out from the body's present width, so the result is meaningful once the layouts have
    // run; this goes for the three methods below as well.
    return inTile(m_body, this, TileLayout(m_body->width()).title);
}

QRectF MetricTile::iconRect() const
{
    return inTile(m_body, this, TileLayout(m_body->width()).icon);
}

QRectF MetricTile::subtitleRect() const
{
    return inTile(m_body, this, TileLayout(m_body->width()).subtitle);
}

QRectF MetricTile::valueRect() const
{
    return inTile(m_body, this, TileLayout(m_body->width()).value);
}

} // namespace quorvel
