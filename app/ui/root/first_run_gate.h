#pragma once
// Where the first run stands: the gate shows the onboarding stages before the app. Without
// an onboarding controller the gate reports the stage "app": the app itself shows.
#include "app/core/controllers/onboarding_controller.h"

#include <QPointer>
#include <QString>

namespace quorvel {

class FirstRunGate
{
public:
    virtual ~FirstRunGate() = default;
    virtual QString stage() const = 0;
};

class AppStageGate : public FirstRunGate
{
public:
    QString stage() const override { return QStringLiteral("app"); }
};

// The stage the onboarding controller's two flags give; "app" once the controller is gone.
class OnboardingStageGate : public FirstRunGate
{
public:
    explicit OnboardingStageGate(OnboardingController *controller) : m_controller(controller) {}
    QString stage() const override { return enumName(m_controller ? m_controller->stage() : EOnboardingStage::app); }

private:
    QPointer<OnboardingController> m_controller;
};

} // namespace quorvel
