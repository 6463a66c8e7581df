/*
 * Draws wrapped text line by line in a box and reports what was drawn, and tells whether given
 * lines still hold a whole text.
 */
#include "app/ui/tasks/drawn_label.h"

#include "app/ui/core/elided_lines.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

namespace quorvel {

namespace {

QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

bool showsWholeText(const QStringList &lines, const QString &text)
{
    // "ab cd" broken into "ab" and "cd" compares equal as "abcd", while an added ellipsis makes
    // the two differ.
    return withoutSpaces(lines.join(QString())) == withoutSpaces(text);
}

DrawnLabel paintLabelLines(QPainter &painter, const QRect &box, Qt::Alignment alignment, const QString &text,
                           int maxLines, const QString &tooltip)
{
    DrawnLabel drawn{text, elidedLines(text, painter.font(), box.width(), maxLines), box, 0, tooltip};
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    const int height = lineHeight * int(drawn.lines.size());
    // Two lines of 16 px in a box with top 10 and height 50 start at 19 when centred and at 28 at
    // the bottom; QRect::bottom() is 59 there, hence the + 1.
    int top = box.top();
    if (alignment & Qt::AlignVCenter)
        top = box.top() + (box.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        top = box.bottom() + 1 - height;
    const Qt::Alignment across = alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : drawn.lines) {
        drawn.widest = std::max(drawn.widest, metrics.horizontalAdvance(line));
        painter.drawText(QRect(box.left(), top, box.width(), lineHeight), int(across | Qt::AlignVCenter), line);
        top += lineHeight;
    }
    return drawn;
}

} // namespace quorvel
