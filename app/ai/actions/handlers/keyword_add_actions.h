#pragma once

#include "app/ai/actions/run_action.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// The languages a meaning may be written in, in their fixed order.
const QStringList &meaningLanguageCodes();
// "meanings" as phrase and meaning pairs in their order; none when absent or null.
std::optional<std::vector<std::pair<QString, QString>>> meaningsArg(const ToolArgs &args);

// keywords_add and keywords_copy.
QCoro::Task<ActionAnswer> keywordsAddAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> keywordsCopyAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
