/*
 * Turns a sheet table into separated text: each value becomes plain text, is quoted where the
 * separator, a quote or a line break would split it, and joins its row's line. The heads take the
 * same path as the cells and form the first line.
 */
#include "app/files/exchange/delimited_text.h"

namespace quorvel {

namespace {

QString plainCellText(const SheetValue &value)
{
    if (const auto *text = std::get_if<QString>(&value)) {
        // Only text gets the apostrophe, which keeps a spreadsheet from evaluating "=A1" as a
        // formula; a qint64 of -5 stays "-5".
        static const QString formulaStarts = QStringLiteral("=+-@");
        if (!text->isEmpty() && formulaStarts.contains(text->front()))
            return QLatin1Char('\'') + *text;
        return *text;
    }
    if (const auto *whole = std::get_if<qint64>(&value))
        return QString::number(*whole);
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 gives 0.3.
    if (const auto *real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 15);
    if (const auto *day = std::get_if<QDate>(&value))
        return day->toString(Qt::ISODate);
    return {};
}

void appendLine(QString &out, const QStringList &cells, QChar separator)
{
    out += cells.join(separator);
    out += QStringLiteral("\r\n");
}

} // namespace

QString delimitedCellText(const SheetValue &value, QChar separator)
{
    QString text = plainCellText(value);
    // Inner quotes are doubled, so a"b becomes "a""b".
    if (text.contains(separator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QString delimitedTableText(const SheetTable &table, QChar separator)
{
    QString out;
    QStringList cells;
    for (const QString &head : table.heads)
        cells << delimitedCellText(head, separator);
    appendLine(out, cells, separator);
    for (const auto &row : table.rows) {
        cells.clear();
        for (const SheetValue &value : row)
            cells << delimitedCellText(value, separator);
        appendLine(out, cells, separator);
    }
    return out;
}

QByteArray csvFileBytes(const SheetTable &table)
{
    // The leading byte order mark lets spreadsheet programs recognise UTF-8.
    return QByteArrayLiteral("\xEF\xBB\xBF") + delimitedTableText(table, QLatin1Char(',')).toUtf8();
}

} // namespace quorvel
