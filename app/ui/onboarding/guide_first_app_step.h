#pragma once
// The guide's last step: find the app in its store (the guide ends and the add-app dialog
// opens), or restore a backup. While no store module is connected a card leads to Data
// sources first and the find card waits, dimmed; once a store connects the card gives way
// to a line naming the connected stores.
#include "app/core/controllers/onboarding_controller.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_icons.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class OnboardingButton;
class OnboardingText;

// The stores with a module connected, in the stores' order.
std::vector<EStore> connectedStores(const AppSettings &settings);

// A large tappable card: a round badge with an icon, a title over a note, a chevron.
class OnboardingActionCard : public PressableControl
{
    Q_OBJECT
public:
    OnboardingActionCard(AppIcon icon, QString title, QString note, std::function<void()> tap, double scale,
                         QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    SurfaceShape boxShape() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QString m_title;
    QString m_note;
    double m_scale;
};

class FirstAppStep : public QWidget
{
    Q_OBJECT
public:
    FirstAppStep(OnboardingController *controller, double scale, QWidget *parent = nullptr);
    ~FirstAppStep() override;

    OnboardingActionCard *findCard() const { return m_find; }
    // The card that leads to Data sources; null once a store is connected.
    QWidget *connectCard() const { return m_connect; }
    OnboardingButton *dataSourcesButton() const { return m_dataSources; }
    // The line naming the connected stores; null while none is.
    OnboardingText *storesLine() const { return m_stores; }
    OnboardingButton *restoreButton() const { return m_restore; }
    OnboardingText *hasAppsLine() const { return m_hasApps; }

private:
    void rebuild();

    QPointer<OnboardingController> m_controller;
    double m_scale;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    OnboardingActionCard *m_find = nullptr;
    QWidget *m_connect = nullptr;
    OnboardingButton *m_dataSources = nullptr;
    OnboardingText *m_stores = nullptr;
    OnboardingButton *m_restore = nullptr;
    OnboardingText *m_hasApps = nullptr;
    Subscription m_appsWatch;
    Subscription m_settingsWatch;
};

} // namespace quorvel
