#pragma once
// The settings benches' way to open a page as the first time after the app starts: the
// texts' measures kept by the openings before are forgotten.
#include "app/ui/core/label_metrics.h"
#include "app/ui/settings_page/wrapped_label.h"

namespace quorvel::bench {

inline void forgetKeptTextMeasures()
{
    PlainLabelMeasures::forgetKeptMeasures();
    WrappedLabel::forgetKeptMeasures();
    forgetKeptTextAdvances();
}

} // namespace quorvel::bench
