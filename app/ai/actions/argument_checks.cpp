/*
 * Checks the arguments of a tool call against the tool's catalogue schema and words each problem
 * for the caller to read. checkArguments collects the problems of a whole call, checkProposal
 * first makes sure that the chat may propose the action, and checkValue picks the check for one
 * value by the schema's type. Lists and objects call checkValue again for what they hold, so the
 * depth follows the schema. Inner checks return a phrase without a subject, such as "must be a
 * string", and the level above puts the name in front. The last function shortens long texts.
 */
#include "app/ai/actions/argument_checks.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString quoted(const std::string &name)
{
    return quoted(QString::fromStdString(name));
}

// Reads a JSON number as a whole number: 10 and 10.0 both give 10, while 10.5 and the string "10"
// give nothing.
std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? static_cast<qint64>(value.get<quint64>()) : value.get<qint64>();
    if (value.is_number_float()) {
        // The bound of 9.2e18 lies just under the largest qint64, about 9.223e18, because casting
        // a double beyond that range is undefined.
        const double number = value.get<double>();
        // 10.0 counts as 10; a fraction, NaN or an infinity is no whole number.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return static_cast<qint64>(number);
    }
    return std::nullopt;
}

// A keyword that is missing or not written as a JSON integer means no limit. This is stricter than
// integerOf: a schema limit of 10.0 is ignored.
std::optional<qint64> integerKeyword(const Json &schema, const char *key)
{
    const auto found = schema.find(key);
    if (found == schema.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

QString textOf(const Json &item)
{
    // Strings are listed bare; any other JSON value is shown as its JSON text.
    return item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString::fromStdString(item.dump());
}

std::optional<QString> checkString(const Json &value, const Json &schema)
{
    if (!value.is_string())
        return QStringLiteral("must be a string");
    const auto values = schema.find("enum");
    // Without a list of choices every string passes, the empty one included; blank required
    // arguments are caught in checkArguments.
    if (values == schema.end() || !values->is_array())
        return std::nullopt;
    // The comparison is exact and minds case. With the choices "day" and "week", the value "Day"
    // fails and the answer reads: must be one of: day, week.
    for (const auto &item : *values)
        if (item == value)
            return std::nullopt;
    QStringList names;
    for (const auto &item : *values)
        names.append(textOf(item));
    return QStringLiteral("must be one of: ") + names.join(QStringLiteral(", "));
}

std::optional<QString> checkInteger(const Json &value, const Json &schema)
{
    const auto number = integerOf(value);
    if (!number)
        return QStringLiteral("must be a whole number");
    // Both limits are inclusive. With a minimum of 1 and a maximum of 100, 0 gives "must be 1 or
    // more" and 100 passes.
    if (const auto minimum = integerKeyword(schema, "minimum"); minimum && *number < *minimum)
        return QStringLiteral("must be %1 or more").arg(*minimum);
    if (const auto maximum = integerKeyword(schema, "maximum"); maximum && *number > *maximum)
        return QStringLiteral("must be %1 or less").arg(*maximum);
    return std::nullopt;
}

std::optional<QString> checkArray(const Json &value, const Json &schema)
{
    if (!value.is_array())
        return QStringLiteral("must be a list");
    const auto count = static_cast<qint64>(value.size());
    if (const auto least = integerKeyword(schema, "minItems"); least && count < *least)
        return QStringLiteral("must have %1 items or more").arg(*least);
    if (const auto most = integerKeyword(schema, "maxItems"); most && count > *most)
        return QStringLiteral("must have %1 items or fewer").arg(*most);
    const auto items = schema.find("items");
    if (items == schema.end() || !items->is_object())
        return std::nullopt;
    for (const auto &item : value) {
        // Null in a list is a problem, whereas null under an object's key counts as not given.
        if (item.is_null())
            return QStringLiteral("has an empty item");
        // Stops at the first bad item. For string items, the list ["a", 5] gives "has an item that
        // must be a string".
        if (const auto problem = checkValue(item, *items))
            return QStringLiteral("has an item that ") + *problem;
    }
    return std::nullopt;
}

std::optional<QString> checkObject(const Json &value, const Json &schema)
{
    if (!value.is_object())
        return QStringLiteral("must be an object");
    const auto properties = schema.find("properties");
    if (properties != schema.end() && properties->is_object()) {
        const auto required = schema.find("required");
        if (required != schema.end() && required->is_array()) {
            // Required names come before the values, so a missing key is reported ahead of a wrong
            // one. Unlike at the top level, a blank string counts as present here.
            for (const auto &name : *required) {
                if (!name.is_string())
                    continue;
                const auto held = value.find(name.get<std::string>());
                if (held == value.end() || held->is_null())
                    return QStringLiteral("needs ") + quoted(name.get<std::string>());
            }
        }
        for (const auto &[key, item] : value.items()) {
            const auto property = properties->find(key);
            // A key the schema does not know is passed over in a nested object, while
            // checkArguments reports it at the top level.
            if (property == properties->end() || !property->is_object() || item.is_null())
                continue;
            if (const auto problem = checkValue(item, *property))
                return quoted(key) + QLatin1Char(' ') + *problem;
        }
    }
    const auto additional = schema.find("additionalProperties");
    if (additional != schema.end() && additional->is_object()) {
        for (const auto &item : value) {
            if (item.is_null())
                continue;
            if (const auto problem = checkValue(item, *additional))
                return QStringLiteral("has a value that ") + *problem;
        }
    }
    return std::nullopt;
}

// Tells whether a required argument is as good as missing: absent, null, or a string of nothing
// but white space. False, 0 and an empty list count as given. Arguments that are no object make
// every name blank.
bool isBlankRequired(const Json &arguments, const QString &name)
{
    if (!arguments.is_object())
        return true;
    const auto held = arguments.find(name.toStdString());
    if (held == arguments.end() || held->is_null())
        return true;
    return held->is_string() && QString::fromStdString(held->get<std::string>()).trimmed().isEmpty();
}

} // namespace

// Gives the first problem found, or nothing when the value fits. A schema without a type name, or
// with one not handled here, accepts any value, so a new type in the catalogue needs a branch here
// to be checked.
std::optional<QString> checkValue(const Json &value, const Json &schema)
{
    const auto type = schema.find("type");
    if (type == schema.end() || !type->is_string())
        return std::nullopt;
    const std::string &name = type->get_ref<const std::string &>();
    if (name == "string")
        return checkString(value, schema);
    if (name == "integer")
        return checkInteger(value, schema);
    if (name == "boolean")
        return value.is_boolean() ? std::nullopt : std::optional<QString>(QStringLiteral("must be true or false"));
    if (name == "array")
        return checkArray(value, schema);
    if (name == "object")
        return checkObject(value, schema);
    return std::nullopt;
}

// An empty list means the call may go on. Unlike checkValue it does not stop at the first problem,
// so the caller can correct several arguments in one go: the missing ones come first, then the
// rest in the order they were sent.
QStringList checkArguments(const ToolCatalogEntry &entry, const Json &arguments)
{
    QStringList problems;
    for (const QString &name : toolRequired(entry))
        if (isBlankRequired(arguments, name))
            problems.append(quoted(name) + QStringLiteral(" is required"));
    // Every required name is reported by now, and there are no keys to walk.
    if (!arguments.is_object())
        return problems;

    const auto properties = toolProperties(entry);
    QStringList names;
    for (const auto &[name, schema] : properties)
        names.append(name);
    for (const auto &[key, value] : arguments.items()) {
        const QString name = QString::fromStdString(key);
        const auto property = std::find_if(properties.begin(), properties.end(),
                                           [&](const auto &candidate) { return candidate.first == name; });
        // The answer lists the names the tool does take, so that a misspelt argument can be put
        // right without another look at the catalogue.
        if (property == properties.end()) {
            problems.append(entry.name + QStringLiteral(" takes no ") + quoted(name) + QStringLiteral("; it takes: ") +
                            names.join(QStringLiteral(", ")));
            continue;
        }
        // Null means not given: fine for an optional argument, and already reported above for a
        // required one.
        if (value.is_null())
            continue;
        if (const auto problem = checkValue(value, property->second))
            problems.append(quoted(name) + QLatin1Char(' ') + *problem);
    }
    return problems;
}

QStringList checkProposal(const QString &action, const std::optional<Json> &arguments)
{
    const ToolCatalogEntry *entry = findTool(action);
    if (!entry) {
        // Tells a tool that merely reads from an unknown name, so the answer can point to the
        // right place for it.
        if (findReadTool(action))
            return {QStringLiteral("it only reads: put it into \"reads\"")};
        return {QStringLiteral("the chat has no such change")};
    }
    // Tested before checkArguments, which would otherwise answer with a list of required names and
    // hide the real trouble.
    if (!arguments || !arguments->is_object())
        return {QStringLiteral("its arguments are not a JSON object")};
    return checkArguments(*entry, *arguments);
}

// The limit counts UTF-16 units of the kept text; the mark comes on top, so the result can be
// longer than the limit. With "abcdef", a limit of 4 and the note "ask again", the result is
// "abcd… [cut: 2 more characters; ask again]".
QString cutLongText(const QString &text, int limit, const QString &note)
{
    if (text.size() <= limit)
        return text;
    // A negative limit keeps nothing instead of reaching left(), which would take it as the whole
    // text.
    qsizetype kept = qMax(limit, 0);
    // Steps back by one when the cut would split a surrogate pair, which would leave half a
    // character. The index is in range because the text is longer than the limit here, and the
    // count in the mark then includes both halves.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate() && text.at(kept).isLowSurrogate())
        --kept;
    QString cut = text.left(kept) + QStringLiteral("\u2026 [cut: %1 more characters").arg(text.size() - kept);
    if (!note.isEmpty())
        cut += QStringLiteral("; ") + note;
    return cut + QLatin1Char(']');
}

} // namespace quorvel
