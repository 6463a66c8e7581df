#pragma once

// A volume or difficulty score: its glyph, a gap of 5, then the number in tabular figures.
// No score shows "–" in the muted colour over an empty glyph; a range shows both ends
// joined by "–", a size and a half smaller, with the glyph at their middle.

#include "app/ui/plots/score_painters.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class ScoreGauge : public QWidget
{
    Q_OBJECT

public:
    ScoreGauge(QvMetricKind kind, std::optional<double> score, std::optional<double> upper, QRgb colour,
               double fontSize = 13, QWidget *parent = nullptr);

    // Shows another score, as a rebound line does.
    void setScore(std::optional<double> score, std::optional<double> upper, QRgb colour);
    QString text() const;
    // The filled fraction of the glyph, 0…1.
    double fraction() const;
    double textSize() const;
    // The glyph as it is painted, in a square of side 1 + font size.
    ScoreGlyphPainter glyph() const;
    QRectF glyphRect() const;
    // Draws the gauge at the painter's origin, at the widget's size: a table of many
    // gauges draws them all through one widget.
    void paint(QPainter &painter) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool hasScore() const;
    bool isRange() const;

    QvMetricKind m_kind;
    std::optional<double> m_score;
    std::optional<double> m_upper;
    QRgb m_colour;
    double m_fontSize;
};

} // namespace quorvel
