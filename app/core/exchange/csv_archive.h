#pragma once

#include "app/core/exchange/sheet_table.h"

#include <QByteArray>

namespace quorvel {

// The tables as CSV files ("<name>.csv", UTF-8 with a byte-order mark, commas) in one ZIP.
QByteArray csvArchiveBytes(const std::vector<SheetTable> &tables);

// One CSV file of an archive, written already: its base name and bytes.
struct CsvFile
{
    QString name;
    QByteArray bytes;
};

// The files, each as "<name>.csv", in one ZIP.
QByteArray csvArchiveBytes(std::vector<CsvFile> files);

} // namespace quorvel
