#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace quorvel {

// One cell of an exported table: empty, a text, a whole number, a real number or a day.
using SheetValue = std::variant<std::monostate, QString, qint64, double, QDate>;

// One table of an export: its name (the workbook's sheet, the CSV file's base name),
// the head row and the rows under it.
struct SheetTable
{
    QString name;
    QStringList heads;
    std::vector<std::vector<SheetValue>> rows;
};

// The most rows one workbook sheet holds, its head row included.
constexpr qint64 maxSheetRows = 1'048'576;

} // namespace quorvel
