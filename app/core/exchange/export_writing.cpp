/*
 * Moves each export onto a Qt pool thread and awaits it in a coroutine; the worker owns its inputs
 * and shares the token, so neither hangs on the caller's frame.
 */
#include "app/core/exchange/export_writing.h"

#include "app/core/exchange/delimited_text.h"
#include "app/core/exchange/saved_file.h"
#include "app/core/exchange/xlsx_workbook.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/core/util/worker_result.h"

#include <QtConcurrent>

namespace quorvel {

QCoro::Task<int> writeTextFilesOnWorker(QString folder, std::vector<TextFile> files,
                                        std::shared_ptr<CancelToken> cancel)
{
    QFuture<int> work = QtConcurrent::run([folder = std::move(folder), files = std::move(files), cancel] {
        return writeTextFilesBelow(folder, files, cancel.get());
    });
    auto waiting = awaitWorkerResult(std::move(work));
    co_return co_await waiting;
}

QCoro::Task<QString> writeTableOnWorker(SheetTable table, EExportFormat format, QString path,
                                        std::shared_ptr<CancelToken> cancel)
{
    const bool workbook = format == EExportFormat::xlsx;
    // The home folder is put in before the extension is added: "~/a" as csv becomes the home path
    // with "/a.csv".
    const QString target =
        pathWithExtension(expandedHomePath(path), workbook ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    QFuture<void> work = QtConcurrent::run([table = std::move(table), workbook, target, cancel] {
        const QByteArray bytes = workbook ? xlsxWorkbookBytes({table}, cancel.get()) : csvFileBytes(table);
        // csvFileBytes takes no token, so this is the only stop check for CSV, and for both
        // formats the last before an older file is replaced.
        if (cancel && cancel->isCancelled())
            throw ExportCancelled();
        saveFileBytes(target, bytes);
    });
    auto waiting = awaitWorkerResult(std::move(work));
    co_await waiting;
    co_return target;
}

} // namespace quorvel
