#pragma once
// What a card shows where its evaluation's lines go while the evaluation is still to
// come: muted bars as high as those lines, so no figure shows before it is known and the
// card barely moves once the lines replace them.
#include <initializer_list>

class QWidget;

namespace quorvel {

// Bars of the given widths, one a line, under the parent; named "evaluationPending".
QWidget *pendingFigures(std::initializer_list<int> widths, QWidget *parent);

} // namespace quorvel
