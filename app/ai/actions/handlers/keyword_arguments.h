#pragma once

#include "app/ai/actions/action_registry.h"
#include "app/core/records/domain_records.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace quorvel {

// The app's keywords that "keywords" names (each a phrase in a market), in the order
// first named, each once. Phrases the app does not track there fail together. The
// arguments are read at the call: only the phrases and markets are kept for the load.
QCoro::Task<std::vector<TrackedKeyword>> toolArgKeywords(const ActionRegistry &registry, TrackedApp app,
                                                         const ToolArgs &args);
// The one keyword that "keyword" and "market" name.
QCoro::Task<TrackedKeyword> singleKeywordArg(const ActionRegistry &registry, TrackedApp app, ToolArgs args);

} // namespace quorvel
