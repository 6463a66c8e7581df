#pragma once

// Small placeholders and marks: the sparkline box, tag badges, and the grey bars shown
// while a table loads.

#include "app/ui/plots/sparkline_painter.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class SparklineBox : public QWidget
{
    Q_OBJECT

public:
    SparklineBox(SeriesValues values, QRgb colour, QSize size, QWidget *parent = nullptr);
    const SparklinePainter &painter() const { return m_painter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SparklinePainter m_painter;
};

// A 20 high badge: the text in 11 weight 600 on the colour at 14 %.
class TagBadge : public QWidget
{
    Q_OBJECT

public:
    explicit TagBadge(const QString &text, std::optional<QRgb> colour = std::nullopt, QWidget *parent = nullptr);
    void setLook(const QString &text, std::optional<QRgb> colour);
    QColor colour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<QRgb> m_colour;
};

class SkeletonBar : public QWidget
{
    Q_OBJECT

public:
    SkeletonBar(int width, int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The placeholder of a loading table: a header with two bars, a divider, and rows of bars.
class TableSkeleton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 44;
    static constexpr int rowHeight = 42;

    explicit TableSkeleton(QWidget *parent = nullptr);
    // Rows for an available height: 10 when unbounded, else as many as fit, 1 to 60.
    static int rowCount(std::optional<int> availableHeight);
    // The start bar's width of a row.
    static int startBarWidth(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
