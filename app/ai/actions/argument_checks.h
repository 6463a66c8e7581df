#pragma once

#include "app/ai/actions/tool_catalog.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The problems of a call's arguments against the entry's schema, one English text per
// faulty argument, for the chat's model to correct itself; empty when they pass.
QStringList checkArguments(const ToolCatalogEntry &entry, const nlohmann::ordered_json &arguments);
// The problem of one value against one property schema ("must be a string"), or none.
std::optional<QString> checkValue(const nlohmann::ordered_json &value, const nlohmann::ordered_json &schema);
// The problems of a change the chat's model proposed; arguments are none when the
// model gave something that is not an object.
QStringList checkProposal(const QString &action, const std::optional<nlohmann::ordered_json> &arguments);

// The text, or its first `limit` UTF-16 units with a remark of how much was left out.
// A cut never falls inside a surrogate pair: the pair goes to the part left out.
QString cutLongText(const QString &text, int limit, const QString &note = {});

} // namespace quorvel
