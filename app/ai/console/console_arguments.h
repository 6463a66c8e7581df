#pragma once
// From the words of a console command line to the arguments of its action, by the
// action's argument schema.
#include "app/ai/actions/tool_catalog.h"
#include "app/ai/console/console_options.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace quorvel {

// A failure of the command line itself. With a command its help follows the message,
// without one the general usage does.
class ConsoleUsageError : public std::runtime_error
{
public:
    ConsoleUsageError(QString message, const ToolCatalogEntry *command)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message))
        , m_command(command)
    {}
    const QString &message() const { return m_message; }
    const ToolCatalogEntry *command() const { return m_command; }

private:
    QString m_message;
    const ToolCatalogEntry *m_command;
};

// The entry whose command word is the word, exactly; nullptr when none is.
const ToolCatalogEntry *findConsoleCommand(const QString &word);

// The first keyword-list property that is not positional, if any.
std::optional<QString> keywordListProperty(const ToolCatalogEntry &entry);
// Typed phrases need "--market": a keyword list and no "market" property.
bool needsMarketOption(const ToolCatalogEntry &entry);

ConsoleOptions buildConsoleOptions(const ToolCatalogEntry &entry);

// The action's arguments, or a ConsoleUsageError.
nlohmann::json parseConsoleArguments(const ToolCatalogEntry &entry, const QStringList &words);

} // namespace quorvel
