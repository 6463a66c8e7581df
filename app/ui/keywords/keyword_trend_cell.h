#pragma once
// The trend of a keyword line: the app's places over the table's trend days as a small
// line, a missing day a gap. A press opens the keyword's chart.
#include "app/ui/plots/sparkline_painter.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class KeywordTrendCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lineWidth = 64;
    static constexpr int lineHeight = 22;

    KeywordTrendCell(SeriesValues values, std::function<void()> open, QWidget *parent = nullptr);

    const SeriesValues &values() const { return m_values; }
    void setValues(SeriesValues values, std::function<void()> open);
    // Secondary text while fewer than two places are known or the first equals the last;
    // else the high-score colour for a climb (a smaller place), the low-score one for a fall.
    QColor colour() const;
    QSize sizeHint() const override { return QSize(lineWidth + 6, lineHeight + 8); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SeriesValues m_values;
    std::function<void()> m_open;
};

} // namespace quorvel
