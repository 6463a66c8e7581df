#include "app/core/exchange/delimited_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

// The CSV file is the table's delimited text as UTF-8 after a byte-order mark, whatever
// its cells hold: the file is written straight to bytes, the text form stays the reference.
TEST(CsvFile, IsTheDelimitedTextAsUtf8)
{
    const QChar lone[] = {QChar(0xD800), QLatin1Char('x')};
    const std::vector<SheetValue> cells = {
        SheetValue(),
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("a, b"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("line one\nline two"),
        QStringLiteral("carriage\rreturn"),
        QStringLiteral("=SUM(A1)"),
        QStringLiteral("+1"),
        QStringLiteral("-2, \"x\""),
        QStringLiteral("@home"),
        QStringLiteral("'quoted'"),
        QString(QChar(0)) + QStringLiteral("nul"),
        QStringLiteral("tab\there"),
        QStringLiteral("Ünïcödé, \"quoted\""),
        QStringLiteral("=рецепт"),
        QStringLiteral("🍕 pizza מתכון"),
        QString(lone, 2),
        qint64(0),
        qint64(-42),
        std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min(),
        3.25,
        1e-300,
        QDate(2026, 12, 30),
        QDate(1, 1, 1),
        QDate(9999, 12, 31),
        QDate(10000, 1, 1),
        QDate(-5, 3, 1),
        QDate(),
    };
    SheetTable table;
    table.name = QStringLiteral("t");
    table.heads = {QStringLiteral("keyword"), QStringLiteral("=head, \"x\""), QStringLiteral("страна")};
    // Each cell alone in a row, and all of them in one.
    for (const SheetValue &cell : cells)
        table.rows.push_back({cell});
    table.rows.push_back(cells);
    table.rows.push_back({});
    EXPECT_EQ(csvFileBytes(table),
              QByteArrayLiteral("\xEF\xBB\xBF") + delimitedTableText(table, QLatin1Char(',')).toUtf8());
    for (const SheetValue &cell : cells) {
        SheetTable one;
        one.rows.push_back({cell});
        EXPECT_EQ(csvFileBytes(one),
                  QByteArrayLiteral("\xEF\xBB\xBF") + delimitedTableText(one, QLatin1Char(',')).toUtf8())
            << delimitedCellText(cell, QLatin1Char(',')).toStdString();
    }
}

} // namespace
} // namespace quorvel
