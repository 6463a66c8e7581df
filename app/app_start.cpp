#include "app/app_start.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/shared/confirm_dialog.h"

namespace quorvel {

void addScreenSteps(StartupOptions &options)
{
    options.prepareScreens = [] { registerAppFonts(); };
    options.quitQuestion = &confirmWithDialog;
}

} // namespace quorvel
