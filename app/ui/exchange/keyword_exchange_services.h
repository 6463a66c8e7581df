#pragma once
// What the keyword export and import screens reach of the app's services: the keyword
// store, the history's sources, the file chooser, the notices and the clipboard.
#include "app/keywords/history/keyword_row_history.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class FileChooserService;
class KeywordsStore;
class NoticeService;
class ServiceContainer;

struct KeywordExchangeServices
{
    KeywordsStore *keywords = nullptr;
    NoticeService *notices = nullptr;
    FileChooserService *files = nullptr;
    RowHistorySources history;
    // The text of the clipboard (CLIPBOARD), plain; empty when it holds none.
    std::function<QString()> clipboardText;
};

KeywordExchangeServices keywordExchangeServicesOf(ServiceContainer &services);

} // namespace quorvel
