/*
 * Writes both onboarding flags in turn and turns a PreferenceError into a notice and a false
 * result; other exceptions pass through.
 */
#include "app/ui/settings/development_actions.h"

#include "app/core/prefs/preference_store.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/settings/settings_page_use_cases.h"

namespace quorvel {

bool showOnboardingAgain(const WritePagePreferenceUseCase &write, NoticeService *notices)
{
    try {
        write(onboardingIntroKey, false);
        write(onboardingGuideKey, false);
    } catch (const PreferenceError &error) {
        // Without a notice service the failure shows in the result alone.
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

} // namespace quorvel
