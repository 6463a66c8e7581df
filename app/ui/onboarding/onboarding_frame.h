#pragma once
// The onboarding over the app: a strip 52 high at the top ("Skip" on the intro) and, under
// it, the page of the stage, pages changing with a cross-fade of 350 ms.
#include "app/core/controllers/onboarding_controller.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class CrossFadeSwitcher;
class OnboardingButton;

class OnboardingFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripHeight = 52;
    static constexpr std::chrono::milliseconds stageFade{350};

    OnboardingFrame(OnboardingController *controller, EOnboardingStage stage, QWidget *parent = nullptr);

    EOnboardingStage stage() const { return m_stage; }
    void setStage(EOnboardingStage stage);
    OnboardingButton *skipButton() const { return m_skip; }
    CrossFadeSwitcher *pages() const { return m_pages; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showStage();
    void place();

    QPointer<OnboardingController> m_controller;
    EOnboardingStage m_stage;
    OnboardingButton *m_skip = nullptr;
    CrossFadeSwitcher *m_pages;
};

} // namespace quorvel
