#pragma once
// A text as it shows in at most so many lines of a width: whole when it fits, else its
// first lines with the last cut short by an ellipsis. Only as much of the text is laid
// out as the lines could hold, so a text of any length costs about its shown part.
#include <QFont>
#include <QString>

namespace quorvel {

struct TextInLines
{
    QString shown; // the lines joined by line breaks when cut; the text itself when whole
    bool cut = false;
    int height = 0; // of the lines shown, as laid out
};

TextInLines textInLines(const QString &text, const QFont &font, int width, int lines);

} // namespace quorvel
