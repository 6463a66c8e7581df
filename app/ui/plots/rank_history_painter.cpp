/*
 * Draws the rank lines of several series over a grid, with a guide line and tooltip for the day
 * under the pointer. The hovered day is derived from the pointer on each paint rather than stored,
 * and is then shared by the guide, the enlarged dots and the tooltip. Layers are painted back to
 * front, with the highlighted series last among the lines. The geometry supplies the positions, so
 * lines, grid and labels stay aligned.
 */
#include "app/ui/plots/rank_history_painter.h"

#include "app/ui/plots/plot_label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

// Sorts a reading without a rank after the ranks below this number.
constexpr int unrankedSortKey = 1048576;

// Replaces the alpha outright, whereas timesAlpha scales the alpha the colour already has.
QColor atAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor timesAlpha(QColor colour, double factor)
{
    colour.setAlphaF(float(colour.alphaF() * factor));
    return colour;
}

// Takes the right edge and the vertical centre, so labels of different widths line up beside their
// grid lines.
void paintAxisLabel(QPainter &painter, const QString &text, const QColor &colour, double rightX, double centreY)
{
    const PlotLabel label = layoutPlotLabel(text, colour);
    label.paint(painter, QPointF(rightX - label.width(), centreY - label.height() / 2));
}

} // namespace

QStringList rankAxisLines(const QString &text, double room)
{
    if (layoutPlotLabel(text, Qt::black).width() <= room)
        return {text};
    // Two lines, broken at the space that leaves the wider line narrowest.
    QStringList best{text};
    double bestWidth = layoutPlotLabel(text, Qt::black).width();
    // Tries each space in turn: "not in top" is measured as "not" over "in top" and as "not in"
    // over "top". The search ends when no space is left. Text without a space stays on one line,
    // even if it is wider than the room.
    for (qsizetype at = text.indexOf(QLatin1Char(' ')); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at + 1).trimmed();
        const double widest =
            std::max(layoutPlotLabel(first, Qt::black).width(), layoutPlotLabel(second, Qt::black).width());
        // Strictly narrower, so on a tie the earlier break stays, and a split that gains nothing
        // is not used.
        if (widest < bestWidth) {
            best = {first, second};
            bestWidth = widest;
        }
    }
    return best;
}

std::optional<int> RankHistoryPainter::hoveredDay() const
{
    if (!pointer)
        return std::nullopt;
    // Only x matters, so the day counts as hovered at any height of the pointer.
    return geometry.dayAt(pointer->x());
}

QList<int> RankHistoryPainter::drawingOrder() const
{
    QList<int> order;
    // An index outside the series is ignored here, so it is never appended. With 4 series and
    // highlight 1 the order is 0, 2, 3, 1, which puts the highlighted line on top.
    const bool highlightExists = highlightedSeries && *highlightedSeries >= 0 && *highlightedSeries < series.size();
    for (int i = 0; i < series.size(); ++i)
        if (!highlightExists || i != *highlightedSeries)
            order.append(i);
    if (highlightExists)
        order.append(*highlightedSeries);
    return order;
}

std::optional<ChartTooltip> RankHistoryPainter::tooltipFor(int day) const
{
    QList<int> shown;
    for (int i = 0; i < series.size(); ++i)
        if (series[i].hasReading(day))
            shown.append(i);
    // A day on which no series has a reading gets no box, though its guide line is still drawn.
    if (shown.isEmpty())
        return std::nullopt;
    const auto sortKey = [&](int i) { return series[i].rankOn(day).value_or(unrankedSortKey); };
    // Best rank first: ranks 12, none and 3 are listed as 3, 12, none. The stable sort keeps
    // series with equal ranks in their original order.
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return sortKey(a) < sortKey(b); });

    ChartTooltip tooltip;
    tooltip.title = day < dayTitles.size() ? dayTitles[day] : QString();
    tooltip.marker = TooltipMarker::dot;
    tooltip.palette = palette;
    for (const int i : shown) {
        const std::optional<int> rank = series[i].rankOn(day);
        TooltipRow row;
        row.markerColour = series[i].colour;
        row.name = series[i].label;
        row.value = rank ? QStringLiteral("#%1").arg(*rank) : unrankedText;
        tooltip.rows.append(row);
    }
    return tooltip;
}

void RankHistoryPainter::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintGrid(painter);
    paintDayLabels(painter);

    const std::optional<int> hovered = hoveredDay();
    // Drawn before the series so that lines and dots cover the guide.
    if (hovered) {
        const double x = geometry.dayX(*hovered);
        painter.setPen(QPen(atAlpha(palette.colour(PaletteRole::muted), 0.6), 1));
        painter.drawLine(QPointF(x, 10), QPointF(x, geometry.size().height() - 25));
    }

    for (const int index : drawingOrder())
        paintSeries(painter, index, hovered);

    if (hovered)
        if (const std::optional<ChartTooltip> tooltip = tooltipFor(*hovered)) {
            const double x = geometry.dayX(*hovered);
            // hovered is only set when there is a pointer, so it can be dereferenced here. Left
            // and right anchor are the same x, as the box belongs to a line and not to a bar.
            paintChartTooltip(*tooltip, painter, geometry.size(), x, pointer->y(), x);
        }
    painter.restore();
}

void RankHistoryPainter::paintGrid(QPainter &painter) const
{
    const QColor border = palette.colour(PaletteRole::border);
    const QColor muted = palette.colour(PaletteRole::muted);
    const double right = geometry.size().width() - 14;
    for (const int rank : geometry.gridRanks()) {
        const double y = geometry.rankY(rank);
        painter.setPen(QPen(border, 1));
        painter.drawLine(QPointF(40, y), QPointF(right, y));
        // Labels end at 32 and grid lines start at 40, which leaves 8 pixels between them.
        paintAxisLabel(painter, QStringLiteral("#%1").arg(rank), muted, 32, y);
    }
    const double laneY = geometry.unrankedY();
    // A long word for "out" takes two lines rather than running off the left edge.
    const QStringList lines = rankAxisLines(unrankedText, 32);
    const double lineHeight = layoutPlotLabel(unrankedText, muted).height();
    // Centres the block of lines on the lane: one line has offset 0, two lines sit half a line
    // height above and below.
    for (int i = 0; i < lines.size(); ++i)
        paintAxisLabel(painter, lines[i], muted, 32, laneY + (i - (lines.size() - 1) / 2.0) * lineHeight);
    // Half the border's alpha sets the lane apart from the lines of real ranks.
    painter.setPen(QPen(timesAlpha(border, 0.5), 1));
    painter.drawLine(QPointF(40, laneY), QPointF(right, laneY));
}

void RankHistoryPainter::paintDayLabels(QPainter &painter) const
{
    const QColor muted = palette.colour(PaletteRole::muted);
    const double top = geometry.size().height() - 16;
    for (const int day : geometry.labelledDays()) {
        // The day count of the geometry and the label list are separate inputs, so a day without a
        // label is skipped.
        if (day >= dayLabels.size())
            continue;
        const PlotLabel label = layoutPlotLabel(dayLabels[day], muted);
        label.paint(painter, QPointF(geometry.dayX(day) - label.width() / 2, top));
    }
}

void RankHistoryPainter::paintSeries(QPainter &painter, int index, std::optional<int> hovered) const
{
    const RankHistorySeries &line = series[index];
    const bool isHighlighted = highlightedSeries == index;
    // While a highlight is set, the other series fade to alpha 0.2, whatever alpha their own
    // colour has.
    const QColor colour = highlightedSeries && !isHighlighted ? atAlpha(line.colour, 0.2) : line.colour;
    const double dotRadius = isHighlighted ? 3 : 2.5;

    QPen pen(colour, isHighlighted ? 3 : 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);

    // Lines first, then the dots over them; a day without a reading breaks the line.
    const int days = int(std::min(dayLabels.size(), line.present.size()));
    QPainterPath path;
    QList<std::pair<QPointF, double>> dots;
    // Starts as true so the first reading opens the path with moveTo. Readings on days 0, 1 and 3
    // give a line from 0 to 1 and a lone dot on 3. A reading without a rank is no gap: the line
    // runs down to the unranked lane.
    bool previousWasGap = true;
    for (int day = 0; day < days; ++day) {
        if (!line.hasReading(day)) {
            previousWasGap = true;
            continue;
        }
        const QPointF point(geometry.dayX(day), geometry.readingY(line.rankOn(day)));
        if (previousWasGap)
            path.moveTo(point);
        else
            path.lineTo(point);
        previousWasGap = false;
        // The hovered day's dot grows to radius 4 in each series that has a reading there.
        dots.append({point, hovered == day ? 4.0 : dotRadius});
    }
    painter.setPen(pen);
    // drawPath also fills with the current brush, so it is cleared to keep the area under the line
    // empty. The pen is then cleared in turn, so the dots get no outline that would enlarge them.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const auto &[centre, radius] : dots)
        painter.drawEllipse(centre, radius, radius);
}

} // namespace quorvel
