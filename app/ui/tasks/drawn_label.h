#pragma once
// A label that a painted view draws in a box of at most a few lines: wrapped at words,
// the last line cut with an ellipsis when the text needs more. The view keeps what it
// drew, so that what a user reads can be checked against the text it stands for.
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

namespace quorvel {

struct DrawnLabel
{
    QString text;
    QStringList lines; // as drawn
    QRect box;
    int widest = 0; // the widest line's advance
    // Where the lines cut the text, the place that shows it whole (empty: none).
    QString tooltip;
};

// Whether the lines show the whole text; the spaces where a line broke do not count.
bool showsWholeText(const QStringList &lines, const QString &text);

// Draws the text into the box in at most `maxLines` lines of the painter's font, centred
// as `alignment` says, and gives the label as drawn.
DrawnLabel paintLabelLines(QPainter &painter, const QRect &box, Qt::Alignment alignment, const QString &text,
                           int maxLines, const QString &tooltip = QString());

} // namespace quorvel
