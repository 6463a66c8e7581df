#pragma once
// The root of the window under the app's shell: the shell is always built underneath, and
// while the first-run stage is not the app the onboarding frame covers it. When the guide
// ends the frame fades out over 300 ms; only then does it go and the pending hand-off go
// out. Going from the intro straight to the app takes the frame away at once.
#include "app/core/controllers/onboarding_controller.h"
#include "app/ui/core/animation.h"
#include "app/ui/onboarding/onboarding_frame.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;

namespace quorvel {

class FirstRunStageHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fadeDuration{300};

    FirstRunStageHost(OnboardingController *controller, QWidget *child, QWidget *parent = nullptr);
    ~FirstRunStageHost() override;

    QWidget *child() const { return m_child; }
    OnboardingFrame *frame() const { return m_frame; }
    EOnboardingStage stage() const { return m_stage; }
    std::optional<EOnboardingStage> leaving() const { return m_leaving; }
    // 0: the frame fully shown; 1: faded out.
    double fade() const { return m_fade.value(); }
    bool isFading() const { return m_fade.isRunning(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followStage();
    void showFrame(EOnboardingStage stage);
    void dropFrame();
    void finish();
    void applyCover();

    QPointer<OnboardingController> m_controller;
    QWidget *m_child;
    QPointer<OnboardingFrame> m_frame;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    EOnboardingStage m_stage;
    std::optional<EOnboardingStage> m_leaving;
    Animation m_fade{fadeDuration};
    int m_fadeNumber = 0;
    Subscription m_introWatch;
    Subscription m_guideWatch;
};

} // namespace quorvel
