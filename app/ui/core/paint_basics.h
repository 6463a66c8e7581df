#pragma once
// Small pieces the painted tables and rows share when they draw their texts and fills.

#include <QColor>
#include <QFont>

class QWidget;

namespace quorvel {

// The widget's own font (its family, as the theme set it) at a pixel size and a weight.
QFont sizedFont(const QWidget *widget, double pixels, int weight);

// The colour with its alpha replaced by `alpha` (0 to 1).
QColor withAlpha(QColor colour, double alpha);

} // namespace quorvel
