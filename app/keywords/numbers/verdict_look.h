#pragma once

#include "app/core/util/enums.h"

#include <QString>

namespace quorvel {

// An icon of the Material set by its name and style.
struct VerdictIcon
{
    QString name;
    bool outlined = false; // else rounded
    bool operator==(const VerdictIcon &) const = default;
};

// How a verdict is shown: its one-word label, its hint and its icon, in the
// current language at the time of the call.
struct VerdictLook
{
    QString label;
    QString hint;
    VerdictIcon icon;
};

// With `idea` the hint speaks of an idea where the verdict has such a wording
// (target, maybe, hard, review, unchecked).
VerdictLook verdictIconAndLabel(EStance verdict, bool idea = false);

} // namespace quorvel
