#pragma once

#include "app/ai/actions/action_registry.h"
#include "app/ai/actions/tool_arguments.h"
#include "app/core/tasks/action_call_context.h"
#include "app/core/util/operation_error.h"

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace quorvel {

using ActionAnswer = nlohmann::ordered_json;
using ActionHandler = std::function<QCoro::Task<ActionAnswer>(const ActionRegistry &, ToolArgs, ActionCallContext)>;

// Every action name with its handler, in the catalogue's order.
const std::vector<std::pair<QString, ActionHandler>> &actionHandlers();

// Runs the named action. Completes with its answer or throws an OperationError, and
// nothing else; every text in either is masked over the secrets known to the registry.
QCoro::Task<ActionAnswer> runAction(const ActionRegistry &registry, QString name, ToolArgs arguments,
                                    ActionCallContext context);

// Masks every text of a JSON value (object keys too).
ActionAnswer maskedAnswer(ActionAnswer answer, const QStringList &secrets);
OperationError maskedError(const OperationError &error, const QStringList &secrets);
// The secrets given, and those the diagnostics were told of, masked out of a text.
QString maskedText(const QString &text, const QStringList &secrets);

} // namespace quorvel
