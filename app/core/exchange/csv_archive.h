#pragma once

#include "app/core/exchange/sheet_table.h"

#include <QByteArray>

namespace quorvel {

// The tables as CSV files ("<name>.csv", UTF-8 with a byte-order mark, commas) in one ZIP.
QByteArray csvArchiveBytes(const std::vector<SheetTable> &tables);

} // namespace quorvel
