#pragma once
// The console's usage and help texts, from the catalogue. English only.
#include "app/ai/actions/tool_catalog.h"

#include <QString>

namespace quorvel {

// Lines joined by line feeds, no line feed at the end.
QString generalUsage();
QString commandHelp(const ToolCatalogEntry &entry);
QString commandUsageLine(const ToolCatalogEntry &entry);

} // namespace quorvel
