#pragma once
// The export writers run on a worker thread and stopped by their cancel token.
#include "app/core/exchange/sheet_table.h"
#include "app/core/exchange/text_files.h"
#include "app/core/util/enums.h"

#include <QCoroTask>

#include <memory>

namespace quorvel {

class CancelToken;

// writeTextFilesBelow on a worker; gives the number of files written.
QCoro::Task<int> writeTextFilesOnWorker(QString folder, std::vector<TextFile> files,
                                        std::shared_ptr<CancelToken> cancel);

// One table as a workbook (xlsx) or one CSV file (csv) into the path, its extension
// added when missing; gives the path written. A stopped or failed write leaves no file.
QCoro::Task<QString> writeTableOnWorker(SheetTable table, EExportFormat format, QString path,
                                        std::shared_ptr<CancelToken> cancel);

} // namespace quorvel
