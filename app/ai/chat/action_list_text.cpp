/*
 * Builds the plain-text list of actions from tool catalog entries. actionListText asks
 * sharedArguments which argument schemas recur, prints those once near the top, and then writes a
 * block for every action in which a shared argument appears by name alone. Whether two schemas are
 * the same is decided by comparing their dumped JSON, so a different key order or wording makes
 * them different. The read and the change actions get separate texts, and sharing is counted
 * within one list at a time.
 */
#include "app/ai/chat/action_list_text.h"

#include <QStringList>

#include <cmath>
#include <map>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

const QString indent = QStringLiteral("    ");

// A string comes out without its JSON quotes, anything else as JSON: "day" gives day, 7 gives 7.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Reads a bound that may be written as an integer or as a decimal: 50 and 50.0 both give 50. A
// missing key, a value that is not a number and a fraction such as 0.5 all give none, which the
// caller treats as no bound.
std::optional<qint64> wholeNumber(const Json &schema, const char *key)
{
    const auto found = schema.find(key);
    if (found == schema.end() || !found->is_number())
        return std::nullopt;
    // Integers are taken directly, because a double cannot hold each whole number above 2^53
    // exactly.
    if (found->is_number_integer())
        return found->get<qint64>();
    const double value = found->get<double>();
    // Infinity equals its own floor, so it has to be ruled out separately before the conversion.
    if (std::isfinite(value) && std::floor(value) == value)
        return qint64(value);
    return std::nullopt;
}

// Empty when the schema has no type. A type given as an array comes back as its JSON text, such as
// ["string","null"], which matches none of the cases in schemaTypeWords and is printed as it
// stands.
QString typeOf(const Json &schema)
{
    const auto type = schema.find("type");
    return type == schema.end() ? QString() : textOf(*type);
}

QString marksOf(const ToolCatalogEntry &action)
{
    QStringList marks;
    if (action.asksSources)
        marks << QStringLiteral("(sources)");
    if (action.spendsAi)
        marks << QStringLiteral("(spends AI)");
    return marks.join(QLatin1Char(' '));
}

} // namespace

// Chooses the words by the schema's type; a type without a case of its own is returned unchanged.
// A string with the enum values a and b gives "string: a|b", and an integer with minimum 1 and
// maximum 50 gives "whole number 1–50".
QString schemaTypeWords(const Json &schema)
{
    const QString type = typeOf(schema);
    if (type == QLatin1String("string")) {
        const auto values = schema.find("enum");
        if (values == schema.end() || !values->is_array())
            return type;
        QStringList words;
        for (const Json &value : *values)
            words << textOf(value);
        return QStringLiteral("string: ") + words.join(QLatin1Char('|'));
    }
    if (type == QLatin1String("integer")) {
        const std::optional<qint64> minimum = wholeNumber(schema, "minimum");
        const std::optional<qint64> maximum = wholeNumber(schema, "maximum");
        if (minimum && maximum)
            return QStringLiteral("whole number %1\u2013%2").arg(*minimum).arg(*maximum);
        if (minimum)
            return QStringLiteral("whole number from %1").arg(*minimum);
        return QStringLiteral("whole number");
    }
    if (type == QLatin1String("boolean"))
        return QStringLiteral("true or false");
    if (type == QLatin1String("array")) {
        const auto items = schema.find("items");
        if (items == schema.end() || !items->is_object())
            return QStringLiteral("list");
        const auto properties = items->find("properties");
        // For a list of objects the property names are shown without their types: items with the
        // properties id and note give "list of {id, note}".
        if (typeOf(*items) == QLatin1String("object") && properties != items->end() && properties->is_object()) {
            QStringList names;
            for (const auto &[name, value] : properties->items())
                names << QString::fromStdString(name);
            return QStringLiteral("list of {") + names.join(QStringLiteral(", ")) + QLatin1Char('}');
        }
        return QStringLiteral("list of ") + typeOf(*items) + QLatin1Char('s');
    }
    if (type == QLatin1String("object")) {
        // In JSON Schema this key may also be a plain true or false, which says nothing about the
        // values' type, so just an object is used: {"type":"integer"} gives "object of integers by
        // name".
        const auto values = schema.find("additionalProperties");
        if (values != schema.end() && values->is_object())
            return QStringLiteral("object of ") + typeOf(*values) + QStringLiteral("s by name");
        return type;
    }
    return type;
}

// The name is printed as given, so actionListText can pass it with the star already attached:
// "limit* (whole number 1–50): How many rows". A description of nothing but spaces adds no colon.
QString argumentLine(const QString &name, const Json &schema)
{
    QString line = name + QStringLiteral(" (") + schemaTypeWords(schema) + QLatin1Char(')');
    const auto description = schema.find("description");
    if (description != schema.end()) {
        const QString text = textOf(*description).trimmed();
        if (!text.isEmpty())
            line += QStringLiteral(": ") + text;
    }
    return line;
}

// Counts how often each schema occurs under a name and keeps at most one schema per name, the most
// frequent. If "limit" has schema A in four actions and schema B in three, A is shared and the
// actions with B still print it in full. On a tie max_element returns the first, so the schema met
// earlier wins.
std::vector<std::pair<QString, Json>> sharedArguments(const std::vector<const ToolCatalogEntry *> &actions)
{
    // Per name, each distinct schema text with its count, in the order first met.
    QStringList names;
    // The map sorts by name, which is why the order of first meeting is kept apart in names.
    std::map<QString, std::vector<std::pair<std::string, int>>> counts;
    for (const ToolCatalogEntry *action : actions) {
        for (const auto &[name, schema] : toolProperties(*action)) {
            if (!counts.contains(name))
                names << name;
            // This access creates the entry, so the test for a new name has to come before it.
            auto &texts = counts[name];
            const std::string text = schema.dump();
            auto found =
                std::find_if(texts.begin(), texts.end(), [&](const auto &entry) { return entry.first == text; });
            if (found == texts.end())
                texts.emplace_back(text, 1);
            else
                ++found->second;
        }
    }
    std::vector<std::pair<QString, Json>> shared;
    for (const QString &name : names) {
        const auto &texts = counts[name];
        const auto best = std::max_element(texts.begin(), texts.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        // A name is listed along with its first text, so best points at a real entry. Parsing into
        // ordered JSON keeps the key order, so dumping the schema again gives the text the actions
        // are compared with.
        if (best->second > 2)
            shared.emplace_back(name, Json::parse(best->first));
    }
    return shared;
}

QString actionListText(const std::vector<const ToolCatalogEntry *> &actions)
{
    QStringList lines;
    // The legend explains just the marks that occur in this list, and is left out when no action
    // has one.
    const bool asksSources = std::any_of(actions.begin(), actions.end(), [](auto *a) { return a->asksSources; });
    const bool spendsAi = std::any_of(actions.begin(), actions.end(), [](auto *a) { return a->spendsAi; });
    if (asksSources || spendsAi) {
        lines << QStringLiteral("What the marks after an action mean:");
        if (asksSources)
            lines << indent + QStringLiteral("(sources): ") + asksSourcesNote();
        if (spendsAi)
            lines << indent + QStringLiteral("(spends AI): ") + spendsAiNote();
        lines << QString();
    }
    const auto shared = sharedArguments(actions);
    // The dumped text of each shared schema by name, for the comparison made per action below.
    std::map<QString, std::string> sharedTexts;
    if (!shared.empty()) {
        lines << QStringLiteral(
            "Arguments many actions take, the same in each \u2014 an action below names them alone:");
        for (const auto &[name, schema] : shared) {
            lines << indent + argumentLine(name, schema);
            sharedTexts[name] = schema.dump();
        }
        lines << QString();
    }
    for (const ToolCatalogEntry *action : actions) {
        const QString marks = marksOf(*action);
        lines << QStringLiteral("- ") + action->name + (marks.isEmpty() ? QString() : QLatin1Char(' ') + marks) +
                QStringLiteral(": ") + action->description;
        const QStringList required = toolRequired(*action);
        for (const auto &[name, schema] : toolProperties(*action)) {
            // Whether an argument is required differs between actions even when its schema is
            // shared, so the star stands under the action and not in the shared section.
            const QString star = required.contains(name) ? QStringLiteral("*") : QString();
            const auto sharedText = sharedTexts.find(name);
            // The name alone is not enough: an action may use a shared name with a schema of its
            // own, and that one must be printed in full.
            if (sharedText != sharedTexts.end() && sharedText->second == schema.dump())
                lines << indent + name + star;
            else
                lines << indent + argumentLine(name + star, schema);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Built at the first call and kept until the program ends, so the reference stays valid, and later
// calls do not look at the catalog again.
const QString &readActionsText()
{
    static const QString text = actionListText(readTools());
    return text;
}

// Kept in the same way as the read text, with its own shared section: an argument that recurs
// among the reads alone is not shared here.
const QString &changeActionsText()
{
    static const QString text = actionListText(changeTools());
    return text;
}

} // namespace quorvel
