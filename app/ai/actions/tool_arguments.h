#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// The arguments of one tool call: a JSON object of names to values.
using ToolArgs = nlohmann::ordered_json;

// Each reader below refuses a malformed value with an OperationError and never
// throws anything else: the arguments come from outside.

// A value other than null under the name.
bool hasToolArg(const ToolArgs &args, const QString &name);
// None when absent (or null); else the text trimmed (it may be empty); any other type is
// "invalid" with the wrong-value message.
std::optional<QString> toolArgOptionalText(const ToolArgs &args, const QString &name);
// One market of the app named by a market code or, for the app's store, a country
// code; else "notFound" listing the app's markets.
QString appMarketArg(const TrackedApp &app, const QString &value);
// The optional market argument: none when absent or empty, else as appMarketArg.
std::optional<QString> optionalAppMarketArg(const TrackedApp &app, const ToolArgs &args,
                                            const QString &name = QStringLiteral("market"));
// "keywords" as a list of objects; an empty list is fine.
std::vector<ToolArgs> keywordsArgObjects(const ToolArgs &args);
bool isFindKeywordsTask(const TaskRecord &task);

} // namespace quorvel
