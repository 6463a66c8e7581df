#include "app/ui/listing/text_in_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr QChar ellipsis(0x2026);

// The text up to the bound, never splitting a character written as a surrogate pair.
QString prefixOf(const QString &text, qsizetype bound)
{
    if (bound >= text.size())
        return text;
    if (bound > 0 && text.at(bound - 1).isHighSurrogate())
        --bound;
    return text.left(bound);
}

} // namespace

TextInLines textInLines(const QString &text, const QFont &font, int width, int lines)
{
    width = std::max(width, 1);
    lines = std::max(lines, 1);
    const QFontMetricsF metrics(font);
    // A pixel to spare: the label given these lines wraps none of them again.
    const qreal lineWidth = std::max(1, width - 1);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Shaping is the dear part (a colour emoji is decoded each time): first as much as the
    // lines hold at the font's average width, twice as much while that falls short.
    qsizetype bound = qsizetype(lines) * (qsizetype(lineWidth / std::max<qreal>(metrics.averageCharWidth(), 1)) + 2);
    QString part;
    QList<std::pair<int, int>> spans; // start, length in the part
    QList<qreal> heights;
    for (;;) {
        part = prefixOf(text, bound);
        // A line break of the text starts a line, as in a label.
        QString laid = part;
        laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(laid, font);
        layout.setTextOption(option);
        spans.clear();
        heights.clear();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            spans.append({line.textStart(), line.textLength()});
            heights.append(line.height());
            if (spans.size() > lines)
                break;
        }
        layout.endLayout();
        if (spans.size() > lines || part.size() == text.size())
            break;
        bound *= 2;
    }
    const int kept = std::min(lines, int(spans.size()));
    qreal height = 0;
    for (int i = 0; i < kept; ++i)
        height += heights[i];
    if (part.size() == text.size() && spans.size() <= lines)
        return {text, false, int(std::ceil(height))};

    QStringList shown;
    for (int i = 0; i < kept - 1; ++i) {
        QString line = part.mid(spans[i].first, spans[i].second);
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        shown.append(line);
    }
    // The last line takes what is left of its paragraph, with the ellipsis.
    const int lastStart = kept > 0 ? spans[kept - 1].first : 0;
    const int lastEnd = spans.size() > kept ? spans[kept].first : int(part.size());
    QString last = part.mid(lastStart, lastEnd - lastStart);
    if (const qsizetype lineBreak = last.indexOf(QLatin1Char('\n')); lineBreak >= 0)
        last.truncate(lineBreak);
    const qreal room = lineWidth - metrics.horizontalAdvance(ellipsis);
    QString elided = metrics.elidedText(last, Qt::ElideRight, std::max<qreal>(room, 1));
    if (!elided.endsWith(ellipsis))
        elided += ellipsis;
    shown.append(elided);
    return {shown.join(QLatin1Char('\n')), true, int(std::ceil(height))};
}

} // namespace quorvel
