/*
 * Keeps two pieces of state, the inputs and the hovered day, and works out scale, label width and
 * geometry afresh whenever they are asked for, so none of them can go stale. A pointer x becomes a
 * day index through the geometry, and a painter is filled with the inputs and that index for each
 * paint. State changes go through setInputs and setHovered, which ask for the repaint.
 */
#include "app/ui/plots/line_chart.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/plot_label.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

std::function<QString(double)> formatterOf(const LineChartInputs &inputs)
{
    if (inputs.formatValue)
        return inputs.formatValue;
    return [](double value) { return QString::number(value); };
}

} // namespace

LineChart::LineChart(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LineChart::setInputs(LineChartInputs inputs)
{
    m_inputs = std::move(inputs);
    if (m_hovered && *m_hovered >= m_inputs.values.size())
        m_hovered.reset();
    // A height that is not finite becomes 0, since the cast to int below needs a bounded number;
    // 120.4 is rounded up to 121.
    const double height = std::isfinite(m_inputs.height) ? std::clamp(m_inputs.height, 0.0, 10000.0) : 0.0;
    setFixedHeight(int(std::ceil(height)));
    updateGeometry();
    update();
}

ValueScale LineChart::scale() const
{
    return ValueScale::of(m_inputs.values, m_inputs.inverted);
}

double LineChart::labelWidth() const
{
    double widest = -1;
    // Size 10 and weight 400 must match those in LineChartPainter::paintAxes, or the labels
    // outgrow their column. A widest label of 20 gives 28.
    for (const QString &text : scale().scaleEndLabels(formatterOf(m_inputs)))
        widest = std::max(widest, layoutPlotLabel(text, QColor(0, 0, 0), 10, 400).width());
    return widest < 0 ? 0 : widest + 8;
}

LineChartGeometry LineChart::geometry() const
{
    return LineChartGeometry{QSizeF(size()), int(m_inputs.values.size()), labelWidth(),
                             m_inputs.pointLabels.has_value()};
}

LineChartPainter LineChart::painterFor(const Palette &palette) const
{
    return LineChartPainter{geometry(),
                            scale(),
                            m_inputs.values,
                            m_inputs.colour,
                            formatterOf(m_inputs),
                            m_inputs.dayTitles,
                            m_inputs.pointLabels,
                            m_inputs.seriesName,
                            m_inputs.missingText,
                            m_hovered,
                            palette};
}

QSize LineChart::sizeHint() const
{
    return {300, height()};
}

void LineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painterFor(paletteOf(this)).paint(painter);
}

void LineChart::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(geometry().pointAt(event->position().x()));
}

void LineChart::leaveEvent(QEvent *)
{
    setHovered(std::nullopt);
}

void LineChart::setHovered(std::optional<int> index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

} // namespace quorvel
