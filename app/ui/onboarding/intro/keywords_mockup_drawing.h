#pragma once

// Static imitations of the keywords page's toolbar inside the intro's pictures: the
// country strip, the list/map switch and the moves summary. Fixed sample numbers, the
// current UI texts and the palette of the widget they are drawn for.

#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace quorvel {

// The five chips of the strip; gives the size taken from the top-left corner.
QSizeF paintMockCountryStrip(QPainter &painter, const QWidget *look);

// The switch with its marker at position p (0 list, 1 map); the list option is chosen
// below 0.5, the map option from 0.5; a position that is not a number chooses neither.
QSizeF paintMockViewSwitch(QPainter &painter, const QWidget *look, double position);
double mockViewMarkerLeft(double position);
double mockViewMarkerWidth(double position);
bool mockListChosen(double position);
bool mockMapChosen(double position);

// The four counts of moves.
QSizeF paintMockMovesSummary(QPainter &painter, const QWidget *look);

// A move count's label: the message with the first occurrence of the count's text taken
// out, trimmed.
QString mockMoveLabel(const QString &message, const QString &countText);

// The runs of one move count as drawn: label and number in their order, the space going
// with the label.
struct MockMoveRuns
{
    QString first;
    QString second;
    bool numberFirst = false;
};
MockMoveRuns mockMoveRuns(const QString &message, int count, bool numberFirst);
// The four counts in order (down, up, targets, hold) in the current language.
QList<MockMoveRuns> mockMovesOfSample();

} // namespace quorvel
