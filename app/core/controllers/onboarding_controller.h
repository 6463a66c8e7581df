#pragma once

// The first start's state: which stage shows (intro, guide, the app), the intro's slide,
// the guide's step and its progress, and the hand-off to the app once the guide has faded
// out. The two stage flags are preferences; everything else lives for the run.

#include "app/core/controllers/disposables_registry.h"
#include "app/core/db/apps_repository.h"
#include "app/core/lifecycle/notice_permission.h"
#include "app/core/settings/app_settings.h"
#include "app/core/util/enum_names.h"
#include "app/core/util/reactive_value.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class NoticeService;

QUORVEL_ENUM(EOnboardingStage, intro, guide, app)
QUORVEL_ENUM(EGuideStep, ai, daily, firstApp)
QUORVEL_ENUM(EOnboardingHandoff, addApp, restore)

inline const QString onboardingIntroPreference = QStringLiteral("onboardingIntro");
inline const QString onboardingGuidePreference = QStringLiteral("onboardingGuide");
constexpr int kIntroSlides = 5;

struct GuideProgress
{
    bool aiReady = false;
    bool hasApp = false;
    bool dailyDone = false;
    bool operator==(const GuideProgress &) const = default;
};

// The intro until it was seen, then the guide until it was done, then the app.
EOnboardingStage chooseOnboardingStage(bool introSeen, bool guideDone);

// What the guide's AI step gives the flow: whether it is ready, the search for the AI on
// this computer, and the reset of "Show again" (the found providers kept).
class OnboardingAiPort
{
public:
    virtual ~OnboardingAiPort() = default;
    virtual bool aiReady() const = 0;
    virtual void startSearch() = 0;
    virtual void keepOnlyFound() = 0;
    virtual void dispose() = 0;
};

// The services the controller stands on, as the container gives them.
struct OnboardingServices
{
    // Reads a stored true/false preference (none when absent or of another type).
    std::function<std::optional<bool>(const QString &key)> readBool;
    // Writes one; throws PreferenceError when the write fails (the old value stays).
    std::function<void(const QString &key, bool value)> writeBool;
    std::function<AppSettings()> currentSettings;
    // Stores a new settings record; throws when it cannot be stored.
    std::function<QCoro::Task<void>(AppSettings)> saveSettings;
    // Calls back with each new settings record while the context lives.
    std::function<void(QObject *context, std::function<void(const AppSettings &)>)> watchSettings;
    std::function<QCoro::Task<std::vector<TrackedApp>>()> allTrackedApps;
    std::function<void(QObject *context, std::function<void()>)> watchApps;
    // None of these without the desktop runner.
    std::function<QCoro::Task<std::optional<ENoticePermission>>()> readNoticePermission;
    std::function<QCoro::Task<std::optional<ENoticePermission>>()> requestNoticePermission;
    std::function<void()> openNoticeSettings;
    // The system scheduler's refusal of the scan after quitting: its error text (empty when
    // it gave none), none while no refusal stands; and a call back after each of the
    // scheduler's answers while the context lives. Empty without the runner.
    std::function<std::optional<QString>()> scanJobRefusal;
    std::function<void(QObject *context, std::function<void()>)> watchScanJob;
    std::shared_ptr<OnboardingAiPort> ai;
};

class OnboardingController : public QObject
{
    Q_OBJECT

public:
    OnboardingController(OnboardingServices services, NoticeService *notices, QObject *parent = nullptr);
    ~OnboardingController() override;

    ReactiveValue<bool> introSeen{true};
    ReactiveValue<bool> guideDone{true};
    ReactiveValue<int> introSlide{0};
    ReactiveValue<EGuideStep> guideStep{EGuideStep::ai};
    ReactiveValue<AppSettings> settings;
    ReactiveValue<std::optional<ENoticePermission>> noticePermission;
    // Why the system's scheduler refused the scan after quitting (empty: it gave no
    // reason); none while no refusal stands.
    ReactiveValue<std::optional<QString>> scanJobRefusal;
    ReactiveValue<bool> hasApps{false};
    ReactiveValue<GuideProgress> progress;

    bool dailyPassed() const { return m_dailyPassed; }
    std::optional<EOnboardingHandoff> pendingHandoff() const { return m_pendingHandoff; }
    EOnboardingStage stage() const { return chooseOnboardingStage(introSeen.value(), guideDone.value()); }
    OnboardingAiPort *ai() const { return m_services.ai.get(); }
    const OnboardingServices &services() const { return m_services; }
    NoticeService *notices() const { return m_notices; }

    // Each of these writes its preference first; a failed write is an error notice and
    // the state stays as it was. True when written.
    bool finishOnboardingIntro();
    bool finishGuide(std::optional<EOnboardingHandoff> handoff = std::nullopt);
    bool restartOnboarding();

    void introNext();
    void introBack();
    void introGoTo(int slide);

    // The guide's screen opened: its first step, the search for the AI here, and the
    // notice permission and the tracked apps read at once.
    QCoro::Task<void> startOnboardingAiStep();
    void goToGuideStep(EGuideStep target);
    void guideNext();
    void guideBack();

    QCoro::Task<void> refreshOnboardingHasApps();
    QCoro::Task<void> readOnboardingNoticePermission();
    QCoro::Task<void> requestNoticePermission();
    void refreshOnboardingProgress();

    // The guide has faded out: the pending hand-off is taken and published once.
    void deliverPendingHandoff();
    bool handoffStreamClosed() const { return m_disposed; }

    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    // The hand-off stream: what the app does first once the guide has gone.
    void handoffStream(quorvel::EOnboardingHandoff handoff);

private:
    template <typename T>
    void setUnlessDisposed(ReactiveValue<T> &value, T next)
    {
        if (!m_disposed)
            value.set(std::move(next));
    }
    bool writePreference(const QString &key, bool value);
    void showError(const QString &text);

    OnboardingServices m_services;
    NoticeService *m_notices;
    DisposablesRegistry m_registry;
    bool m_disposed = false;
    bool m_dailyPassed = false;
    std::optional<EOnboardingHandoff> m_pendingHandoff;
};

} // namespace quorvel
