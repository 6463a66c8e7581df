#pragma once
// Where the first run stands: the gate shows the onboarding stages before the app. Until
// onboarding exists the one gate reports the stage "app": the app itself shows.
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

} // namespace quorvel
