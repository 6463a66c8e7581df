/*
 * Gathers what the keyword export and import screens need from the container into one struct.
 * Plain services are looked up and may come out null, which the dialogs test before they open,
 * while use cases are made once here and shared by the struct's copies.
 */
#include "app/ui/exchange/keyword_exchange_services.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvel {

KeywordExchangeServices keywordExchangeServicesOf(ServiceContainer &services)
{
    KeywordExchangeServices made;
    made.keywords = services.find<KeywordsStore>();
    made.notices = services.find<NoticeService>();
    made.files = services.find<FileChooserService>();
    made.history = rowHistorySources(services);
    // Reads the clipboard when called, not now, so a later paste sees the current text.
    made.clipboardText = [] {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
    };
    // A container without the exchange rows (a screen's test) gives the screens neither.
    if (services.kindOf<ImportNumbersFileUseCase>())
        made.importNumbers = services.make<ImportNumbersFileUseCase>();
    if (services.kindOf<KeywordExportUseCase>())
        made.exportKeywords = services.make<KeywordExportUseCase>();
    made.settings = services.find<SettingsStore>();
    // Kept as a function so that AI readiness is judged at each call. It holds the container by
    // reference, so the container must outlive the struct and its copies.
    if (services.kindOf<NumberColumnReader>())
        made.columnReader = [&services] { return services.make<NumberColumnReader>(); };
    return made;
}

} // namespace quorvel
