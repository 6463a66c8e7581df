#pragma once
// What the keyword export and import screens reach of the app's services: the keyword
// store, the history's sources, the file chooser, the notices and the clipboard.
#include "app/keywords/history/keyword_row_history.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class FileChooserService;
class KeywordsStore;
class NoticeService;
class NumberColumnReader;
struct ImportNumbersFileUseCase;
struct KeywordExportUseCase;
class ServiceContainer;
class SettingsStore;

struct KeywordExchangeServices
{
    KeywordsStore *keywords = nullptr;
    NoticeService *notices = nullptr;
    FileChooserService *files = nullptr;
    RowHistorySources history;
    std::shared_ptr<KeywordExportUseCase> exportKeywords;
    // The text of the clipboard (CLIPBOARD), plain; empty when it holds none.
    std::function<QString()> clipboardText;
    // The numbers import: where the numbers and the file's source go, and the AI's reading
    // of the columns (none while the AI is not ready).
    std::shared_ptr<ImportNumbersFileUseCase> importNumbers;
    SettingsStore *settings = nullptr;
    std::function<std::shared_ptr<NumberColumnReader>()> columnReader;
};

KeywordExchangeServices keywordExchangeServicesOf(ServiceContainer &services);

} // namespace quorvel
