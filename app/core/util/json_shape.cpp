/*
 * Walks a decoded JSON value and its schema side by side, depth first, and stops at the first
 * place where they part. misfitAt calls itself for nested properties and list elements,
 * lengthening the path on each step down, and replyShapeMisfit starts it with an empty path. At
 * each level the type is checked first, then the required keys, then the inner values, so a
 * missing key is reported before a misfit deeper down. No state is kept between calls.
 */
#include "app/core/util/json_shape.h"

#include <QStringList>

namespace quorvel {

namespace {

bool isOfType(const nlohmann::ordered_json &value, const std::string &type)
{
    if (type == "object")
        return value.is_object();
    if (type == "array")
        return value.is_array();
    if (type == "string")
        return value.is_string();
    // A whole number may arrive written as a float: 3.0 passes, since cutting off the fraction
    // leaves it equal, while 3.5 does not.
    if (type == "integer")
        return value.is_number_integer() ||
            (value.is_number_float() && value.get<double>() == double(static_cast<long long>(value.get<double>())));
    if (type == "number")
        return value.is_number();
    if (type == "boolean")
        return value.is_boolean();
    if (type == "null")
        return value.is_null();
    return true; // a type name outside the subset asks nothing
}

// A list such as ["string", "null"] becomes "string or null", which misfitAt puts after "not ".
QString typeNames(const nlohmann::ordered_json &type)
{
    if (type.is_string())
        return QString::fromStdString(type.get<std::string>());
    QStringList names;
    for (const nlohmann::ordered_json &each : type)
        if (each.is_string())
            names << QString::fromStdString(each.get<std::string>());
    return names.join(QStringLiteral(" or "));
}

QString at(const QString &path, const QString &what)
{
    return (path.isEmpty() ? QStringLiteral("the answer") : path) + QStringLiteral(": ") + what;
}

std::optional<QString> misfitAt(const nlohmann::ordered_json &value, const nlohmann::ordered_json &schema,
                                const QString &path)
{
    // A schema that is no object, such as true, asks nothing.
    if (!schema.is_object())
        return std::nullopt;
    // One matching name out of a list is enough.
    if (const auto type = schema.find("type"); type != schema.end()) {
        bool fits = false;
        if (type->is_string())
            fits = isOfType(value, type->get<std::string>());
        else if (type->is_array())
            for (const nlohmann::ordered_json &each : *type)
                fits = fits || (each.is_string() && isOfType(value, each.get<std::string>()));
        else
            fits = true;
        if (!fits)
            return at(path, QStringLiteral("not ") + typeNames(*type));
    }
    // Decided by the value, not by the schema's "type": without a "type", a text passes even where
    // the schema lists required keys.
    if (value.is_object()) {
        if (const auto required = schema.find("required"); required != schema.end() && required->is_array())
            for (const nlohmann::ordered_json &name : *required)
                if (name.is_string() && !value.contains(name.get<std::string>()))
                    return at(path.isEmpty()
                                  ? QString::fromStdString(name.get<std::string>())
                                  : path + QLatin1Char('.') + QString::fromStdString(name.get<std::string>()),
                              QStringLiteral("missing"));
        // Goes through the schema's properties in their written order, so keys of the value that
        // the schema does not name are never looked at.
        if (const auto properties = schema.find("properties"); properties != schema.end() && properties->is_object())
            for (const auto &[name, inner] : properties->items()) {
                const auto found = value.find(name);
                // An absent key is a misfit only when "required" names it, and that was checked
                // above.
                if (found == value.end())
                    continue;
                const QString innerPath = path.isEmpty() ? QString::fromStdString(name)
                                                         : path + QLatin1Char('.') + QString::fromStdString(name);
                if (auto misfit = misfitAt(*found, inner, innerPath))
                    return misfit;
            }
    }
    // The one "items" schema holds for each element; the index in the path counts from 0, so
    // "keywords[2]" is the third.
    if (value.is_array())
        if (const auto items = schema.find("items"); items != schema.end())
            for (std::size_t i = 0; i < value.size(); ++i)
                if (auto misfit = misfitAt(value[i], *items, path + QStringLiteral("[%1]").arg(i)))
                    return misfit;
    return std::nullopt;
}

} // namespace

std::optional<QString> replyShapeMisfit(const nlohmann::ordered_json &value, const nlohmann::ordered_json &schema)
{
    return misfitAt(value, schema, QString());
}

} // namespace quorvel
