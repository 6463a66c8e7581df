#pragma once

// The body of an unfolded role tile: which connection serves the role, its model and
// its reasoning effort, and "Check" with the role's last answer.

#include "app/core/settings/app_settings.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AiModelField;
class AiSectionPage;
class PillButton;
class SettingsRow;
class WrappedLabel;

// The label of an effort level.
QString aiEffortLabel(EAiEffort effort);

class AiRoleEditor : public QWidget
{
    Q_OBJECT

public:
    AiRoleEditor(AiSectionPage &page, EAiRole role, QWidget *parent = nullptr);

    SettingsRow *connectionBox() const { return m_connection; }
    AiModelField *modelField() const { return m_model; } // null without a usable choice
    SettingsRow *effortBox() const { return m_effort; } // null when the provider has no levels
    PillButton *checkButton() const { return m_check; }
    WrappedLabel *resultLabel() const { return m_result; } // null while none is shown

private:
    QPointer<AiSectionPage> m_page;
    EAiRole m_role;
    SettingsRow *m_connection = nullptr;
    AiModelField *m_model = nullptr;
    SettingsRow *m_effort = nullptr;
    PillButton *m_check = nullptr;
    WrappedLabel *m_result = nullptr;
};

} // namespace quorvel
