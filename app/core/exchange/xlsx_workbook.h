#pragma once

#include "app/core/exchange/sheet_table.h"

#include <QByteArray>

#include <memory>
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

// A workbook written sheet by sheet and row by row, byte for byte as xlsxWorkbookBytes
// writes the same tables: for rows that are never held as a table. The caller checks a
// sheet's rows against maxSheetRows before it starts it.
class XlsxWorkbookWriter
{
public:
    explicit XlsxWorkbookWriter(const CancelToken *cancel = nullptr);
    ~XlsxWorkbookWriter();
    void addSheet(const SheetTable &sheet);
    // A sheet of `rows` rows after its head row; addRow gives them in order.
    void startSheet(const QString &name, const QStringList &heads, qint64 rows);
    void addRow(const SheetValue *cells, qsizetype count);
    // Raises ExportCancelled when the token is set.
    QByteArray finish();

private:
    struct Parts;
    void endSheet();

    std::unique_ptr<Parts> m_parts;
    const CancelToken *m_cancel;
};

// A sheet name a workbook accepts: the characters []:*?/\ replaced, at most 31 long.
QString workbookSheetName(const QString &name);

} // namespace quorvel
