/*
 * Paints a laid-out keyword map from back to front: target zone, grid, reference lines, zero
 * strip, links, trails, bubbles, labels and the tooltip. The painter reads the plot, the layout
 * and the hovered cluster's index and changes none of them, so the state that lasts between paints
 * is in the static caches of label images, bubble images and ring outlines. Bubbles and labels are
 * stamped from those images on whole device pixels. Members of a cluster are indices into the
 * plot's points, so plot and layout must belong together.
 */
#include "app/ui/plots/keyword_map_painter.h"

#include "app/ui/plots/dashed_line.h"
#include "app/ui/plots/plot_label.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QColor atAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QColor timesAlpha(QColor colour, double factor)
{
    colour.setAlphaF(float(std::clamp(colour.alphaF() * factor, 0.0, 1.0)));
    return colour;
}

// The factor a layer's colours are faded by; whatever is neither main nor aside gets the weakest.
double strengthOf(MapLayer layer)
{
    return layer == MapLayer::main ? 1.0 : layer == MapLayer::aside ? 0.85 : 0.5;
}

void dashedLine(QPainter &painter, QPointF from, QPointF to, const QPen &pen)
{
    QPainterPath path(from);
    path.lineTo(to);
    strokeDashed(painter, path, 4, 8, pen);
}

// Stroking a label's glyphs for its halo costs about a millisecond, so each label is
// drawn once into an image and the image reused while text, colours and scale stay.
struct MapLabelImageKey
{
    QString text;
    QString secondaryText;
    // Colours are kept as plain numbers, alpha included, so that they compare and hash directly.
    QRgb colour;
    QRgb secondary;
    QRgb halo;
    double fontSize;
    int weight;
    // Negative stands for no limit.
    double maxWidth;
    double scale;
    bool operator==(const MapLabelImageKey &) const = default;
};

// Takes the same fields the comparison does. A field added to the key belongs here too, or keys
// differing just in it share a hash.
size_t qHash(const MapLabelImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.secondaryText, key.colour, key.secondary, key.halo, key.fontSize, key.weight,
                      key.maxWidth, key.scale);
}

// Room around the label for the halo's half width.
constexpr int haloMargin = 3;

// The reference points into the cache and holds only until the next call, which may clear or
// regrow it, so draw the image before asking for another.
const QImage &mapLabelImage(const MapLabelImageKey &key)
{
    static QHash<MapLabelImageKey, QImage> images;
    // Tested before the lookup, so a full cache is emptied even when it holds the label asked for.
    if (images.size() > 600)
        images.clear();
    const auto found = images.constFind(key);
    if (found != images.constEnd())
        return *found;
    const std::optional<double> maxWidth = key.maxWidth < 0 ? std::nullopt : std::optional<double>(key.maxWidth);
    // Two layouts of the same text, size, weight and width, so their glyphs coincide: one with the
    // halo colour, and one without it that is painted over the first.
    const PlotLabel halo =
        layoutMapLabel(key.text, QColor::fromRgba(key.colour), key.secondaryText, key.weight, maxWidth, key.fontSize,
                       QColor::fromRgba(key.halo), QColor::fromRgba(key.secondary));
    const PlotLabel label = layoutMapLabel(key.text, QColor::fromRgba(key.colour), key.secondaryText, key.weight,
                                           maxWidth, key.fontSize, std::nullopt, QColor::fromRgba(key.secondary));
    const QSizeF logical = label.size() + QSizeF(2 * haloMargin, 2 * haloMargin);
    // Rounding to whole pixels can cut a fraction off, hence the extra pixel: a label 40.3 wide is
    // 46.3 with its margins, which at scale 1 rounds to 46 and gets 47.
    QImage image((logical * key.scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    // Set before the canvas opens, so the labels are painted in logical units and come out at the
    // device's resolution.
    image.setDevicePixelRatio(key.scale);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    {
        // The block closes this painter before the image is copied into the cache.
        QPainter canvas(&image);
        halo.paint(canvas, QPointF(haloMargin, haloMargin));
        label.paint(canvas, QPointF(haloMargin, haloMargin));
    }
    return *images.insert(key, image);
}

QPainterPath ringOutline(double radius, double sweep, double width);

// Shared by the drawing and the image margin, so a wider outline also gets more room.
constexpr double bubbleOutlineWidth = 1.2;

// A bubble's look: its filled disc, its outline (none when transparent) and its rank ring
// (none at no sweep).
struct BubbleLook
{
    double radius;
    QRgb fill;
    QRgb outline;
    // The centre line of the ring; its width lies half inside and half outside it.
    double ringRadius;
    // Degrees, clockwise from the top.
    double ringSweep;
    double ringWidth;
    QRgb ringColour;
    // Radii compare exactly, so bubbles share an image only when their sizes are identical.
    bool operator==(const BubbleLook &) const = default;
};

// Stroking and filling every bubble's shapes on every paint costs the most of a map's
// paint, so a bubble is drawn once into an image per look, scale and quarter-pixel phase
// of its centre, and the image is stamped at whole device pixels.
struct BubbleImageKey
{
    BubbleLook look;
    double scale;
    int phaseX; // quarters of a device pixel
    int phaseY;
    bool operator==(const BubbleImageKey &) const = default;
};

// BubbleLook has no hash of its own, so its fields are listed here one by one and must keep up
// with the struct.
size_t qHash(const BubbleImageKey &key, size_t seed = 0)
{
    const BubbleLook &l = key.look;
    return qHashMulti(seed, l.radius, l.fill, l.outline, l.ringRadius, l.ringSweep, l.ringWidth, l.ringColour,
                      key.scale, key.phaseX, key.phaseY);
}

// Draws in the painter's own units, both into a cached image and straight onto the map, so the two
// ways give the same shapes.
void drawBubble(QPainter &painter, QPointF centre, const BubbleLook &look)
{
    painter.setBrush(QColor::fromRgba(look.fill));
    painter.setPen(qAlpha(look.outline) == 0 ? QPen(Qt::NoPen)
                                             : QPen(QColor::fromRgba(look.outline), bubbleOutlineWidth));
    painter.drawEllipse(centre, look.radius, look.radius);
    if (look.ringSweep > 0) {
        // The ring comes as the outline of a stroke already made, so it is filled and needs no
        // pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(look.ringColour));
        painter.drawPath(ringOutline(look.ringRadius, look.ringSweep, look.ringWidth).translated(centre));
    }
}

// Device pixels from the image's corner to the pixel holding the bubble's centre.
int bubbleImageMargin(const BubbleLook &look, double scale)
{
    // Whole widths are counted although half of a stroke lies outside its line, which leaves room
    // for soft edges. For radius 6, a ring at 9 of width 1.5 and scale 2, the reach is 10.5, the
    // margin 22 and the image 45 pixels wide.
    const double reach =
        std::max(look.radius + bubbleOutlineWidth, look.ringSweep > 0 ? look.ringRadius + look.ringWidth : 0.0);
    return int(std::ceil(reach * scale)) + 1;
}

// The caller must use the reference before the next call, which may empty or regrow the cache.
// Unlike the label cache, this one looks up first, so a hit never empties it.
const QImage &bubbleImage(const BubbleImageKey &key)
{
    static QHash<BubbleImageKey, QImage> images;
    const auto found = images.constFind(key);
    if (found != images.constEnd())
        return *found;
    // Bounded by pixels held, as images of a finely scaled painter are large.
    static qint64 pixels = 0;
    // The tally starts again together with the cache; at four bytes a pixel the bound is about 16
    // MB, which the newest image may exceed.
    if (images.size() > 2000 || pixels > 4'000'000) {
        images.clear();
        pixels = 0;
    }
    const int margin = bubbleImageMargin(key.look, key.scale);
    // An odd side: the centre's pixel with the margin on both sides of it.
    QImage image(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.scale(key.scale, key.scale);
        // Divided by the scale because the canvas multiplies by it again: margin 22, phase 3 and
        // scale 2 give 11.375, which lands at device pixel 22.75.
        drawBubble(canvas, QPointF((margin + key.phaseX / 4.0) / key.scale, (margin + key.phaseY / 4.0) / key.scale),
                   key.look);
    }
    // Set only after painting; set earlier, it would scale the canvas a second time.
    image.setDevicePixelRatio(key.scale);
    pixels += qint64(image.width()) * image.height();
    return *images.insert(key, image);
}

// A bubble from the image cache when the painter only moves and scales evenly, else drawn
// as it stands.
void paintBubbleLook(QPainter &painter, QPointF centre, const BubbleLook &look)
{
    const QTransform world = painter.worldTransform();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Device pixels per logical unit, the screen's ratio and the painter's zoom together. One
    // number is enough because the test below turns away uneven scales.
    const double scale = ratio * world.m11();
    const QPointF device = world.map(centre) * ratio;
    // Beyond 8 times the images would grow large for little use.
    if (world.type() > QTransform::TxScale || world.m11() != world.m22() || !(scale > 0) || scale > 8 ||
        !std::isfinite(device.x()) || !std::isfinite(device.y()) || std::abs(device.x()) > 1e6 ||
        std::abs(device.y()) > 1e6) {
        // Rotated, sheared, mirrored or unevenly scaled painters end here, as do centres too far
        // out to be split into whole numbers.
        drawBubble(painter, centre, look);
        return;
    }
    // Quarter pixels: a phase of four is the next whole pixel.
    const auto split = [](double v, int &whole, int &phase) {
        // 10.7 gives 43 quarters, so pixel 10 and phase 3; 10.9 gives 44, so pixel 11 and phase 0.
        // Flooring keeps the phase from 0 to 3 left of the origin too: -0.3 becomes pixel -1 and
        // phase 3.
        const double quarters = std::round(v * 4);
        whole = int(std::floor(quarters / 4));
        phase = int(quarters - 4.0 * whole);
    };
    int x = 0, y = 0, phaseX = 0, phaseY = 0;
    split(device.x(), x, phaseX);
    split(device.y(), y, phaseY);
    const QImage &image = bubbleImage({look, scale, phaseX, phaseY});
    // Has to come from the same look and scale as the image did, or the bubble would sit beside
    // its centre.
    const int margin = bubbleImageMargin(look, scale);
    // The corner goes back from device pixels to the painter's units. As the image's pixel ratio
    // equals the full scale, one image pixel then covers one device pixel.
    painter.drawImage(world.inverted().map(QPointF(x - margin, y - margin) / ratio), image);
}

// The shape of a ring around the origin, which callers move to the bubble's centre, so one outline
// serves bubbles anywhere on the map. It is returned by value and so outlives a clearing of the
// cache.
QPainterPath ringOutline(double radius, double sweep, double width)
{
    static QHash<QString, QPainterPath> outlines;
    const QString key = QStringLiteral("%1/%2/%3").arg(radius, 0, 'g', 10).arg(sweep, 0, 'g', 10).arg(width);
    const auto found = outlines.constFind(key);
    if (found != outlines.constEnd())
        return *found;
    if (outlines.size() > 400)
        outlines.clear();
    QPainterPath arc;
    arc.arcMoveTo(QRectF(-radius, -radius, 2 * radius, 2 * radius), 90);
    // Qt counts angles counterclockwise from three o'clock, so 90 is the top and a negative sweep
    // runs clockwise: 270 degrees end at nine o'clock.
    arc.arcTo(QRectF(-radius, -radius, 2 * radius, 2 * radius), 90, -sweep);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    // Round caps reach half the width past both ends of the arc.
    stroker.setCapStyle(Qt::RoundCap);
    return *outlines.insert(key, stroker.createStroke(arc));
}

} // namespace

// Draws a label with its halo from the image cache. The corner given is the text's, not the
// halo's. The palette's colours are part of the key, so another palette gets images of its own.
void paintMapLabel(QPainter &painter, QPointF topLeft, const QString &text, const QColor &colour, double fontSize,
                   int weight, const QString &secondaryText, std::optional<double> maxWidth, const Palette &palette)
{
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const MapLabelImageKey key{text,
                               secondaryText,
                               colour.rgba(),
                               palette.rgba(PaletteRole::textSecondary),
                               palette.rgba(PaletteRole::surface),
                               fontSize,
                               weight,
                               maxWidth.value_or(-1),
                               scale};
    const QImage &image = mapLabelImage(key);
    // Whole device pixels, so the cached glyphs are not resampled.
    const QPointF at = topLeft - QPointF(haloMargin, haloMargin);
    // For a corner at 100.3 and scale 2, the image starts at 97.3, which is device pixel 194.6,
    // rounded to 195 and so placed at 97.5.
    painter.drawImage(QPointF(std::round(at.x() * scale) / scale, std::round(at.y() * scale) / scale), image);
}

// The selected points in drawing order, then the hovered cluster's members that are not among
// them, so no trail is painted twice and darkened.
QList<int> KeywordMapPainter::trailedPoints() const
{
    QList<int> result;
    for (const MapCluster &c : layout->clusters)
        for (const int m : c.members)
            if (plot->points[m].selected)
                result.append(m);
    // An index beyond the clusters counts as no hover; the same guard stands wherever the hovered
    // cluster is read unchecked by a caller.
    if (hoveredCluster && *hoveredCluster >= 0 && *hoveredCluster < layout->clusters.size())
        for (const int m : layout->clusters[*hoveredCluster].members)
            if (!result.contains(m))
                result.append(m);
    return result;
}

// The corners of a point's trail: its past readings in the order the history holds them, then its
// present place. Empty when the point has no place or no reading can be shown.
QList<QPointF> KeywordMapPainter::trailOf(int point) const
{
    const MapGeometry &g = layout->geometry;
    QList<QPointF> corners;
    const auto centre = layout->pointCentres.constFind(point);
    if (centre == layout->pointCentres.constEnd())
        return corners;
    for (const MapReading &r : plot->history.value(point)) {
        // A reading off the map is left out, not moved to the edge, so the line runs straight
        // between its neighbours.
        if (!std::isfinite(r.difficulty) || !std::isfinite(r.volume) || !g.xRange.contains(r.difficulty))
            continue;
        if (r.volume > 0 && !g.yRange.contains(r.volume))
            continue;
        // Without volume a reading belongs on the zero strip; where the map has none, there is no
        // height to draw it at.
        if (r.volume <= 0 && !g.hasZeroStrip)
            continue;
        corners.append({g.xToPixel(r.difficulty), r.volume <= 0 ? g.zeroStripY() : g.yToPixel(r.volume)});
    }
    // Without readings the present place alone would make no line, and the caller takes an empty
    // list as nothing to draw.
    if (corners.isEmpty())
        return corners;
    // Comes last and is no reading, which is why paintTrails gives the last corner no dot.
    corners.append(*centre);
    return corners;
}

std::optional<ChartTooltip> KeywordMapPainter::tooltip() const
{
    if (!hoveredCluster || *hoveredCluster < 0 || *hoveredCluster >= layout->clusters.size())
        return std::nullopt;
    const MapCluster &c = layout->clusters[*hoveredCluster];
    ChartTooltip tooltip;
    tooltip.palette = palette;
    // A lone point shows its own title and rows; a group lists its members, one row for each up to
    // the limit.
    if (c.members.size() == 1) {
        const MapPoint &p = plot->points[c.members.first()];
        tooltip.title = p.tooltipTitle;
        tooltip.rows = p.tooltipRows;
        tooltip.marker = TooltipMarker::none;
        return tooltip;
    }
    const int shown = layout->geometry.compact ? 4 : 8;
    // The title callback may be unset, and an empty std::function must not be called.
    tooltip.title = plot->groupTitle ? plot->groupTitle(int(c.members.size())) : QString();
    tooltip.marker = TooltipMarker::dot;
    for (int k = 0; k < c.members.size() && k < shown; ++k) {
        const MapPoint &p = plot->points[c.members[k]];
        TooltipRow row;
        row.markerColour = p.colour;
        row.valueColour = p.colour;
        row.name = p.tooltipTitle;
        row.value = p.summary;
        tooltip.rows.append(row);
    }
    // The remainder row comes on top of the limit: 11 members on a full-size map give eight rows
    // and then "+3".
    if (c.members.size() > shown) {
        TooltipRow more;
        more.markerColour = palette.colour(PaletteRole::muted);
        more.name = QStringLiteral("+") + QString::number(c.members.size() - shown);
        more.muted = true;
        tooltip.rows.append(more);
    }
    return tooltip;
}

// The label for a hovered bubble that has none yet. Standalone points and bubbles the layout has
// labelled get nothing here.
std::optional<MapLabel> KeywordMapPainter::hoverLabel() const
{
    if (!hoveredCluster || *hoveredCluster < 0 || *hoveredCluster >= layout->clusters.size())
        return std::nullopt;
    const int index = *hoveredCluster;
    const MapCluster &c = layout->clusters[index];
    const MapPoint &representative = plot->points[c.members.first()];
    if (representative.standalone)
        return std::nullopt;
    for (const MapLabel &label : layout->pointLabels)
        if (label.cluster == index)
            return std::nullopt;
    const MapGeometry &g = layout->geometry;
    // Far places are allowed for this one label, so it may come back with a leader.
    if (std::optional<MapLabel> placed =
            placeClusterLabel(g, plot->points, index, c, layout->occupied, layout->backdrop, true)) {
        placed->notMain = false;
        return placed;
    }
    // With no free place, the label goes right beside the bubble, whatever it covers there.
    MapLabel label;
    label.cluster = index;
    label.text = representative.label;
    // Counts the others, not the whole group: four members read as the first one's label and "+3".
    if (c.members.size() > 1)
        label.text += QStringLiteral(" +") + QString::number(c.members.size() - 1);
    if (c.members.size() == 1 && !g.compact)
        label.secondaryText = representative.shortLabel;
    // Measured with the weight, sizes and width limits that paintLabels draws with; changing them
    // in one place alone would misplace the text.
    const QSizeF size =
        measureMapLabel(label.text, 500, g.compact ? 11.5 : 12, label.secondaryText, g.compact ? 140.0 : 200.0);
    const double R = layout->drawRadius(plot->points, c);
    double left = c.centre.x() + R + 4;
    // Flips to the left where the right edge would be crossed: with the edge at 600, a centre at
    // 560, radius 8 and width 50, the label would end at 622 and starts at 498 instead.
    if (left + size.width() > g.plotRight())
        left = c.centre.x() - R - 4 - size.width();
    label.rect = QRectF(QPointF(left, c.centre.y() - size.height() / 2), size);
    return label;
}

void KeywordMapPainter::paint(QPainter &painter) const
{
    // Checked once here; the steps below use layout and plot without asking again.
    if (!layout || !plot || !layout->geometry.isPlotDrawable())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintZone(painter);
    paintGrid(painter);
    paintReferenceLines(painter);
    paintZeroStrip(painter);
    paintLinks(painter);
    paintTrails(painter);
    // Follows the layout's drawing order but leaves out the hovered bubble, which is painted after
    // the rest so that none covers it.
    for (int i = 0; i < layout->clusters.size(); ++i)
        if (!isHovered(i))
            paintBubble(painter, i);
    if (hoveredCluster && *hoveredCluster >= 0 && *hoveredCluster < layout->clusters.size()) {
        paintBubble(painter, *hoveredCluster);
        paintOwnReach(painter);
    }
    paintLabels(painter);
    if (const std::optional<ChartTooltip> box = tooltip()) {
        const MapCluster &c = layout->clusters[*hoveredCluster];
        // Half the width kept clear for the bubble: its radius, the distance of its rank ring, and
        // 2 more.
        const double d = c.radius + (layout->geometry.compact ? 2 : 3) + 2;
        paintChartTooltip(*box, painter, layout->geometry.size, c.centre.x() - d, c.centre.y(), c.centre.x() + d);
    }
    painter.restore();
}

// Tints the part of the plot above the volume bar: evenly up to the smallest reach, then fading
// towards the largest.
void KeywordMapPainter::paintZone(QPainter &painter) const
{
    const MapGeometry &g = layout->geometry;
    const double top = g.plotTop();
    const double bottom = g.yLinePixel(plot->volumeBar);
    const double a = g.xLinePixel(layout->reference.lo);
    const double b = g.xLinePixel(layout->reference.hi);
    const double z = g.compact ? 0.11 : 0.08;
    // Pixels grow downwards, so this leaves when the bar lies at or above the plot's top. Written
    // negated, it also leaves on a NaN.
    if (!(bottom > top))
        return;
    const QColor target = palette.colour(PaletteRole::target);
    painter.setPen(Qt::NoPen);
    if (a > g.plotLeft()) {
        const QRectF r(QPointF(g.plotLeft(), top), QPointF(a, bottom));
        // The corner shrinks with a narrow or low zone, so its arc never leaves the rectangle.
        const double radius = std::min({10.0, r.width(), r.height()});
        QPainterPath path;
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        // Rounds the top left corner alone; the right side stays straight because the fading part
        // joins it there.
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        painter.fillPath(path, atAlpha(target, z));
    }
    if (a < b && b > g.plotLeft()) {
        // When the smallest reach lies left of the plot, the fade begins at the plot's edge.
        const double left = std::max(a, g.plotLeft());
        QLinearGradient shade(QPointF(left, 0), QPointF(b, 0));
        shade.setColorAt(0, atAlpha(target, z));
        // Starts at the even part's alpha, so no seam shows between them, and ends at a fifth of
        // it: 0.08 falls to 0.016, compact 0.11 to 0.022.
        shade.setColorAt(1, atAlpha(target, 0.2 * z));
        painter.fillRect(QRectF(QPointF(left, top), QPointF(b, bottom)), shade);
    }
}

void KeywordMapPainter::paintGrid(QPainter &painter) const
{
    const MapGeometry &g = layout->geometry;
    const QColor muted = palette.colour(PaletteRole::muted);
    painter.setPen(QPen(palette.colour(PaletteRole::border), 1));
    painter.setBrush(Qt::NoBrush);
    const double strip = g.zeroStripHeight();
    const double W = g.size.width(), H = g.size.height();
    // The full size gets a line and a number at each tick; the compact one just the two axis
    // lines.
    if (!g.compact) {
        for (const double v : mapAxisTicks(g.xRange)) {
            const double x = g.xToPixel(v);
            painter.drawLine(QPointF(x, 10), QPointF(x, g.plotBottom()));
            const PlotLabel label = layoutPlotLabel(QString::number(std::lround(v)), muted, 10.5);
            label.paint(painter, QPointF(x - label.width() / 2, H - 34));
        }
        painter.setPen(QPen(palette.colour(PaletteRole::border), 1));
        for (const double v : mapAxisTicks(g.yRange)) {
            const double y = g.yToPixel(v);
            painter.drawLine(QPointF(44, y), QPointF(W - 12, y));
            // The strip of keywords without volume is labelled "0" just under the plot:
            // a bottom line at 0 keeps its line but not a second "0".
            if (g.hasZeroStrip && std::lround(v) == 0)
                continue;
            const PlotLabel label = layoutPlotLabel(QString::number(std::lround(v)), muted, 10.5);
            // Right-aligned to end at 38, short of the grid lines that start at 44.
            label.paint(painter, QPointF(38 - label.width(), y - label.height() / 2));
        }
    } else {
        painter.drawLine(QPointF(16, 6), QPointF(16, g.plotBottom()));
        painter.drawLine(QPointF(16, g.plotBottom()), QPointF(W - 6, g.plotBottom()));
    }

    const QColor secondary = palette.colour(PaletteRole::textSecondary);
    const double size = g.compact ? 9.5 : 11;
    const QString spaces(5, QLatin1Char(' '));
    const QString xText = g.compact ? plot->xAxisText + QStringLiteral(" →")
                                    : QStringLiteral("← ") + plot->xLeftHint + spaces + plot->xAxisText + spaces +
            plot->xRightHint + QStringLiteral(" →");
    const PlotLabel x = layoutPlotLabel(xText, secondary, size, 500);
    // Centred under the plot and moved down by the strip's height, so it clears the strip when
    // there is one.
    x.paint(painter,
            QPointF((g.plotLeft() + g.plotRight() - x.width()) / 2, g.plotBottom() + strip + (g.compact ? 2 : 20)));
    const PlotLabel y = layoutPlotLabel(plot->yAxisText + QStringLiteral(" →"), secondary, size, 500);
    painter.save();
    // The origin moves to the left edge at half the plot's height and turns a quarter
    // counterclockwise. Text then runs upwards, and half its width to the left centres it along
    // the axis.
    painter.translate(g.compact ? 0 : 2, (g.plotTop() + g.plotBottom()) / 2);
    painter.rotate(-90);
    y.paint(painter, QPointF(-y.width() / 2, 0));
    painter.restore();
}

// Dashed lines for the volume bar and the reaches. A value outside its axis range gets no line.
void KeywordMapPainter::paintReferenceLines(QPainter &painter) const
{
    const MapGeometry &g = layout->geometry;
    const QColor target = palette.colour(PaletteRole::target);
    if (g.yRange.contains(plot->volumeBar)) {
        const double y = g.yToPixel(plot->volumeBar);
        // Stops at the largest reach, where the tinted zone ends as well.
        dashedLine(painter, {g.plotLeft(), y}, {g.xLinePixel(layout->reference.hi), y}, QPen(atAlpha(target, 0.5), 1));
    }
    const auto reachLine = [&](double v, double alpha) {
        if (!g.xRange.contains(v))
            return;
        const double x = g.xToPixel(v);
        dashedLine(painter, {x, g.plotTop()}, {x, g.plotBottom()}, QPen(atAlpha(target, alpha), 1));
    };
    reachLine(layout->reference.lo, 0.5);
    // With both reaches equal, a second line on the first would only make it stronger.
    if (layout->reference.hi > layout->reference.lo)
        reachLine(layout->reference.hi, 0.28);
}

void KeywordMapPainter::paintZeroStrip(QPainter &painter) const
{
    const MapGeometry &g = layout->geometry;
    if (!g.hasZeroStrip)
        return;
    const double strip = g.zeroStripHeight();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.colour(PaletteRole::faintFill));
    // Drawn one unit short of the strip at top and bottom, so it does not touch the plot's bottom
    // line.
    painter.drawRoundedRect(
        QRectF(QPointF(g.plotLeft(), g.plotBottom() + 1), QPointF(g.plotRight(), g.plotBottom() + strip - 1)), 4, 4);
    if (!g.compact) {
        const PlotLabel zero = layoutPlotLabel(QStringLiteral("0"), palette.colour(PaletteRole::muted), 10.5);
        zero.paint(painter, QPointF(38 - zero.width(), g.zeroStripY() - zero.height() / 2));
    }
}

// Joins standalone bubbles to the bubbles holding points with the same link key. The first pass
// collects the centres by key, the second draws from the standalone ones.
void KeywordMapPainter::paintLinks(QPainter &painter) const
{
    const QList<MapPoint> &points = plot->points;
    QHash<QString, QList<QPointF>> linked;
    for (const MapCluster &c : layout->clusters)
        for (const int m : c.members)
            if (!points[m].standalone && !points[m].linkKey.isEmpty())
                linked[points[m].linkKey].append(c.centre);
    if (linked.isEmpty())
        return;
    painter.setPen(QPen(atAlpha(palette.colour(PaletteRole::muted), 0.6), 1));
    for (const MapCluster &c : layout->clusters) {
        // The representative alone decides whether a bubble counts as standalone here.
        const MapPoint &p = points[c.members.first()];
        if (!p.standalone || p.linkKey.isEmpty())
            continue;
        // A key nobody shares yields an empty list, so nothing is drawn for it.
        for (const QPointF &other : linked.value(p.linkKey))
            painter.drawLine(c.centre, other);
    }
}

void KeywordMapPainter::paintTrails(QPainter &painter) const
{
    for (const int point : trailedPoints()) {
        const QList<QPointF> corners = trailOf(point);
        if (corners.isEmpty())
            continue;
        const QColor colour = plot->points[point].colour;
        painter.setPen(QPen(atAlpha(colour, 0.45), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(corners.constData(), int(corners.size()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(atAlpha(colour, 0.6));
        // Leaves out the last corner, where the bubble itself sits: three readings make four
        // corners and three dots.
        for (int k = 0; k + 1 < corners.size(); ++k)
            painter.drawEllipse(corners[k], 2.5, 2.5);
    }
}

void KeywordMapPainter::paintBubble(QPainter &painter, int index) const
{
    const QList<MapPoint> &points = plot->points;
    const MapCluster &c = layout->clusters[index];
    // The first member gives the whole bubble its colour, its rank ring and its standalone look.
    const MapPoint &p = points[c.members.first()];
    const bool compact = layout->geometry.compact;
    const bool hovered = isHovered(index);
    const bool selected = std::any_of(c.members.begin(), c.members.end(), [&](int m) { return points[m].selected; });
    bool linked = false;
    // Tells whether this bubble shares the hovered one's link key. An empty key links nothing, or
    // all points without one would light up together.
    if (!hovered && hoveredCluster && *hoveredCluster >= 0 && *hoveredCluster < layout->clusters.size()) {
        const QString key = points[layout->clusters[*hoveredCluster].members.first()].linkKey;
        linked = !key.isEmpty() && std::any_of(c.members.begin(), c.members.end(), [&](int m) {
            return !points[m].standalone && points[m].linkKey == key;
        });
    }
    // Hovered, selected and linked bubbles are shown at full strength whatever their layer.
    const MapLayer strength = hovered || selected || linked ? MapLayer::main : c.layer;
    const double f = strengthOf(strength);
    double R = c.radius;
    // A tiny background bubble grows to at least 3.5 under the pointer.
    if (hovered && c.layer == MapLayer::backdrop)
        R = std::max(R, 3.5);
    const QPointF C = c.centre;

    painter.setPen(Qt::NoPen);
    if (hovered) {
        painter.setBrush(atAlpha(p.colour, 0.18));
        painter.drawEllipse(C, 2.2 * R, 2.2 * R);
    }
    // A rank weight that is not finite counts as none, and so gets no ring; 0.25 gives a quarter
    // ring of 90 degrees.
    const double rank = std::isfinite(p.rankWeight) ? std::clamp(p.rankWeight, 0.0, 1.0) : 0;
    // The ring's outline is kept per radius and sweep: a map has few distinct rings.
    const BubbleLook rankRing{0,
                              0,
                              0,
                              R + (compact ? 2 : 3),
                              rank > 0 ? rank * 360 : 0,
                              compact ? 1.1 : 1.5,
                              timesAlpha(atAlpha(palette.colour(PaletteRole::text), 0.85), f).rgba()};
    if (!p.standalone) {
        BubbleLook look = rankRing;
        look.radius = R;
        look.fill = timesAlpha(p.colour, f).rgba();
        // Zero is a fully transparent colour, which drawBubble reads as no outline.
        look.outline = strength == MapLayer::backdrop ? 0 : palette.colour(PaletteRole::surface).rgba();
        paintBubbleLook(painter, C, look);
    } else {
        // A standalone point is a hollow circle in its full colour, drawn directly, not from an
        // image; only its rank ring fades with the layer.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(p.colour, 1.5));
        painter.drawEllipse(C, R, R);
        if (rank > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(rankRing.ringColour));
            painter.drawPath(ringOutline(rankRing.ringRadius, rankRing.ringSweep, rankRing.ringWidth).translated(C));
        }
    }
    // The count needs room inside the bubble. It goes by the bubble's own layer, so a background
    // group shows none even while hovered.
    if (c.members.size() >= 2 && R >= 5.5 && c.layer != MapLayer::backdrop) {
        const PlotLabel count =
            layoutPlotLabel(QString::number(c.members.size()), palette.colour(PaletteRole::surface), 9, 600);
        count.paint(painter, C - QPointF(count.width() / 2, count.height() / 2));
    }
    if (selected || linked) {
        // Clears the rank ring: at full size that one ends at R + 3.75, and a selection ring at R
        // + 6 with a pen of 2 begins at R + 5.
        const double ring = rank > 0 ? R + (compact ? 5 : 6) : R + 3;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(selected ? QPen(atAlpha(palette.colour(PaletteRole::text), 0.9), 2)
                                : QPen(atAlpha(palette.colour(PaletteRole::text), 0.5), 1.2));
        painter.drawEllipse(C, ring, ring);
    }
}

// Marks the hovered representative's own reach with a line from the plot's top to the volume bar.
// It reads the hovered index unchecked, so paint calls it only after testing that.
void KeywordMapPainter::paintOwnReach(QPainter &painter) const
{
    const MapGeometry &g = layout->geometry;
    const MapPoint &p = plot->points[layout->clusters[*hoveredCluster].members.first()];
    // When all reaches are equal, the reference line already tells it. The remaining tests drop a
    // reach that is absent, not finite, without text or off the axis, and a bar that leaves no
    // height for the line.
    if (!(layout->reference.hi > layout->reference.lo) || !p.ownReach || !std::isfinite(*p.ownReach) ||
        p.ownReachText.isEmpty() || !g.xRange.contains(*p.ownReach) || !(g.yLinePixel(plot->volumeBar) > g.plotTop()))
        return;
    const double x = g.xToPixel(*p.ownReach);
    const QColor text = palette.colour(PaletteRole::text);
    dashedLine(painter, {x, g.plotTop()}, {x, g.yLinePixel(plot->volumeBar)}, QPen(atAlpha(text, 0.7), 1));
    const double size = g.compact ? 10.5 : 11;
    const double width = measureMapLabel(p.ownReachText, 600, size).width();
    double left = x - 6 - width;
    // The text stands left of the line unless it would come within 4 of the plot's edge, and then
    // goes to the right.
    if (left < g.plotLeft() + 4)
        left = x + 6;
    paintMapLabel(painter, {left, g.plotTop() + (g.compact ? 16 : 24)}, p.ownReachText, text, size, 600, QString(),
                  std::nullopt, palette);
}

void KeywordMapPainter::paintLabels(QPainter &painter) const
{
    const MapGeometry &g = layout->geometry;
    const QColor target = palette.colour(PaletteRole::target);
    const double referenceSize = g.compact ? 10.5 : 11;
    if (layout->zoneLabel)
        paintMapLabel(painter, layout->zoneLabel->rect.topLeft(), layout->zoneLabel->text, target, 12.5, 600, QString(),
                      std::nullopt, palette);
    if (layout->volumeBarLabel)
        paintMapLabel(painter, layout->volumeBarLabel->rect.topLeft(), layout->volumeBarLabel->text, target,
                      referenceSize, 500, QString(), std::nullopt, palette);
    if (layout->reachLabel)
        paintMapLabel(painter, layout->reachLabel->rect.topLeft(), layout->reachLabel->text,
                      palette.colour(PaletteRole::textSecondary), referenceSize, 500, QString(), std::nullopt, palette);

    // A copy, as the hover label joins the list for this paint alone and the layout stays as it
    // is.
    QList<MapLabel> labels = layout->pointLabels;
    if (const std::optional<MapLabel> extra = hoverLabel())
        labels.append(*extra);
    const QColor muted = palette.colour(PaletteRole::muted);
    for (const MapLabel &label : labels) {
        const MapCluster &c = layout->clusters[label.cluster];
        if (label.leaderAnchor) {
            const QPointF towards = *label.leaderAnchor - c.centre;
            const double length = std::hypot(towards.x(), towards.y());
            // Guards the division below when the anchor lies on the bubble's centre.
            if (length > 0) {
                painter.setPen(QPen(muted, 1));
                // Starts 2 outside the bubble's edge: with radius 6 and an anchor 20 to the right,
                // the line runs from 8 to 20.
                painter.drawLine(c.centre + towards * ((c.radius + 2) / length), *label.leaderAnchor);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(muted);
            painter.drawEllipse(*label.leaderAnchor, 1.5, 1.5);
        }
        // A label off the main layer is written in the secondary colour until its bubble is
        // hovered.
        const bool strong = !label.notMain || isHovered(label.cluster);
        paintMapLabel(painter, label.rect.topLeft(), label.text,
                      palette.colour(strong ? PaletteRole::text : PaletteRole::textSecondary), g.compact ? 11.5 : 12,
                      500, label.secondaryText, g.compact ? 140.0 : 200.0, palette);
    }
}

} // namespace quorvel
