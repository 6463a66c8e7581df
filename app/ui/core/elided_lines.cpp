#include "app/ui/core/elided_lines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace quorvel {

QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines,
                        std::optional<int> knownAdvance)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    // Line breaks of the text become spaces: the rows have room for no paragraphs.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Most lines fit as they are: one measure instead of a layout.
    const QFontMetrics metrics(font);
    if (flat.size() < 400 && (knownAdvance ? *knownAdvance : metrics.horizontalAdvance(flat)) <= width)
        return {flat.trimmed()};
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        if (lines.size() == maxLines - 1 && start + line.textLength() < flat.size()) {
            // The last line shown takes the rest of the text, cut with an ellipsis.
            lines << metrics.elidedText(flat.mid(start), Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace quorvel
