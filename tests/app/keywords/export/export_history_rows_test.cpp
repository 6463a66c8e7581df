// The history rows of a keyword export, cell by cell, and the CSV file written from them a
// keyword at a time, byte for byte as the same rows written whole: texts beyond ASCII, texts
// that need quotes or a guard against formulas, a day key that is not a date, days without a
// place or numbers, a keyword without days and an idea without places.
#include "app/core/exchange/delimited_text.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/export/keyword_export_table.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

KeywordWithHistory entryOf(const QString &phrase, const QString &market, std::vector<KeywordHistoryDay> history)
{
    KeywordWithHistory entry;
    entry.row.keyword.uid = phrase + market;
    entry.row.keyword.phrase = phrase;
    entry.row.keyword.marketCode = market;
    entry.row.editSearch().day = history.empty() ? std::nullopt : std::optional<QString>(history.back().day);
    entry.history = std::move(history);
    return entry;
}

KeywordExportData exportData(EAppKind kind)
{
    KeywordExportData data;
    data.app.id = QStringLiteral("app");
    data.app.name = QStringLiteral("Habit Tracker");
    data.app.kind = kind;
    data.app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    data.entries.push_back(
        entryOf(QStringLiteral("habit, daily"), QStringLiteral("us"),
                {{QStringLiteral("2026-12-30"), 3, 41, 57}, {QStringLiteral("2026-12-31"), {}, 40, {}}}));
    data.entries.push_back(entryOf(QStringLiteral("never searched"), QStringLiteral("us"), {}));
    data.entries.push_back(entryOf(QString::fromUtf8("gew\xc3\xb6hnung \"pro\""), QStringLiteral("de"),
                                   {{QStringLiteral("2026-12-31"), 12, {}, 8}}));
    data.entries.push_back(
        entryOf(QStringLiteral("=streak"), QStringLiteral("de"), {{QStringLiteral("not a day"), 1, 2, 3}}));
    return data;
}

using Row = std::vector<SheetValue>;

std::vector<Row> historyRows(const KeywordExportData &data)
{
    std::vector<Row> rows;
    forEachHistoryRow(data, machineExportColumn(),
                      [&rows](const SheetValue *cells, qsizetype count) { rows.emplace_back(cells, cells + count); });
    return rows;
}

QByteArray historyFileOfArchive(const QByteArray &bytes)
{
    archive::ZipArchive zip = archive::readZipArchive(
        archive::ByteSpan(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
    for (archive::ZipEntry &entry : zip) {
        if (entry.name != "history.csv")
            continue;
        const std::optional<archive::ByteBlock> content = archive::entryContentBytes(entry);
        if (!content)
            return {};
        return QByteArray(reinterpret_cast<const char *>(content->data()), qsizetype(content->size()));
    }
    return {};
}

TEST(ExportHistoryRows, HoldEveryCellOfEachDay)
{
    const QString us = marketByCode(QStringLiteral("us"))->country;
    const QString de = marketByCode(QStringLiteral("de"))->country;
    const QString umlaut = QString::fromUtf8("gew\xc3\xb6hnung \"pro\"");
    const SheetValue none;
    const std::vector<Row> app = {
        {QStringLiteral("habit, daily"), QStringLiteral("us"), us, QDate(2026, 12, 30), qint64(3), qint64(41),
         qint64(57)},
        {QStringLiteral("habit, daily"), QStringLiteral("us"), us, QDate(2026, 12, 31), none, qint64(40), none},
        {umlaut, QStringLiteral("de"), de, QDate(2026, 12, 31), qint64(12), none, qint64(8)},
        {QStringLiteral("=streak"), QStringLiteral("de"), de, QStringLiteral("not a day"), qint64(1), qint64(2),
         qint64(3)},
    };
    EXPECT_EQ(historyRows(exportData(EAppKind::mine)), app);
    // An idea has no place: the rank column is left out.
    std::vector<Row> idea = app;
    for (Row &row : idea)
        row.erase(row.begin() + 4);
    EXPECT_EQ(historyRows(exportData(EAppKind::idea)), idea);
}

TEST(ExportHistoryRows, CsvFileIsTheRowsWrittenWhole)
{
    for (const EAppKind kind : {EAppKind::mine, EAppKind::idea}) {
        SCOPED_TRACE(int(kind));
        const KeywordExportData data = exportData(kind);
        SheetTable whole;
        whole.heads = historySheetHeads(data, machineExportColumn());
        whole.rows = historyRows(data);
        const QByteArray written = historyFileOfArchive(
            keywordExportBytes(data, EExportFormat::csv, true, QDateTime(QDate(2026, 12, 31), QTime(9, 0), Qt::UTC)));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written, csvFileBytes(whole));
        // The texts that need it are quoted and guarded as the whole rows' writer does.
        EXPECT_TRUE(written.contains("\"habit, daily\",us,"));
        EXPECT_TRUE(written.contains("'=streak,de,"));
    }
}

} // namespace
} // namespace quorvel
