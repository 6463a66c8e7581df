#pragma once

#include "app/ai/actions/tool_catalog.h"

#include <QString>

#include <vector>

namespace quorvel {

// The schema of one argument in a few words: "whole number 1–50", "list of strings".
QString schemaTypeWords(const nlohmann::ordered_json &schema);
// "name (type words): description", without the description when it is empty.
QString argumentLine(const QString &name, const nlohmann::ordered_json &schema);
// The arguments at least three of the actions take with the very same schema, in the
// order their names are first met.
std::vector<std::pair<QString, nlohmann::ordered_json>>
sharedArguments(const std::vector<const ToolCatalogEntry *> &actions);
// The actions as the model reads them: the marks' legend, the shared arguments, then
// one line per action with its arguments under it.
QString actionListText(const std::vector<const ToolCatalogEntry *> &actions);

// The texts of the chat's read and change actions, made once.
const QString &readActionsText();
const QString &changeActionsText();

} // namespace quorvel
