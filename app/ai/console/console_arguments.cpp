/*
 * Turns the words typed after a console command into the JSON arguments of its tool, guided by the
 * schemas of the tool's properties. buildConsoleOptions() derives the options from the properties
 * that are not positional. parseConsoleArguments() splits the words with them, fills positional
 * arguments, then options, then a keyword list from the words left over, and finally checks for
 * unused words and missing arguments. That order matters, because the steps draw on one shared
 * list of plain words. Wrong input ends in a ConsoleUsageError.
 */
#include "app/ai/console/console_arguments.h"

#include "app/ai/console/console_texts.h"

#include <algorithm>

namespace quorvel {

namespace {

// Serves both as the name of the added option and as the property name whose presence makes that
// option unnecessary.
const QString marketOption = QStringLiteral("market");

QString typeOf(const nlohmann::ordered_json &schema)
{
    const auto type = schema.find("type");
    // A type given as a list, such as ["string", "null"], yields empty text, and the property is
    // then handled as plain text.
    return type != schema.end() && type->is_string() ? QString::fromStdString(type->get<std::string>()) : QString();
}

// An array counts as a keyword list as soon as its items are objects; the fields of those objects
// are not looked at.
bool isKeywordList(const nlohmann::ordered_json &schema)
{
    if (typeOf(schema) != QStringLiteral("array"))
        return false;
    const auto items = schema.find("items");
    return items != schema.end() && items->is_object() && typeOf(*items) == QStringLiteral("object");
}

QString optionNameOf(const ToolCatalogEntry &entry, const QString &property)
{
    // A name set in the catalogue wins. Otherwise underscores become hyphens, so "max_results" is
    // typed as "--max-results".
    for (const auto &[name, option] : entry.optionNames) {
        if (name == property)
            return option;
    }
    // replace() changes the text in place, hence the copy of the const parameter.
    QString name = property;
    return name.replace(u'_', u'-');
}

std::optional<QString> descriptionOf(const nlohmann::ordered_json &schema)
{
    const auto description = schema.find("description");
    if (description == schema.end() || !description->is_string())
        return std::nullopt;
    return QString::fromStdString(description->get<std::string>());
}

std::optional<QString> withSuffix(const std::optional<QString> &description, const char *suffix)
{
    // The suffixes begin with a space; trimming removes it when there is no description before
    // them.
    return (description.value_or(QString()) + QString::fromUtf8(suffix)).trimmed();
}

QStringList enumOf(const nlohmann::ordered_json &schema)
{
    QStringList values;
    const auto allowed = schema.find("enum");
    if (allowed == schema.end() || !allowed->is_array())
        return values;
    for (const auto &value : *allowed)
        values +=
            value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    return values;
}

const nlohmann::ordered_json *propertySchema(const std::vector<std::pair<QString, nlohmann::ordered_json>> &properties,
                                             const QString &name)
{
    for (const auto &[property, schema] : properties) {
        // The result points into the given vector, so callers must keep that vector alive while
        // they use it.
        if (property == name)
            return &schema;
    }
    return nullptr;
}

std::optional<qint64> readInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype digitsFrom = trimmed.front() == u'+' || trimmed.front() == u'-' ? 1 : 0;
    // A sign with no digits after it is no number.
    if (digitsFrom == trimmed.size())
        return std::nullopt;
    // Admits the digits 0 to 9 only, so "1,000", "1e3" and "0x10" are refused.
    for (qsizetype index = digitsFrom; index < trimmed.size(); ++index) {
        if (trimmed.at(index) < u'0' || trimmed.at(index) > u'9')
            return std::nullopt;
    }
    bool read = false;
    const qint64 value = trimmed.toLongLong(&read);
    // A number beyond 64 bits passes the digit test but fails here: 9223372036854775808 is one too
    // large and gives no value.
    return read ? std::optional<qint64>(value) : std::nullopt;
}

nlohmann::json singleValue(const QString &property, const nlohmann::ordered_json &schema, const QString &text)
{
    if (typeOf(schema) == QStringLiteral("integer")) {
        const auto value = readInteger(text);
        if (!value)
            throw ConsoleUsageError(consoleTexts().wrongValue + u' ' + property + QStringLiteral(": ") + text, nullptr);
        return *value;
    }
    // Types other than integer are passed on as typed, without a check against the schema's enum
    // at this point.
    return text.toStdString();
}

nlohmann::json keywordObject(const QString &keyword, const QString &market)
{
    return {{"keyword", keyword.trimmed().toStdString()}, {"market", market.trimmed().toStdString()}};
}

nlohmann::json listValues(const nlohmann::ordered_json &schema, const QStringList &texts)
{
    nlohmann::json list = nlohmann::json::array();
    const bool keywords = isKeywordList(schema);
    for (const QString &text : texts) {
        if (!keywords) {
            list.push_back(text.toStdString());
            continue;
        }
        // The last "@" splits, so a phrase may contain one itself: "a@b@us" is the phrase "a@b" in
        // market "us".
        const qsizetype at = text.lastIndexOf(u'@');
        // Both sides need at least one character. "red shoes@us" has 12 characters and its "@" at
        // 9, within 1 to 10. "shoes@" has 6 and its "@" at 5, above the limit of 4, so it is
        // refused, as is a text without "@".
        if (at < 1 || at > text.size() - 2)
            throw ConsoleUsageError(consoleTexts().keywordForm, nullptr);
        list.push_back(keywordObject(text.left(at), text.mid(at + 1)));
    }
    return list;
}

nlohmann::json meanings(const QStringList &texts)
{
    nlohmann::json object = nlohmann::json::object();
    for (const QString &text : texts) {
        // The first "=" splits, so "a=b=c" gives "a" the meaning "b=c". An empty meaning is
        // accepted, an empty phrase is not, and a phrase given twice keeps its last meaning.
        const qsizetype equals = text.indexOf(u'=');
        if (equals < 1)
            throw ConsoleUsageError(consoleTexts().meaningForm, nullptr);
        object[text.left(equals).trimmed().toStdString()] = text.mid(equals + 1).trimmed().toStdString();
    }
    return object;
}

} // namespace

const ToolCatalogEntry *findConsoleCommand(const QString &word)
{
    const auto &catalog = toolCatalog();
    // The word must match exactly, including case; an unknown one gives null.
    const auto found = std::find_if(catalog.begin(), catalog.end(),
                                    [&](const ToolCatalogEntry &entry) { return entry.command == word; });
    return found == catalog.end() ? nullptr : &*found;
}

std::optional<QString> keywordListProperty(const ToolCatalogEntry &entry)
{
    for (const auto &[property, schema] : toolProperties(entry)) {
        // A positional list is skipped because it takes its words directly, as phrase@market; the
        // first other keyword list is the one that receives loose phrases.
        if (isKeywordList(schema) && !entry.positionalArguments.contains(property))
            return property;
    }
    return std::nullopt;
}

bool needsMarketOption(const ToolCatalogEntry &entry)
{
    // Loose words carry no market of their own, so a keyword list calls for the extra option
    // unless the tool already has a property of that name.
    if (!keywordListProperty(entry))
        return false;
    const auto properties = toolProperties(entry);
    return !propertySchema(properties, marketOption);
}

ConsoleOptions buildConsoleOptions(const ToolCatalogEntry &entry)
{
    ConsoleOptions options;
    for (const auto &[property, schema] : toolProperties(entry)) {
        // Positional properties get no option, so an argument cannot be set in both ways.
        if (entry.positionalArguments.contains(property))
            continue;
        ConsoleOption option;
        option.name = optionNameOf(entry, property);
        option.property = property;
        option.description = descriptionOf(schema);
        const QString type = typeOf(schema);
        if (type == QStringLiteral("boolean")) {
            option.kind = EConsoleOptionKind::flag;
        } else if (isKeywordList(schema)) {
            // This case must come before the plain array below, since a keyword list is an array
            // too.
            option.kind = EConsoleOptionKind::repeatable;
            option.valueHint = QStringLiteral("phrase@market");
            option.splitsCommas = true;
            option.description = withSuffix(option.description, " As phrase@market.");
        } else if (type == QStringLiteral("array")) {
            option.kind = EConsoleOptionKind::repeatable;
            option.splitsCommas = true;
        } else if (type == QStringLiteral("object")) {
            option.kind = EConsoleOptionKind::repeatable;
            option.valueHint = QStringLiteral("phrase=meaning");
            option.description = withSuffix(option.description, " As phrase=meaning, again for each.");
        } else if (type == QStringLiteral("integer")) {
            option.valueHint = QStringLiteral("n");
        } else {
            // Only properties that reach this last case offer their enum as allowed values.
            option.allowedValues = enumOf(schema);
        }
        options.push_back(std::move(option));
    }
    if (needsMarketOption(entry)) {
        ConsoleOption market;
        // The property name stays empty, which lets parseConsoleArguments() recognise that this
        // option belongs to no schema.
        market.name = marketOption;
        market.description = QStringLiteral("The market of the phrases typed as words after the others.");
        options.push_back(std::move(market));
    }
    return options;
}

nlohmann::json parseConsoleArguments(const ToolCatalogEntry &entry, const QStringList &words)
{
    const ConsoleOptions options = buildConsoleOptions(entry);
    ParsedConsoleWords parsed;
    try {
        parsed = parseConsoleWords(options, words);
    } catch (const ConsoleOptionError &error) {
        // Adds the command's entry, which the word parser does not receive.
        throw ConsoleUsageError(error.message(), &entry);
    }
    const ConsoleTexts texts = consoleTexts();
    const auto properties = toolProperties(entry);
    nlohmann::json arguments = nlohmann::json::object();
    QStringList plain = parsed.plain;

    for (const QString &name : entry.positionalArguments) {
        const nlohmann::ordered_json *schema = propertySchema(properties, name);
        // Too few words are no error yet; the check of required names at the end decides whether
        // one was needed.
        if (!schema || plain.isEmpty())
            continue;
        if (typeOf(*schema) == QStringLiteral("array")) {
            arguments[name.toStdString()] = listValues(*schema, plain);
            // An array takes the words that remain, so positional names after it get none. With a
            // text "a" before an array "b", the words x y z give a = "x" and b = ["y", "z"].
            plain.clear();
        } else {
            arguments[name.toStdString()] = singleValue(name, *schema, plain.takeFirst());
        }
    }

    for (const ConsoleOption &option : options) {
        const nlohmann::ordered_json *schema = propertySchema(properties, option.property);
        if (!schema)
            continue; // the added --market sets no argument of its own
        const std::string key = option.property.toStdString();
        const QString type = typeOf(*schema);
        if (type == QStringLiteral("boolean")) {
            // A flag that was not typed sets no argument, which keeps "not given" distinct from
            // false.
            if (const auto flag = parsed.flags.find(option.name); flag != parsed.flags.end())
                arguments[key] = flag->second;
            continue;
        }
        const auto given = parsed.values.find(option.name);
        if (given == parsed.values.end())
            continue;
        if (type == QStringLiteral("array"))
            arguments[key] = listValues(*schema, given->second);
        else if (type == QStringLiteral("object"))
            arguments[key] = meanings(given->second);
        else
            arguments[key] = singleValue(option.property, *schema, given->second.value(0));
    }

    // Runs after the options so that loose phrases are appended to those given by option. If the
    // keyword option gave "a@us", then the word "b" with "--market uk" adds b in market uk as a
    // second entry.
    if (const auto keywordList = keywordListProperty(entry); keywordList && !plain.isEmpty()) {
        QString market;
        if (needsMarketOption(entry)) {
            if (const auto given = parsed.values.find(marketOption); given != parsed.values.end())
                market = given->second.value(0).trimmed();
        }
        // Loose phrases are refused without a market taken from the added option.
        if (market.isEmpty())
            throw ConsoleUsageError(texts.phrasesMarket, &entry);
        nlohmann::json &list = arguments[keywordList->toStdString()];
        // The lookup creates a null entry when the option was not used, and that must become an
        // array before anything is appended.
        if (!list.is_array())
            list = nlohmann::json::array();
        for (const QString &word : std::as_const(plain))
            list.push_back(keywordObject(word, market));
        plain.clear();
    }

    // Words that no step has taken are reported instead of being dropped silently.
    if (!plain.isEmpty())
        throw ConsoleUsageError(texts.wrongValue + QStringLiteral(": ") + plain.join(u' '), &entry);

    // Comes last because positional words, options and loose phrases can each supply a required
    // argument. The message shows how to type the first missing one, as "<name>" or with its
    // option name.
    for (const QString &name : toolRequired(entry)) {
        if (arguments.contains(name.toStdString()))
            continue;
        const QString form = entry.positionalArguments.contains(name)
            ? u'<' + name + u'>'
            : QStringLiteral("--") + optionNameOf(entry, name);
        throw ConsoleUsageError(texts.missing + u' ' + form, &entry);
    }
    return arguments;
}

} // namespace quorvel
