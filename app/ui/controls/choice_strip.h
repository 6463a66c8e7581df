#pragma once
// How wide a row of labelled choices is in each of its forms, so that a toolbar can pick
// the widest form that fits, and the text style of the labels.
#include "app/ui/core/app_fonts.h"

#include <QStringList>

class QWidget;

namespace quorvel {

struct ChoiceStripWidths
{
    double narrow = 0; // icons only
    double middle = 0; // icons, and the selected choice's label (room for the widest)
    double wide = 0; // every label
    bool operator==(const ChoiceStripWidths &) const = default;
};

// Which labels a row shows.
enum class ChoiceForm { wide, middle, narrow };

// 12 when compact, else 13; weight 600. The caller colours it.
const LogicalFont &choiceLabelStyle(bool compact);

// Padding of a labelled choice per side, and of an icon-only one.
double choiceLabelPadding(bool compact);
double choiceIconPadding(bool compact);

// Labels are measured one by one, each rounded up to a whole pixel.
ChoiceStripWidths measureChoiceStrip(const QWidget *context, const QStringList &labels, bool withIcons,
                                     bool compact = false);

// The widest form that fits the room; every label without icons.
ChoiceForm choiceFormFor(const ChoiceStripWidths &widths, double room, bool withIcons);

} // namespace quorvel
