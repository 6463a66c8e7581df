/*
 * Sorts command words into flags, values and plain words, and lays out the option list for help.
 * parseConsoleWords() walks the words once and hands those that begin with two dashes to
 * takeLongOption(), which may also consume the following word as a value. Results gather in one
 * ParsedConsoleWords, and the first bad word ends the parse with a ConsoleOptionError, so a caller
 * gets a complete result or none.
 */
#include "app/ai/console/console_options.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvel {

namespace {

// Names are compared exactly, case included, and the first match wins. The pointer leads into the
// vector and holds only while that stays unchanged.
const ConsoleOption *findOption(const ConsoleOptions &options, const QString &name)
{
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const ConsoleOption &option) { return option.name == name; });
    return found == options.end() ? nullptr : &*found;
}

QString quotedLong(const QString &name)
{
    return QStringLiteral("\"--") + name + u'"';
}

// Checks the pieces against the allowed values before it stores anything. With splitsCommas, "a,b"
// is checked and stored as "a" and "b"; without it the text stays one piece, comma included.
void takeValue(const ConsoleOption &option, const QString &value, ParsedConsoleWords &parsed)
{
    const QStringList pieces = option.splitsCommas ? value.split(u',') : QStringList{value};
    for (const QString &piece : pieces) {
        if (!option.allowedValues.isEmpty() && !option.allowedValues.contains(piece))
            throw ConsoleOptionError(u'"' + piece + QStringLiteral("\" is not an allowed value for option ") +
                                     quotedLong(option.name) + u'.');
    }
    QStringList &values = parsed.values[option.name];
    // A single option given twice keeps the later value, while a repeatable one collects the
    // values in the order typed.
    if (option.kind == EConsoleOptionKind::single)
        values = {pieces.value(0)};
    else
        values += pieces;
}

// A "--name" or "--name=value" word; false when the word is no long option at all.
bool takeLongOption(const ConsoleOptions &options, const QStringList &words, qsizetype &index,
                    ParsedConsoleWords &parsed)
{
    // The dot matches line feeds too, so a value after "=" may span several lines.
    static const QRegularExpression longForm(QStringLiteral("^--([a-zA-Z0-9_-]+)(=(.*))?$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const auto match = longForm.match(words.at(index));
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1);
    // "--name=" captures the "=" and so counts as given with an empty value, unlike a bare
    // "--name", which takes the next word.
    const bool hasValue = match.hasCaptured(2);
    if (const ConsoleOption *option = findOption(options, name)) {
        if (option->kind == EConsoleOptionKind::flag) {
            if (hasValue)
                throw ConsoleOptionError(QStringLiteral("Flag option ") + quotedLong(name) +
                                         QStringLiteral(" should not be given a value."));
            parsed.flags[name] = true;
            return true;
        }
        if (hasValue) {
            takeValue(*option, match.captured(3), parsed);
            return true;
        }
        if (index + 1 >= words.size())
            throw ConsoleOptionError(QStringLiteral("Missing argument for ") + quotedLong(name) + u'.');
        // The next word is taken as it stands, even when it begins with dashes. Moving the
        // caller's index keeps the loop in parseConsoleWords() from reading it a second time.
        takeValue(*option, words.at(++index), parsed);
        return true;
    }
    // Tried only after the full name found nothing, so an option whose own name begins with "no-"
    // is matched as itself first.
    if (name.startsWith(QStringLiteral("no-"))) {
        const QString positive = name.mid(3);
        if (const ConsoleOption *option = findOption(options, positive)) {
            if (option->kind != EConsoleOptionKind::flag)
                throw ConsoleOptionError(QStringLiteral("Cannot negate non-flag option ") + quotedLong(positive) +
                                         u'.');
            if (hasValue)
                throw ConsoleOptionError(QStringLiteral("Flag option ") + quotedLong(name) +
                                         QStringLiteral(" should not be given a value."));
            parsed.flags[positive] = false;
            return true;
        }
    }
    throw ConsoleOptionError(QStringLiteral("Could not find an option named ") + quotedLong(name) + u'.');
}

// "-x" and "-xyz" would name short options, of which there are none.
void refuseShortOptions(const QString &word)
{
    // Digits count as well, so "-5" is refused unless it follows a bare "--" or is taken as an
    // option's value. A lone "-" does not match and stays a plain word.
    static const QRegularExpression shortForm(QStringLiteral("^-([a-zA-Z0-9])"));
    const auto match = shortForm.match(word);
    if (!match.hasMatch())
        return;
    const QString letter = u'-' + match.captured(1);
    if (word.size() == 2)
        throw ConsoleOptionError(QStringLiteral("Could not find an option or flag \"") + letter +
                                 QStringLiteral("\"."));
    throw ConsoleOptionError(QStringLiteral("Could not find an option with short name \"") + letter +
                             QStringLiteral("\"."));
}

QString optionTitle(const ConsoleOption &option)
{
    QString title = option.kind == EConsoleOptionKind::flag ? QStringLiteral("--[no-]") : QStringLiteral("--");
    title += option.name;
    if (!option.valueHint.isEmpty())
        title += QStringLiteral("=<") + option.valueHint + u'>';
    return title;
}

// Drops blank lines at both ends but keeps those in the middle; no description gives an empty
// list.
QStringList descriptionLines(const std::optional<QString> &description)
{
    QStringList lines = description ? description->split(u'\n') : QStringList();
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

ParsedConsoleWords parseConsoleWords(const ConsoleOptions &options, const QStringList &words)
{
    ParsedConsoleWords parsed;
    for (qsizetype index = 0; index < words.size(); ++index) {
        const QString &word = words.at(index);
        // The separator itself is dropped and the rest is plain without further checks: "a -- --b"
        // gives the plain words "a" and "--b".
        if (word == QStringLiteral("--")) {
            parsed.plain += words.mid(index + 1);
            break;
        }
        // A word such as "--=x" has no valid name, so takeLongOption() gives false and the word
        // ends up among the plain ones.
        if (word.startsWith(QStringLiteral("--")) && takeLongOption(options, words, index, parsed))
            continue;
        if (!word.startsWith(QStringLiteral("--")))
            refuseShortOptions(word);
        parsed.plain += word;
    }
    return parsed;
}

QString optionsUsage(const ConsoleOptions &options)
{
    if (options.empty())
        return {};
    qsizetype widest = 0;
    for (const ConsoleOption &option : options)
        widest = std::max(widest, optionTitle(option).size());
    // Descriptions start four characters after the widest title: if that is "--market=<code>", 15
    // characters, the column is 19. Continuation lines and the allowed values are indented to the
    // same column.
    const qsizetype column = widest + 4;
    const QString indent(column, u' ');
    QStringList lines;
    for (const ConsoleOption &option : options) {
        const QStringList description = descriptionLines(option.description);
        // value(0) yields an empty text when there is no description, so the option still gets its
        // line.
        lines += optionTitle(option).leftJustified(column, u' ') + description.value(0);
        for (qsizetype line = 1; line < description.size(); ++line)
            lines += indent + description.at(line);
        if (!option.allowedValues.isEmpty())
            lines += indent + u'[' + option.allowedValues.join(QStringLiteral(", ")) + u']';
    }
    return lines.join(u'\n');
}

} // namespace quorvel
