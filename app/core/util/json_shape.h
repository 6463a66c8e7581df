#pragma once
// Whether a decoded AI reply is of the shape its request's schema asked for, read before
// anything uses the reply. The subset the app's own schemas use: "type" (one name or a
// list of names), "required", "properties" and "items". Values outside an "enum" are left
// to the runs, which keep what still fits.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvel {

// Where the value first leaves the schema ("keywords: missing", "keywords[2].phrase: not
// a string"), or none when it fits. Keywords of the schema beyond the subset are ignored.
std::optional<QString> replyShapeMisfit(const nlohmann::ordered_json &value, const nlohmann::ordered_json &schema);

} // namespace quorvel
