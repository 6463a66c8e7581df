#pragma once

// Actions of the settings page's development section that stand on the preferences alone.

#include <QString>

namespace quorvel {

class NoticeService;
struct WritePagePreferenceUseCase;

// The first-run flags the onboarding keeps.
inline const QString onboardingIntroKey = QStringLiteral("onboardingIntro");
inline const QString onboardingGuideKey = QStringLiteral("onboardingGuide");

// "Show again": writes the introduction's flag false, then the guide's. A failed write
// shows its text as an error notice and writes nothing after it. True when both were
// written.
bool showOnboardingAgain(const WritePagePreferenceUseCase &write, NoticeService *notices);

} // namespace quorvel
