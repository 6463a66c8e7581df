#pragma once

// The day-by-day rank bands of an app: takes the width it is given at a height of 184,
// derives the totals, the axis and the gutter of its labels from the counts, and marks
// the day under the pointer, repainting only when that day changes.

#include "app/ui/plots/rank_band_bars_painter.h"

#include <QWidget>

#include <functional>

namespace quorvel {

struct RankBandBarsInputs
{
    QList<RankBandColumn> columns;
    QList<QColor> bandColours;
    QStringList bandLabels;
    QStringList dayLabels;
    QStringList dayTitles;
    // Called with the day of a tapped bar.
    std::function<void(int)> onDayTap;
};

class RankBandBars : public QWidget
{
    Q_OBJECT

public:
    explicit RankBandBars(QWidget *parent = nullptr);

    const RankBandBarsInputs &inputs() const { return m_inputs; }
    void setInputs(RankBandBarsInputs inputs);

    std::optional<QPointF> pointer() const { return m_pointer; }
    std::optional<int> hoveredColumn() const;
    // The width of the axis top as a plot label.
    double labelGutter() const;
    RankBandBarsGeometry geometry() const;
    RankBandBarsPainter painterFor(const Palette &palette) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void movePointer(std::optional<QPointF> position);

    RankBandBarsInputs m_inputs;
    QList<int> m_totals;
    RankBandAxis m_axis;
    double m_labelGutter = 0;
    std::optional<QPointF> m_pointer;
};

// The day of the month of a year-month-day key ("2026-03-07" gives "7"), or the empty
// text when its day digits are not a number.
QString rankBandDayLabel(const QString &dayKey);

} // namespace quorvel
