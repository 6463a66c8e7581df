/*
 * Keeps the app's shell and the onboarding frame stacked in one widget and moves between them as
 * the controller's stage changes. Both watched flags lead to followStage(), which compares the new
 * stage with m_stage and shows the frame, drops it, or starts its fade. A fade runs from
 * valueChanged to finish(), which removes the frame, enables the shell and then delivers the
 * pending hand-off. m_leaving marks a frame on its way out and m_fadeNumber tells one departure
 * from another.
 */
#include "app/ui/onboarding/first_run_stage_host.h"

#include "app/ui/core/after_frame.h"
#include "app/ui/onboarding/onboarding_frame.h"

#include <QGraphicsOpacityEffect>

namespace quorvel {

FirstRunStageHost::FirstRunStageHost(OnboardingController *controller, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_child(child)
    , m_stage(controller ? controller->stage() : EOnboardingStage::app)
{
    setObjectName(QStringLiteral("firstRunStageHost"));
    if (m_child) {
        m_child->setParent(this);
        m_child->show();
    }
    if (m_controller) {
        m_introWatch = watchSharedValue(m_controller->introSeen, this, [this](bool) { followStage(); });
        m_guideWatch = watchSharedValue(m_controller->guideDone, this, [this](bool) { followStage(); });
    }
    connect(&m_fade, &Animation::valueChanged, this, [this](double value) {
        // The effect is on only while the frame fades: the pieces' own fades inside it
        // would not draw under a second effect.
        if (m_frame && value > 0 && !m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(m_frame);
            m_frame->setGraphicsEffect(m_opacity);
        }
        // Opacity mirrors the fade: 0.25 draws the frame at 0.75. The m_leaving test below lets
        // finish() run once per departure, since dropFrame() resets it.
        if (m_opacity)
            m_opacity->setOpacity(1 - value);
        if (value >= 1 && m_leaving)
            finish();
    });
    // The frame reads its texts from the window, so it is made once the host is shown there.
    applyCover();
}

void FirstRunStageHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stage != EOnboardingStage::app && !m_frame) {
        showFrame(m_stage);
        applyCover();
    }
}

FirstRunStageHost::~FirstRunStageHost()
{
    m_introWatch.cancel();
    m_guideWatch.cancel();
}

void FirstRunStageHost::followStage()
{
    if (!m_controller)
        return;
    const EOnboardingStage old = m_stage;
    const EOnboardingStage next = m_controller->stage();
    if (next == old)
        return;
    m_stage = next;
    // Makes older delayed starts stale. If a callback holds 3 and the stage goes back and leaves
    // again, the number is 5, so that callback stops although m_leaving is set again.
    ++m_fadeNumber;
    if (next != EOnboardingStage::app) {
        // Back to a stage during a fade: the frame shows fully at once, no delivery.
        m_leaving.reset();
        m_fade.jumpTo(0);
        // While the host is hidden without a frame only m_stage is kept; showEvent() builds the
        // frame from it.
        if (m_frame || isVisible())
            showFrame(next);
    } else if (old == EOnboardingStage::guide) {
        m_leaving = EOnboardingStage::guide;
        const int number = m_fadeNumber;
        QPointer<FirstRunStageHost> self(this);
        runAfterNextPaint(this, [self, number] {
            if (!self || !self->isVisible() || !self->m_leaving || number != self->m_fadeNumber)
                return;
            if (reducedMotion())
                self->finish();
            else
                self->m_fade.animateTo(1);
        });
    } else {
        dropFrame();
    }
    applyCover();
}

void FirstRunStageHost::showFrame(EOnboardingStage stage)
{
    if (!m_frame) {
        m_frame = new OnboardingFrame(m_controller, stage, this);
        m_frame->setGeometry(rect());
        m_frame->show();
        m_frame->raise();
    } else {
        // Removing the effect also deletes it, so m_opacity must be cleared with it.
        m_frame->setGraphicsEffect(nullptr);
        m_opacity = nullptr;
        m_frame->setStage(stage);
    }
}

// The effect belongs to the frame and goes with it, so its pointer is cleared here. Deletion waits
// for the event loop, but m_frame is null at once and showFrame() can make a new one.
void FirstRunStageHost::dropFrame()
{
    m_leaving.reset();
    m_opacity = nullptr;
    if (m_frame) {
        m_frame->hide();
        m_frame->deleteLater();
        m_frame = nullptr;
    }
}

void FirstRunStageHost::finish()
{
    if (!m_leaving)
        return;
    dropFrame();
    applyCover();
    if (m_controller)
        m_controller->deliverPendingHandoff();
}

void FirstRunStageHost::applyCover()
{
    const bool covered = m_stage != EOnboardingStage::app;
    // The covered shell and the fading frame take no input.
    if (m_child)
        m_child->setEnabled(!covered);
    if (m_frame)
        m_frame->setEnabled(covered);
}

void FirstRunStageHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    if (m_frame)
        m_frame->setGeometry(rect());
}

} // namespace quorvel
