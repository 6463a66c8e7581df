#include "app/app_start.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/shared/confirm_dialog.h"

#include <QApplication>

namespace quorvel {

void addScreenSteps(StartupOptions &options)
{
    options.prepareScreens = [] {
        registerAppFonts();
        // One style for the whole app: the dialogs, menus and stock widgets no screen
        // styles one by one take the look too.
        QApplication::setStyle(sharedAppStyle());
    };
    options.quitQuestion = &confirmWithDialog;
}

} // namespace quorvel
