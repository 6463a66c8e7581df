#pragma once

#include "app/core/util/enums.h"
#include "app/keywords/export/keyword_export_json.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>

namespace quorvel {

class CancelToken;

// The extension a keyword export gets: a CSV export with its history is a ZIP of two files.
QString keywordExportExtension(EExportFormat format, bool withHistory);

// The export's bytes: the workbook in the interface's language, the CSV file (or the ZIP of
// "keywords.csv" and "history.csv"), or the JSON document. Raises ExportCancelled when the
// token is set, SheetTooLongError for a workbook sheet past its rows.
QByteArray keywordExportBytes(const KeywordExportData &data, EExportFormat format, bool withHistory,
                              const QDateTime &now, const CancelToken *cancel = nullptr);

// Builds and writes the export on a worker thread into the path (its extension added when
// missing); gives the path written. A stopped or failed export leaves no file.
QCoro::Task<QString> writeKeywordExport(KeywordExportData data, EExportFormat format, bool withHistory, QString path,
                                        std::shared_ptr<CancelToken> cancel);

} // namespace quorvel
