#pragma once

#include "app/core/exchange/sheet_table.h"

#include <QByteArray>

namespace quorvel {

// The cell as delimited text: days as "yyyy-MM-dd"; a text a spreadsheet would run
// as a formula ("=", "+", "-", "@" first) gets a leading "'"; quoted, inner quotes
// doubled, when it holds the separator, a quote or a line break.
QString delimitedCellText(const SheetValue &value, QChar separator);

// The head row and the rows, one line each, every line ending with "\r\n".
QString delimitedTableText(const SheetTable &table, QChar separator);

// The table as a CSV file: UTF-8 with a byte-order mark, commas.
QByteArray csvFileBytes(const SheetTable &table);

// A CSV file written line by line, byte for byte as csvFileBytes writes a table: for rows
// that are never held as a table.
class CsvFileWriter
{
public:
    explicit CsvFileWriter(qsizetype expectedLines = 0);
    void addHeads(const QStringList &heads);
    void addLine(const SheetValue *cells, qsizetype count);
    // Lines that open with the same cells (a keyword's days): their text with the separator
    // after it, made once by leadText, then each line's other cells, at least one.
    static QByteArray leadText(const SheetValue *cells, qsizetype count);
    void addLine(QByteArrayView lead, const SheetValue *cells, qsizetype count);
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

} // namespace quorvel
