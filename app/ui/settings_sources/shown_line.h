#pragma once

// One line of plain text cut with an ellipsis to the room it gets, as the section's names
// and a module's titles show it, and the metrics of the fonts such lines are drawn in.

#include <QFont>
#include <QString>

class QPaintDevice;

namespace quorvel {

struct LineMetrics
{
    int height = 0; // a label's: the line spacing and 2
    int widest = 0; // the widest letter's advance
    int fontHeight = 0; // the font's own
    int lineSpacing = 0;
    int averageWidth = 0; // of a character
};

// The font's line metrics, asked once a thread for each of the few fonts lines are in.
LineMetrics lineMetricsOf(const QFont &font);
// Forgets the line metrics this thread asked, as at the start of a session.
void forgetLineMetrics();

struct ShownLine
{
    QString text;
    bool cut = false;
};

// The text as it shows in the room: whole when its rounded advance (on the device, the
// screen when none) is under the room, else cut by the font's metrics.
ShownLine shownLine(const QFont &font, const QString &text, int room, const QPaintDevice *device = nullptr);

} // namespace quorvel
