/*
 * Adds up label advances, paddings and gaps into the width of each form, then compares those
 * widths with the room to choose one. Both steps must be given the same withIcons, since without
 * icons the three widths are one.
 */
#include "app/ui/controls/choice_strip.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// An icon and the gap after it; the icon alone.
constexpr double iconWithGap = 22;
constexpr double iconOnly = 15;
constexpr double iconLabelGap = 7;
} // namespace

const LogicalFont &choiceLabelStyle(bool compact)
{
    static const LogicalFont regular(13, 600);
    static const LogicalFont small(12, 600);
    return compact ? small : regular;
}

double choiceLabelPadding(bool compact)
{
    return compact ? 12 : 16;
}

double choiceIconPadding(bool compact)
{
    return compact ? 9 : 12;
}

ChoiceStripWidths measureChoiceStrip(const QWidget *context, const QStringList &labels, bool withIcons, bool compact)
{
    const LogicalFont &style = choiceLabelStyle(compact);
    double sum = 0;
    double widest = 0;
    for (const QString &label : labels) {
        const double width = std::ceil(style.horizontalAdvance(label, context));
        sum += width;
        widest = std::max(widest, width);
    }
    const auto n = double(labels.size());
    // Two or more choices add 4 for each space between neighbours to the fixed 10, so three
    // choices give 18.
    const double base = labels.size() >= 2 ? 10 + 4 * (n - 1) : 10;
    const double p = choiceLabelPadding(compact);
    const double wide = n * (2 * p + (withIcons ? iconWithGap : 0)) + base + sum;
    if (!withIcons)
        return {wide, wide, wide};
    const double q = choiceIconPadding(compact);
    const double narrow = base + n * (2 * q + iconOnly);
    // One choice widens to the label padding and gains the widest label, so the width holds
    // whichever is selected. Three full-size labels of 40, 50 and 60 give narrow 135, middle 210
    // and wide 330.
    return {narrow, narrow + 2 * (p - q) + iconLabelGap + widest, wide};
}

ChoiceForm choiceFormFor(const ChoiceStripWidths &widths, double room, bool withIcons)
{
    if (!withIcons || widths.wide <= room)
        return ChoiceForm::wide;
    // Narrow is the last resort, returned even when the room is smaller than it.
    return widths.middle <= room ? ChoiceForm::middle : ChoiceForm::narrow;
}

} // namespace quorvel
