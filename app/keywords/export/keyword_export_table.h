#pragma once

#include "app/core/exchange/sheet_table.h"
#include "app/keywords/export/keyword_export_json.h"

#include <functional>

namespace quorvel {

// The text converters a keyword export applies to its heads and to the cells that show
// a stored value by name or a truth value.
struct ExportColumn
{
    std::function<QString(const QString &key)> header; // key "rank_before"
    // A stored value by its group ("move", "verdict", "ideaVerdict", "listing", "proof")
    // and its stored name ("fell_out", "solid", ...).
    std::function<QString(const QString &group, const QString &name)> valueName;
    std::function<QString(const AppCard &rival)> rankHeader;
    std::function<QString(bool value)> truth;
    std::function<QString(const QString &key)> historyHeader;
    // The volume or difficulty head joined with the name of the source that leads it.
    std::function<QString(const QString &header, const QString &source)> headerWithSource;
    std::function<QString(const QString &code)> country; // of a market code
    std::function<QString(EStore store)> store;
    QString keywordsSheet;
    QString historySheet;
    bool machineExtras = false; // the columns "market" and "meaning_language"
};

// Keys and stored values as they are: the CSV files.
const ExportColumn &machineExportColumn();
// The texts of the interface's language: the workbook.
ExportColumn displayExportColumn();

// The keyword export's two tables: a row per keyword in a country, and a row per
// keyword and day with a scan.
struct KeywordExportTable
{
    SheetTable keywords;
    SheetTable history;
};

KeywordExportTable keywordExportTable(const KeywordExportData &data, const ExportColumn &form);

// The keywords table alone.
SheetTable keywordExportKeywords(const KeywordExportData &data, const ExportColumn &form);

// The history table's heads, its number of rows, and its rows one by one as the table holds
// them, for a file written row by row: a year of a heavy user's history is millions of rows.
QStringList historySheetHeads(const KeywordExportData &data, const ExportColumn &form);
size_t historyRowCount(const KeywordExportData &data);
void forEachHistoryRow(const KeywordExportData &data, const ExportColumn &form,
                       const std::function<void(const SheetValue *cells, qsizetype count)> &take);
// The same rows keyword by keyword: `lead` hears the cells each of a keyword's rows opens
// with (the keyword, its market, its country) once, before its days; `day` the cells of each
// day after them. A keyword without days gives neither.
void forEachHistoryDay(const KeywordExportData &data, const ExportColumn &form,
                       const std::function<void(const SheetValue *cells, qsizetype count)> &lead,
                       const std::function<void(const SheetValue *cells, qsizetype count)> &day);

// The JSON export: format "quorvel-export", version 1, the app and its keyword objects.
nlohmann::ordered_json keywordExportDocument(const KeywordExportData &data, bool withHistory,
                                             const QDateTime &exportedAt);

// The document's text, byte for byte as its dump(2): each keyword object dumped alone, its
// history's days written straight into the text (a year of them is millions of objects).
QByteArray keywordExportDocumentText(const KeywordExportData &data, bool withHistory, const QDateTime &exportedAt);

} // namespace quorvel
