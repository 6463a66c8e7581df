/*
 * Decides which onboarding stage shows and moves the user through the intro slides and guide
 * steps, using services that may be absent. Finishing or restarting writes the stored flags first
 * and changes the shared values only after the writes succeed; a failed write shows a notice
 * instead. The asynchronous reads feed the progress value and check a guarded pointer after
 * waiting, because the controller may be deleted meanwhile.
 */
#include "app/core/controllers/onboarding_controller.h"

#include "app/core/prefs/preference_store.h"
#include "app/core/settings/notice_service.h"

#include <QPointer>

#include <exception>

namespace quorvel {

namespace {

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

EOnboardingStage chooseOnboardingStage(bool introSeen, bool guideDone)
{
    // The intro outranks the guide: with introSeen false and guideDone true the intro still shows.
    if (!introSeen)
        return EOnboardingStage::intro;
    if (!guideDone)
        return EOnboardingStage::guide;
    return EOnboardingStage::app;
}

OnboardingController::OnboardingController(OnboardingServices services, NoticeService *notices, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_notices(notices)
{
    // Both flags start true so nothing flashes before the preferences are read; they are
    // read from memory, not awaited, so the first frame already knows the stage.
    const auto read = [this](const QString &key) {
        // A key without a stored value, or no reader at all, counts as false, so a first start
        // begins with the intro.
        return m_services.readBool ? m_services.readBool(key).value_or(false) : false;
    };
    introSeen.set(read(onboardingIntroPreference));
    guideDone.set(read(onboardingGuidePreference));
    if (m_services.currentSettings)
        settings.set(m_services.currentSettings());
    m_registry.registerReactiveFields({&introSeen, &guideDone, &introSlide, &guideStep, &settings, &noticePermission,
                                       &scanJobRefusal, &hasApps, &progress});
    if (m_services.scanJobRefusal) {
        scanJobRefusal.set(m_services.scanJobRefusal());
        // Watched only inside this branch because the callback calls scanJobRefusal without
        // testing it again.
        if (m_services.watchScanJob)
            m_services.watchScanJob(this, [this] { setUnlessDisposed(scanJobRefusal, m_services.scanJobRefusal()); });
    }
    if (m_services.watchSettings)
        m_services.watchSettings(this, [this](const AppSettings &next) {
            setUnlessDisposed(settings, next);
            refreshOnboardingProgress();
        });
    if (m_services.watchApps)
        m_services.watchApps(this, [this] { refreshOnboardingHasApps(); });
    // The task is not awaited: a QCoro task starts at the call and runs on by itself, so the
    // constructor can return while the apps are still loading.
    refreshOnboardingHasApps();
}

OnboardingController::~OnboardingController()
{
    dispose();
}

void OnboardingController::dispose()
{
    if (m_disposed)
        return;
    // Raised before the release starts, so the destructor's call after an explicit dispose() does
    // nothing.
    m_disposed = true;
    if (m_services.ai)
        m_services.ai->dispose();
    m_registry.dispose();
}

void OnboardingController::showError(const QString &text)
{
    if (m_notices)
        m_notices->showErrorNotice(text);
}

bool OnboardingController::writePreference(const QString &key, bool value)
{
    try {
        // A missing store takes the same path as a failed write: the handler below shows the
        // notice and the caller gets false.
        if (!m_services.writeBool)
            throw PreferenceError("The preferences cannot be saved: no preference store");
        m_services.writeBool(key, value);
    } catch (const std::exception &error) {
        showError(failureText(error));
        return false;
    }
    return true;
}

bool OnboardingController::finishOnboardingIntro()
{
    if (!writePreference(onboardingIntroPreference, true))
        return false;
    setUnlessDisposed(introSeen, true);
    return true;
}

bool OnboardingController::finishGuide(std::optional<EOnboardingHandoff> handoff)
{
    if (!writePreference(onboardingGuidePreference, true))
        return false;
    // Kept before guideDone changes, so a listener that answers the flag with
    // deliverPendingHandoff() already finds it.
    m_pendingHandoff = handoff;
    setUnlessDisposed(guideDone, true);
    return true;
}

bool OnboardingController::restartOnboarding()
{
    if (!writePreference(onboardingIntroPreference, false) || !writePreference(onboardingGuidePreference, false))
        return false;
    m_pendingHandoff.reset();
    m_dailyPassed = false;
    // Slide and step go back to their start before the flags drop, so a listener that shows the
    // intro again on introSeen finds the first slide.
    setUnlessDisposed(introSlide, 0);
    setUnlessDisposed(guideStep, EGuideStep::ai);
    if (m_services.ai && !m_disposed)
        m_services.ai->keepOnlyFound();
    setUnlessDisposed(introSeen, false);
    setUnlessDisposed(guideDone, false);
    refreshOnboardingProgress();
    return true;
}

void OnboardingController::introNext()
{
    // Slides count from zero: if kIntroSlides were 4, next on slide 3 would finish the intro and
    // next on slide 2 would show slide 3. When the finish cannot be stored, the last slide stays.
    if (introSlide.value() + 1 >= kIntroSlides)
        finishOnboardingIntro();
    else
        setUnlessDisposed(introSlide, introSlide.value() + 1);
}

void OnboardingController::introBack()
{
    if (introSlide.value() > 0)
        setUnlessDisposed(introSlide, introSlide.value() - 1);
}

void OnboardingController::introGoTo(int slide)
{
    if (slide >= 0 && slide < kIntroSlides)
        setUnlessDisposed(introSlide, slide);
}

QCoro::Task<void> OnboardingController::startOnboardingAiStep()
{
    QPointer<OnboardingController> self(this);
    m_dailyPassed = false;
    setUnlessDisposed(guideStep, EGuideStep::ai);
    refreshOnboardingProgress();
    if (m_services.ai && !m_disposed)
        m_services.ai->startSearch();
    // Both reads are started before either is awaited, so they overlap and the app list does not
    // wait for the permission.
    auto permission = readOnboardingNoticePermission();
    auto apps = refreshOnboardingHasApps();
    co_await permission;
    if (!self)
        co_return;
    co_await apps;
}

void OnboardingController::goToGuideStep(EGuideStep target)
{
    // Only going from the daily step to the first app counts as passing it; a jump there from the
    // AI step leaves dailyDone false. Progress is refreshed before the step changes, so listeners
    // to guideStep see the new state.
    if (guideStep.value() == EGuideStep::daily && target == EGuideStep::firstApp && !m_dailyPassed) {
        m_dailyPassed = true;
        refreshOnboardingProgress();
    }
    setUnlessDisposed(guideStep, target);
}

void OnboardingController::guideNext()
{
    switch (guideStep.value()) {
    case EGuideStep::ai:
        goToGuideStep(EGuideStep::daily);
        break;
    case EGuideStep::daily:
        goToGuideStep(EGuideStep::firstApp);
        break;
    // The last step has no next one; the guide ends through finishGuide().
    case EGuideStep::firstApp:
        break;
    }
}

void OnboardingController::guideBack()
{
    // Relies on the enumerators being numbered in guide order from zero. Going back keeps
    // m_dailyPassed, so a daily step once passed stays done.
    const int index = static_cast<int>(guideStep.value());
    if (index > 0)
        setUnlessDisposed(guideStep, static_cast<EGuideStep>(index - 1));
}

QCoro::Task<void> OnboardingController::refreshOnboardingHasApps()
{
    if (!m_services.allTrackedApps)
        co_return;
    QPointer<OnboardingController> self(this);
    // Carries the error text out of the handler, so the check for a deleted controller comes
    // before the notice. A failed read leaves hasApps as it was, and progress is still recomputed.
    QString failure;
    try {
        const std::vector<TrackedApp> apps = co_await m_services.allTrackedApps();
        if (!self)
            co_return;
        setUnlessDisposed(hasApps, !apps.empty());
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showError(failure);
    refreshOnboardingProgress();
}

QCoro::Task<void> OnboardingController::readOnboardingNoticePermission()
{
    if (!m_services.readNoticePermission)
        co_return;
    QPointer<OnboardingController> self(this);
    QString failure;
    try {
        const auto permission = co_await m_services.readNoticePermission();
        if (!self)
            co_return;
        // Reached only on success; after a failed read the last known permission stands.
        setUnlessDisposed(noticePermission, permission);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showError(failure);
    refreshOnboardingProgress();
}

QCoro::Task<void> OnboardingController::requestNoticePermission()
{
    QPointer<OnboardingController> self(this);
    if (m_services.requestNoticePermission) {
        QString failure;
        try {
            co_await m_services.requestNoticePermission();
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        // Needed even after a failed request, since both the notice and the read below use this
        // object.
        if (!self)
            co_return;
        if (!failure.isEmpty())
            showError(failure);
    }
    // Whatever the answer, the permission is read again.
    co_await readOnboardingNoticePermission();
}

void OnboardingController::refreshOnboardingProgress()
{
    // Built from what is in memory, without loading anything: hasApps is the result of the last
    // finished read, and the daily mark is lost with the controller.
    GuideProgress next;
    next.aiReady = m_services.ai && m_services.ai->aiReady();
    next.hasApp = hasApps.value();
    next.dailyDone = m_dailyPassed;
    setUnlessDisposed(progress, next);
}

void OnboardingController::deliverPendingHandoff()
{
    // Copied and cleared before the signal, so a slot that calls back in here finds nothing and
    // one handoff is not sent twice. After disposal it is dropped without a signal.
    const auto handoff = m_pendingHandoff;
    m_pendingHandoff.reset();
    if (handoff && !m_disposed)
        emit handoffStream(*handoff);
}

} // namespace quorvel
