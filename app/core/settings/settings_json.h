#pragma once

#include "app/core/settings/app_settings.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel {

// A stored settings document that does not read: the key path and what is wrong.
class SettingsReadError : public std::runtime_error
{
public:
    explicit SettingsReadError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Every key in its fixed order; absent optional values as null, "ignoreUserConfig"
// only when true.
nlohmann::ordered_json settingsToJson(const AppSettings &settings);

// The strict reading: the first missing or mistyped key, unknown member name, bad list
// item or bad lead throws SettingsReadError. There is no repair field by field.
AppSettings settingsFromJson(const nlohmann::ordered_json &json);

// One formula as its six-key object, and back by the same strict reader (the
// formula worker's messages carry them so).
nlohmann::ordered_json formulaToJson(const Formula &formula);
Formula formulaFromJson(const nlohmann::ordered_json &json);

} // namespace quorvel
