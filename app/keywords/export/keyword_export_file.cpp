/*
 * Turns export data into the bytes of one file and saves them from a worker thread.
 * keywordExportBytes builds all three formats and can be called on its own; writeKeywordExport
 * first settles the path and the moment, then runs the building and the save as one task. The
 * bytes are complete in memory before the save starts, so a stop or an error while building
 * touches no file.
 */
#include "app/keywords/export/keyword_export_file.h"

#include "app/core/tasks/cancel_token.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/csv_archive.h"
#include "app/core/exchange/delimited_text.h"
#include "app/core/exchange/saved_file.h"
#include "app/core/util/worker_result.h"
#include "app/core/exchange/xlsx_workbook.h"
#include "app/keywords/export/keyword_export_table.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace quorvel {

namespace {

void throwWhenStopped(const CancelToken *cancel)
{
    if (cancel && cancel->isCancelled())
        throw ExportCancelled();
}

} // namespace

QString keywordExportExtension(EExportFormat format, bool withHistory)
{
    switch (format) {
    case EExportFormat::xlsx:
        return QStringLiteral("xlsx");
    case EExportFormat::csv:
        return withHistory ? QStringLiteral("zip") : QStringLiteral("csv");
    case EExportFormat::json:
        return QStringLiteral("json");
    }
    // Reached only by a value outside the three listed formats.
    return QStringLiteral("xlsx");
}

QByteArray keywordExportBytes(const KeywordExportData &data, EExportFormat format, bool withHistory,
                              const QDateTime &now, const CancelToken *cancel)
{
    throwWhenStopped(cancel);
    QByteArray bytes;
    switch (format) {
    case EExportFormat::xlsx: {
        // Made anew for each workbook, as its words follow the translations in use; the CSV takes
        // the fixed machine form instead.
        const ExportColumn form = displayExportColumn();
        const SheetTable keywords = keywordExportKeywords(data, form);
        // This count is also given to startSheet ahead of the rows, so historyRowCount has to
        // agree with what forEachHistoryRow hands out.
        const qint64 days = qint64(historyRowCount(data));
        // Tested before the workbook is begun, with one row more for the heads: 10 keywords of 30
        // days each need 11 rows on the first sheet and 301 on the second.
        for (const qint64 rows : {qint64(keywords.rows.size()), withHistory ? days : 0})
            if (rows + 1 > maxSheetRows)
                throw SheetTooLongError(rows + 1);
        XlsxWorkbookWriter workbook(cancel);
        workbook.addSheet(keywords);
        if (withHistory) {
            // The history goes straight into its sheet, row by row.
            workbook.startSheet(form.historySheet, historySheetHeads(data, form), days);
            forEachHistoryRow(data, form,
                              [&workbook](const SheetValue *cells, qsizetype count) { workbook.addRow(cells, count); });
        }
        bytes = workbook.finish();
        break;
    }
    case EExportFormat::csv: {
        const ExportColumn &form = machineExportColumn();
        SheetTable keywords = keywordExportKeywords(data, form);
        throwWhenStopped(cancel);
        if (!withHistory) {
            bytes = csvFileBytes(keywords);
            break;
        }
        // The history goes straight into its file, row by row.
        CsvFileWriter history(qsizetype(historyRowCount(data)) + 1);
        history.addHeads(historySheetHeads(data, form));
        // A keyword's cells open each of its days' lines: written once, copied as bytes.
        QByteArray lead;
        // The first function runs once for a keyword, before its days, so the second finds that
        // keyword's lead already in place.
        forEachHistoryDay(
            data, form,
            [&lead](const SheetValue *cells, qsizetype count) { lead = CsvFileWriter::leadText(cells, count); },
            [&history, &lead](const SheetValue *cells, qsizetype count) { history.addLine(lead, cells, count); });
        throwWhenStopped(cancel);
        std::vector<CsvFile> files;
        files.push_back({keywords.name, csvFileBytes(keywords)});
        files.push_back({form.historySheet, history.take()});
        bytes = csvArchiveBytes(std::move(files));
        break;
    }
    case EExportFormat::json:
        bytes = keywordExportDocumentText(data, withHistory, now);
        break;
    }
    // A stop that comes during the building throws the finished bytes away, so the caller has
    // nothing to save.
    throwWhenStopped(cancel);
    return bytes;
}

QCoro::Task<QString> writeKeywordExport(KeywordExportData data, EExportFormat format, bool withHistory, QString path,
                                        std::shared_ptr<CancelToken> cancel)
{
    // The extension follows the history as well as the format: a CSV export with history and the
    // path "words" goes to "words.zip".
    const QString target = pathWithExtension(expandedHomePath(path), keywordExportExtension(format, withHistory));
    // Taken before the worker starts, so the document carries the time of the request and not that
    // of the end of the work.
    const QDateTime now = appClock().now();
    // The task owns the data and a share of the token, so it doesn't depend on the caller keeping
    // either.
    QFuture<void> work = QtConcurrent::run([data = std::move(data), format, withHistory, target, now, cancel] {
        const QByteArray bytes = keywordExportBytes(data, format, withHistory, now, cancel.get());
        saveFileBytes(target, bytes);
    });
    // The path is given back only after the worker has ended, when the file is there to be opened.
    auto waiting = awaitWorkerResult(std::move(work));
    co_await waiting;
    co_return target;
}

} // namespace quorvel
