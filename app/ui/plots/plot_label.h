#pragma once

// The one-line labels every plot uses for numbers, axis texts and point names: Montserrat
// with tabular figures, 10 pixels at weight 500 unless asked otherwise, cut with "…" at
// a maximum width. Line breaks in the text become spaces, so a label stays on one line.

#include "app/ui/core/app_fonts.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace quorvel {

class PlotLabel
{
public:
    struct Run
    {
        QString text;
        QColor colour;
        int weight = 500;
    };

    PlotLabel(QList<Run> runs, double fontSize, std::optional<double> maxWidth, std::optional<QColor> halo);

    // The text as laid out, ellipsis included.
    QString text() const;
    QSizeF size() const { return m_size; }
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    void paint(QPainter &painter, const QPointF &topLeft) const;

private:
    QList<Run> m_runs; // after cutting to the maximum width
    double m_fontSize;
    std::optional<QColor> m_halo;
    QSizeF m_size;
};

PlotLabel layoutPlotLabel(const QString &text, const QColor &colour, double fontSize = 10, int weight = 500,
                          std::optional<double> maxWidth = std::nullopt);

// The keyword map's label: the text, then two spaces and the secondary text at weight 500;
// with a halo colour the glyphs are stroked 3.5 wide instead of filled.
PlotLabel layoutMapLabel(const QString &text, const QColor &colour, const QString &secondaryText, int weight,
                         std::optional<double> maxWidth, double fontSize, std::optional<QColor> halo = std::nullopt,
                         std::optional<QColor> secondaryColour = std::nullopt);

// The size of a map label, from a process-wide cache that is emptied when it holds more
// than 4000 entries.
QSizeF measureMapLabel(const QString &text, int weight, double fontSize, const QString &secondaryText = QString(),
                       std::optional<double> maxWidth = std::nullopt);
int mapLabelCacheSize();

// The height of every one-line label at a font size, whatever its text: the height a
// measured map label has, known without laying the text out.
double plotLabelHeight(double fontSize);

} // namespace quorvel
