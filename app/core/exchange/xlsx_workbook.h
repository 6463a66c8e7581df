#pragma once

#include "app/core/exchange/sheet_table.h"

#include <QByteArray>

#include <stdexcept>

namespace quorvel {

class CancelToken;

// A sheet holds more rows than a workbook sheet can.
class SheetTooLongError : public std::runtime_error
{
public:
    explicit SheetTooLongError(qint64 rows);
    qint64 rows() const { return m_rows; }

private:
    qint64 m_rows;
};

// The sheets as an Office Open XML workbook: texts as shared strings (never formulas),
// numbers as numbers, days as dates; each sheet's head row frozen with a filter on it.
// Raises SheetTooLongError past maxSheetRows, ExportCancelled when the token is set.
QByteArray xlsxWorkbookBytes(const std::vector<SheetTable> &sheets, const CancelToken *cancel = nullptr);

// A sheet name a workbook accepts: the characters []:*?/\ replaced, at most 31 long.
QString workbookSheetName(const QString &name);

} // namespace quorvel
