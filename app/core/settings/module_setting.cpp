/*
 * Decides under which key a module's setting is stored and which values may be used for it. The
 * key carries the type and, for a choice, its options, while the value check tests the held
 * variant type against the declared one and converts nothing.
 */
#include "app/core/settings/module_setting.h"

#include <cmath>

namespace quorvel {

QString moduleSettingKey(const ModuleSetting &setting)
{
    switch (setting.type) {
    case ModuleSetting::Type::text:
        return setting.key + QStringLiteral(":text");
    case ModuleSetting::Type::number:
        return setting.key + QStringLiteral(":number");
    case ModuleSetting::Type::boolean:
        return setting.key + QStringLiteral(":bool");
    case ModuleSetting::Type::choice: {
        // Sorted in a copy, so reordering the options keeps the key: "b", "a" for the key "mode"
        // gives "mode:choice:a,b".
        QStringList values = setting.options;
        values.sort();
        return setting.key + QStringLiteral(":choice:") + values.join(QLatin1Char(','));
    }
    }
    return setting.key;
}

std::optional<ModuleSettingValue> checkedSettingValue(const ModuleSetting &setting,
                                                      const std::optional<ModuleSettingValue> &value)
{
    if (!value)
        return std::nullopt;
    switch (setting.type) {
    case ModuleSetting::Type::text:
        if (const auto *text = std::get_if<QString>(&*value); text && !text->isEmpty())
            return value;
        return std::nullopt;
    case ModuleSetting::Type::number:
        if (const auto *number = std::get_if<double>(&*value); number && std::isfinite(*number))
            return value;
        return std::nullopt;
    case ModuleSetting::Type::boolean:
        if (std::holds_alternative<bool>(*value))
            return value;
        return std::nullopt;
    case ModuleSetting::Type::choice:
        if (const auto *text = std::get_if<QString>(&*value); text && setting.options.contains(*text))
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> parseTypedNumber(const QString &text)
{
    QString written = text.trimmed();
    // "1,5" becomes 1.5, while "1,234.5" turns into "1.234.5" and is refused.
    written.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = written.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace quorvel
