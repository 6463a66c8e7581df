#include "app/ui/listing/text_in_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr QChar ellipsis(0x2026);
// No glyph that takes room is narrower than this: the lines hold at most width / this
// characters each.
constexpr int narrowestGlyph = 2;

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
    const qsizetype bound = qsizetype(lines) * (width / narrowestGlyph + 2) + lines;
    const QString part = prefixOf(text, bound);
    const bool partial = part.size() < text.size();
    // A line break of the text starts a line, as in a label.
    QString laid = part;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // A pixel to spare: the label given these lines wraps none of them again.
    const qreal lineWidth = std::max(1, width - 1);
    QList<std::pair<int, int>> spans; // start, length in the text
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        spans.append({line.textStart(), line.textLength()});
        if (spans.size() > lines)
            break;
    }
    layout.endLayout();
    if (!partial && spans.size() <= lines)
        return {text, false};

    const int kept = std::min(lines, int(spans.size()));
    QStringList shown;
    for (int i = 0; i < kept - 1; ++i) {
        QString line = part.mid(spans[i].first, spans[i].second);
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        shown.append(line);
    }
    // The last line takes what is left, cut at its first break, with the ellipsis.
    const int lastStart = kept > 0 ? spans[kept - 1].first : 0;
    QString last = part.mid(lastStart);
    if (const qsizetype lineBreak = last.indexOf(QLatin1Char('\n')); lineBreak >= 0)
        last.truncate(lineBreak);
    const qreal room = lineWidth - metrics.horizontalAdvance(ellipsis);
    QString elided = metrics.elidedText(last, Qt::ElideRight, std::max<qreal>(room, 1));
    if (!elided.endsWith(ellipsis))
        elided += ellipsis;
    shown.append(elided);
    return {shown.join(QLatin1Char('\n')), true};
}

} // namespace quorvel
