#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

// What one outside validator made of a schema and of sample answers.
struct SchemaVerdicts
{
    bool compiled = false;
    std::string error;
    std::vector<bool> verdicts;
};

// Ajv 8 (JSON Schema 2020-12, strict) under node.
SchemaVerdicts ajvVerdicts(const nlohmann::ordered_json &schema, const std::vector<nlohmann::json> &samples);
// python3's jsonschema, Draft202012Validator.
SchemaVerdicts pythonVerdicts(const nlohmann::ordered_json &schema, const std::vector<nlohmann::json> &samples);

} // namespace quorvel::test
