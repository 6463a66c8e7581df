#pragma once

// The chip of one chart series: a dot in the series colour and its name in a 24 high pill,
// filled when selected, with a close mark and the click cursor when it has a tap action.
// It tells its hover callback true on enter and false on leave.

#include "app/ui/core/animation.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class HoverHint;

struct LegendSeries
{
    QString name;
    QRgb colour = 0;
};

class SeriesLegendChip : public QWidget
{
    Q_OBJECT

public:
    SeriesLegendChip(LegendSeries series, bool selected, QString detail = QString(),
                     std::function<void()> tapAction = {}, std::function<void(bool)> hoverCallback = {},
                     QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    HoverHint *hint() const { return m_hint; }
    // The name as shown: one line, at most 130 wide, cut with "…".
    QString shownName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRgb fillFor(bool selected) const;

    LegendSeries m_series;
    bool m_selected;
    std::function<void()> m_tap;
    std::function<void(bool)> m_hover;
    AnimatedColour m_fill;
    HoverHint *m_hint;
};

} // namespace quorvel
