/*
 * Paints the window's frame from a cached pixmap and lays a cross-fading switcher with the slide's
 * scene over it. showSlide() sets m_slide, from which chosenTab() follows, and the next paint
 * redraws the cache if the pixel size or the tab no longer fits. A change of look or language
 * empties the cache instead.
 */
#include "app/ui/onboarding/intro_window_picture.h"

#include "app/ui/controls/fade_stack.h"
#include "app/ui/onboarding/intro/intro_scenes.h"
#include "app/ui/onboarding/intro/windowed_intro_scene.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

IntroWindowPicture::IntroWindowPicture(QWidget *parent)
    : QWidget(parent)
    , m_content(new CrossFadeSwitcher(contentFade, this))
{
    setObjectName(QStringLiteral("intro/window"));
    m_content->setObjectName(QStringLiteral("intro/windowContent"));
}

void IntroWindowPicture::showSlide(int slide)
{
    if (!holds(slide) || slide == m_slide)
        return;
    m_slide = slide;
    // Keyed by the slide number; the function makes the scene and notes it in m_scene, a QPointer
    // that turns null when the scene is deleted.
    m_content->switchTo(QString::number(slide), [this, slide]() -> QWidget * {
        IntroSceneBase *scene = createIntroScene(slide, m_content);
        // The window draws the frame; the scene only what lies inside it.
        if (auto *windowed = qobject_cast<WindowedIntroScene *>(scene))
            windowed->setFramed(false);
        m_scene = scene;
        return scene;
    });
    update();
}

void IntroWindowPicture::paintEvent(QPaintEvent *)
{
    const double ratio = devicePixelRatioF();
    // Whole device pixels, rounded up: a width of 101 at a ratio of 1.5 gives 152. QPixmap::size()
    // counts the same pixels, so the two can be compared.
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (m_chrome.size() != pixels || m_chromeTab != chosenTab()) {
        m_chrome = QPixmap(pixels);
        m_chrome.setDevicePixelRatio(ratio);
        m_chrome.fill(Qt::transparent);
        QPainter onto(&m_chrome);
        onto.setRenderHint(QPainter::Antialiasing);
        onto.setRenderHint(QPainter::TextAntialiasing);
        // Fitted and centred as the scenes fit their picture.
        const double scale = std::min(width() / IntroSceneBase::designWidth, height() / IntroSceneBase::designHeight);
        onto.translate((width() - IntroSceneBase::designWidth * scale) / 2,
                       (height() - IntroSceneBase::designHeight * scale) / 2);
        onto.scale(scale, scale);
        paintIntroWindowChrome(onto, this, IntroWindowHeader::sampleApp, chosenTab());
        m_chromeTab = chosenTab();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_chrome);
}

void IntroWindowPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
}

void IntroWindowPicture::changeEvent(QEvent *event)
{
    // Another look or language draws the frame and its tab labels anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange) {
        // An empty pixmap has the size 0 x 0, which makes the next paint of a visible window draw
        // it again.
        m_chrome = QPixmap();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace quorvel
