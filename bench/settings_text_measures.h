#pragma once
// The settings benches' way to open a page as the first time after the app starts: the
// texts' measures and the line metrics of their fonts kept by the openings before are
// forgotten.
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/shown_line.h"

namespace quorvel::bench {

inline void forgetKeptTextMeasures()
{
    PlainLabelMeasures::forgetKeptMeasures();
    WrappedLabel::forgetKeptMeasures();
    forgetKeptTextAdvances();
    forgetLineMetrics();
}

} // namespace quorvel::bench
