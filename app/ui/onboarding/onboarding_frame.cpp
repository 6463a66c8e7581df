/*
 * Shows one stage at a time: its page in a cross-fading switcher below the strip, and the skip
 * button while the stage is the intro. The constructor and setStage() both go through showStage(),
 * which replaces the button, switches the page and then calls place() for the geometry. The
 * controller is held by QPointer, also in the functions handed on, because they can run after it
 * is gone.
 */
#include "app/ui/onboarding/onboarding_frame.h"

#include "app/texts/translations.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/guide_page.h"
#include "app/ui/onboarding/intro_page.h"
#include "app/ui/onboarding/onboarding_canvas.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"

#include <QPainter>

namespace quorvel {

OnboardingFrame::OnboardingFrame(OnboardingController *controller, EOnboardingStage stage, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_stage(stage)
    , m_pages(new CrossFadeSwitcher(stageFade, this))
{
    setObjectName(QStringLiteral("onboardingFrame"));
    m_pages->setObjectName(QStringLiteral("onboardingPages"));
    showStage();
}

void OnboardingFrame::setStage(EOnboardingStage stage)
{
    // The constructor calls showStage() directly, since this test would turn its own stage away.
    if (stage == m_stage)
        return;
    m_stage = stage;
    showStage();
}

void OnboardingFrame::showStage()
{
    if (m_skip) {
        // The skip's own press may be what runs this.
        m_skip->hide();
        // Deletion waits for the event loop, so the button is hidden first to leave the strip at
        // once.
        m_skip->deleteLater();
        m_skip = nullptr;
    }
    QPointer<OnboardingController> controller = m_controller;
    if (m_stage == EOnboardingStage::intro && controller) {
        m_skip = new OnboardingButton(
            texts::uiTextsOf(this).onboarding().skip(), OnboardingButton::Kind::text, 1,
            [controller] {
                if (controller)
                    controller->finishOnboardingIntro();
            },
            this);
        m_skip->setObjectName(QStringLiteral("onboarding/skip"));
        m_skip->setTone(OnboardingTone::muted);
        m_skip->show();
    }
    const QString key = enumName(m_stage);
    m_pages->switchTo(key, [this, controller]() -> QWidget * {
        switch (m_stage) {
        case EOnboardingStage::intro:
            // The canvas calls this again when its scale or size changes, perhaps after the
            // controller is gone; it then gets null and stays empty.
            return new OnboardingCanvas([controller](double scale, QSizeF canvas, QWidget *parent) -> QWidget * {
                return controller ? new IntroPage(controller, scale, canvas, parent) : nullptr;
            });
        case EOnboardingStage::guide:
            return new OnboardingCanvas([controller](double scale, QSizeF canvas, QWidget *parent) -> QWidget * {
                return controller ? new GuidePage(controller, scale, canvas, parent) : nullptr;
            });
        case EOnboardingStage::app:
            break;
        }
        // The app stage has no page here, so the pages fade to an empty widget.
        return new QWidget;
    });
    place();
}

void OnboardingFrame::place()
{
    if (m_skip) {
        const QSize hint = m_skip->sizeHint();
        m_skip->setGeometry(width() - 16 - hint.width(), (stripHeight - hint.height()) / 2, hint.width(),
                            hint.height());
    }
    // In a frame less than 52 high the pages get a height of 0, not a negative one.
    m_pages->setGeometry(0, stripHeight, width(), std::max(0, height() - stripHeight));
}

void OnboardingFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteBackground(this));
}

void OnboardingFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace quorvel
