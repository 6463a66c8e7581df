/*
 * Lays text out as runs on one line: the constructor replaces line breaks, cuts to the maximum
 * width and stores the resulting size, and paint then walks the same runs with the same fonts and
 * advances, so the drawn text matches the measured one. The two layout functions only build runs
 * for that constructor. Measuring a map label goes through the same layout and keeps just the size
 * in a cache shared by the whole process.
 */
#include "app/ui/plots/plot_label.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

const QString ellipsis = QStringLiteral("…");

QString oneLine(QString text)
{
    // The pair is replaced first; character by character it would become two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

double runsWidth(const QList<PlotLabel::Run> &runs, double fontSize)
{
    double width = 0;
    for (const PlotLabel::Run &run : runs)
        width += LogicalFont(fontSize, run.weight, tabularFontFamily).horizontalAdvance(run.text);
    return width;
}

// Cuts the runs from the end until they and an ellipsis fit.
QList<PlotLabel::Run> cutToWidth(QList<PlotLabel::Run> runs, double fontSize, double maxWidth)
{
    if (runsWidth(runs, fontSize) <= maxWidth)
        return runs;
    // Each pass drops one character and measures again with the ellipsis added: "abcd" is tried as
    // "abc…", then "ab…". The ellipsis takes the colour and weight of the run it ends up in, and a
    // run already emptied is removed so that cutting goes on in the one before it.
    while (!runs.isEmpty()) {
        PlotLabel::Run &last = runs.last();
        if (last.text.isEmpty()) {
            runs.removeLast();
            continue;
        }
        last.text.chop(1);
        QList<PlotLabel::Run> tried = runs;
        tried.last().text += ellipsis;
        if (runsWidth(tried, fontSize) <= maxWidth)
            return tried;
    }
    // Not even the ellipsis fits: it is shown anyway, cut by the caller's clip.
    return {PlotLabel::Run{ellipsis, QColor(), 500}};
}

} // namespace

PlotLabel::PlotLabel(QList<Run> runs, double fontSize, std::optional<double> maxWidth, std::optional<QColor> halo)
    : m_fontSize(fontSize)
    , m_halo(halo)
{
    for (Run &run : runs)
        run.text = oneLine(run.text);
    if (maxWidth) {
        const QColor first = runs.isEmpty() ? QColor() : runs.first().colour;
        m_runs = cutToWidth(runs, fontSize, std::max(0.0, *maxWidth));
        // The lone ellipsis from cutToWidth comes without a colour, so it takes that of the first
        // run.
        if (m_runs.size() == 1 && !m_runs.first().colour.isValid())
            m_runs.first().colour = first;
    } else {
        m_runs = runs;
    }
    m_size = QSizeF(runsWidth(m_runs, fontSize), plotLabelHeight(fontSize));
}

QString PlotLabel::text() const
{
    QString all;
    for (const Run &run : m_runs)
        all += run.text;
    return all;
}

void PlotLabel::paint(QPainter &painter, const QPointF &topLeft) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    double x = topLeft.x();
    for (const Run &run : m_runs) {
        const LogicalFont font(m_fontSize, run.weight, tabularFontFamily);
        // Callers give the top left corner, while text is drawn from its baseline, one ascent
        // lower.
        const QPointF baseline(x, topLeft.y() + font.ascent());
        if (m_halo) {
            QPainterPath glyphs;
            glyphs.addText(QPointF(0, 0), font.font(), run.text);
            QTransform place;
            place.translate(baseline.x(), baseline.y());
            // The path is scaled first and moved second, as QTransform applies the latest
            // operation first. Mapping the path before stroking leaves the pen at 3.5 instead of
            // scaling it too.
            place.scale(font.scale(), font.scale());
            QPen pen(*m_halo, 3.5);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(place.map(glyphs), pen);
        } else {
            painter.setPen(run.colour);
            font.drawText(painter, baseline, run.text);
        }
        // The same advance as in runsWidth, so the runs end at the stored width.
        x += font.horizontalAdvance(run.text);
    }
    painter.restore();
}

PlotLabel layoutPlotLabel(const QString &text, const QColor &colour, double fontSize, int weight,
                          std::optional<double> maxWidth)
{
    return PlotLabel({{text, colour, weight}}, fontSize, maxWidth, std::nullopt);
}

PlotLabel layoutMapLabel(const QString &text, const QColor &colour, const QString &secondaryText, int weight,
                         std::optional<double> maxWidth, double fontSize, std::optional<QColor> halo,
                         std::optional<QColor> secondaryColour)
{
    QList<PlotLabel::Run> runs{{text, colour, weight}};
    // The two spaces belong to the secondary run; without secondary text they would only widen the
    // label.
    if (!secondaryText.isEmpty())
        runs.append({QStringLiteral("  ") + secondaryText, secondaryColour.value_or(colour), 500});
    return PlotLabel(runs, fontSize, maxWidth, halo);
}

namespace {
// Holds what can change a label's size. Colours and halo are left out, because the halo does not
// enter the stored size.
struct MapLabelKey
{
    QString text;
    QString secondary;
    double fontSize;
    int weight;
    double maxWidth;
    bool operator==(const MapLabelKey &other) const = default;
};

size_t qHash(const MapLabelKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.secondary, key.fontSize, key.weight, key.maxWidth);
}

QHash<MapLabelKey, QSizeF> &mapLabelCache()
{
    static QHash<MapLabelKey, QSizeF> cache;
    return cache;
}
} // namespace

QSizeF measureMapLabel(const QString &text, int weight, double fontSize, const QString &secondaryText,
                       std::optional<double> maxWidth)
{
    // The cache has no lock, so measuring must stay on one thread.
    QHash<MapLabelKey, QSizeF> &cache = mapLabelCache();
    // Tested before the insertion, so the cache can reach 4001 entries; the next call, even for a
    // known label, empties it and measures again.
    if (cache.size() > 4000)
        cache.clear();
    // No limit is kept as -1: no real limit is negative.
    const MapLabelKey key{text, secondaryText, fontSize, weight, maxWidth.value_or(-1)};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QSizeF size =
        layoutMapLabel(text, QColor(0, 0, 0), secondaryText, weight, maxWidth, fontSize, std::nullopt).size();
    cache.insert(key, size);
    return size;
}

double plotLabelHeight(double fontSize)
{
    // Weight 500 is used whatever the runs weigh, so every label of one font size has the same
    // height.
    return LogicalFont(fontSize, 500, tabularFontFamily).height();
}

int mapLabelCacheSize()
{
    return int(mapLabelCache().size());
}

} // namespace quorvel
