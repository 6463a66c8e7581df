#pragma once
// A rounded bar of shares: one segment of its colour per weight above 0, in order, the
// segments sharing the width by their weights with a thin gap between them; one piece of
// the selected fill when no weight is above 0.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace quorvel {

class ShareBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double segmentGap = 2;
    static constexpr int barHeight = 6;

    struct Segment
    {
        qsizetype index = -1; // of the weight; -1 for the empty bar
        QRectF rect;
        QColor colour;
    };

    // Weights past the end of the colours are left out.
    ShareBar(QList<double> weights, QList<QColor> colours, QWidget *parent = nullptr);

    // The segments drawn in a bar of the width and the bar's height.
    QList<Segment> segments(double width) const;
    QSize sizeHint() const override { return QSize(120, barHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_weights;
    QList<QColor> m_colours;
};

} // namespace quorvel
