#pragma once

#include "app/core/util/enum_names.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorvel {

// What an action does to the stored data.
QUORVEL_ENUM(EActionEffect, reads, changes, destroys)

// Everything the outside world learns about one action: the chat, the MCP server and
// the console tool all read it from here. It holds no behaviour.
struct ToolCatalogEntry
{
    QString name;
    QString title;
    QString description;
    nlohmann::ordered_json inputSchema;
    EActionEffect effect = EActionEffect::reads;
    bool openWorld = false;
    bool idempotent = false;
    bool startsTask = false;
    bool spendsAi = false;
    bool asksSources = false;
    QString command;
    QStringList positionalArguments;
    // Argument name to console option name, where the option is not the name with "-".
    std::vector<std::pair<QString, QString>> optionNames;
};

// The 52 actions, in their fixed order.
const std::vector<ToolCatalogEntry> &toolCatalog();
// The entries that only read: what the chat runs at once.
const std::vector<const ToolCatalogEntry *> &readTools();
// The entries that change or destroy data, less backup_restore: what the chat may propose.
const std::vector<const ToolCatalogEntry *> &changeTools();

// Names compare exactly.
const ToolCatalogEntry *findReadTool(const QString &name);
const ToolCatalogEntry *findTool(const QString &name);
// Any entry of the catalogue by its exact name.
const ToolCatalogEntry *findCatalogEntry(const QString &name);

// The schema's "required" names; empty when it has none.
QStringList toolRequired(const ToolCatalogEntry &entry);
// The schema's properties that are objects, in the schema's order.
std::vector<std::pair<QString, nlohmann::ordered_json>> toolProperties(const ToolCatalogEntry &entry);

// The MCP annotations of an entry.
struct ToolAnnotations
{
    QString title;
    bool readOnly = false;
    bool destructive = false;
    bool idempotent = false;
    bool openWorld = false;
};

// One pair per entry, in catalogue order; the MCP server makes one tool of each.
std::vector<std::pair<ToolAnnotations, const ToolCatalogEntry *>> toolCatalogToMcpTools();

// The notes that the tool list and the console's help add after a description.
QString asksSourcesNote();
QString spendsAiNote();

} // namespace quorvel
