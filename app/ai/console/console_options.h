#pragma once
// The console's own option parser: long options only, flags that "--no-" negates,
// single and repeatable values, and the option list of a command's help.
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvel {

enum class EConsoleOptionKind { flag, single, repeatable };

struct ConsoleOption
{
    QString name;
    // The argument of the action that the option sets.
    QString property;
    EConsoleOptionKind kind = EConsoleOptionKind::single;
    std::optional<QString> description;
    QString valueHint;
    QStringList allowedValues;
    bool splitsCommas = false;
};

using ConsoleOptions = std::vector<ConsoleOption>;

// The options that were given and the plain words, in their order.
struct ParsedConsoleWords
{
    std::map<QString, bool> flags;
    std::map<QString, QStringList> values;
    QStringList plain;
};

class ConsoleOptionError : public std::runtime_error
{
public:
    explicit ConsoleOptionError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Throws ConsoleOptionError with the parser's message.
ParsedConsoleWords parseConsoleWords(const ConsoleOptions &options, const QStringList &words);

// The option list of a help text; empty for no options.
QString optionsUsage(const ConsoleOptions &options);

} // namespace quorvel
