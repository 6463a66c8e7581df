#pragma once
// The guide's first step: the AI found on this computer, the services with an API key,
// the key card of the service picked, and the way on without AI.
#include "app/ai/settings/onboarding_ai.h"
#include "app/core/controllers/onboarding_controller.h"
#include "app/ui/controls/pressable_control.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class OnboardingAiLink;
class OnboardingButton;

// One provider to pick: its name and, below, a note ("installed", "running", "connected").
class AiChoiceTile : public PressableControl
{
    Q_OBJECT
public:
    AiChoiceTile(QString label, QString subLabel, bool selected, std::function<void()> tap, double scale,
                 QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString subLabel() const { return m_subLabel; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_subLabel;
    bool m_selected;
    double m_scale;
};

// The card of a service with an API key (the key, the model, the check's result), or of
// a local server (its models and the check).
class AiServiceCard : public QWidget
{
    Q_OBJECT
public:
    AiServiceCard(OnboardingController *controller, EAiService service, double scale, QWidget *parent = nullptr);
    EAiService service() const { return m_service; }
    QLineEdit *keyField() const { return m_key; } // null for a local server
    void showState(const OnboardingAiState &state, const AppSettings &settings);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void saveKey();
    QPointer<OnboardingController> m_controller;
    EAiService m_service;
    double m_scale;
    QLineEdit *m_key;
    OnboardingButton *m_save;
    QWidget *m_details;
};

class AiChoiceStep : public QWidget
{
    Q_OBJECT
public:
    AiChoiceStep(OnboardingController *controller, double scale, QWidget *parent = nullptr);
    ~AiChoiceStep() override;

    QList<AiChoiceTile *> tiles() const { return m_tiles; }
    AiServiceCard *serviceCard() const { return m_card; }
    OnboardingButton *withoutAiButton() const { return m_without; }

    void chooseAiProvider(EAiService provider);
    // Asks first; on yes the AI mode becomes manual and the guide goes on.
    QCoro::Task<void> askToGoOnWithoutAi();
    QCoro::Task<void> goOnWithoutAi();

private:
    void rebuild();
    OnboardingAiLink *link() const;

    QPointer<OnboardingController> m_controller;
    double m_scale;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QWidget *m_foot = nullptr;
    QList<AiChoiceTile *> m_tiles;
    QPointer<AiServiceCard> m_card;
    OnboardingButton *m_without = nullptr;
    Subscription m_stateWatch;
    Subscription m_searchWatch;
    Subscription m_settingsWatch;
    Subscription m_progressWatch;
};

} // namespace quorvel
