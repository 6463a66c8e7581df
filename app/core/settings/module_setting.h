#pragma once

#include "app/core/settings/app_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A setting that a module declares, as far as the settings store needs it.
struct ModuleSetting
{
    enum class Type { text, number, boolean, choice };
    QString key;
    Type type = Type::text;
    QStringList options; // the option values of a choice
    bool secret = false; // kept in the credential store, never in the settings record
};

// The setting's key, ":" and its type word ("text", "number", "bool"); a choice adds
// its option values sorted and joined by ",". A module whose new version changes a
// setting's type or options thus starts without a stored value for it.
QString moduleSettingKey(const ModuleSetting &setting);

// The value when it fits the setting's type (a non-empty text, a finite number, a truth
// value, one of the options), else nothing.
std::optional<ModuleSettingValue> checkedSettingValue(const ModuleSetting &setting,
                                                      const std::optional<ModuleSettingValue> &value);

// A number typed into a field: a "," counts as the decimal point. Nothing when the
// text is not a finite number.
std::optional<double> parseTypedNumber(const QString &text);

} // namespace quorvel
