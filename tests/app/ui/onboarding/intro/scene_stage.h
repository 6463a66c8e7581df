#pragma once

// A scene of the intro on a themed host window at a size, on a manual clock: the tests and
// the shot tool move the clock and take the frame.

#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/intro/intro_scenes.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace quorvel::testing {

// The scene's box in the intro page at a canvas width: the 63 parts of the row less its
// paddings and gap, never wider than 690, in the picture's proportions.
inline QSize introSceneBoxAt(int canvasWidth)
{
    const double row = canvasWidth - 64 - 64 - 56;
    const double width = std::min(690.0, row * 63 / 100);
    return QSize(int(width), int(width * IntroSceneBase::designHeight / IntroSceneBase::designWidth));
}

struct ManualSceneTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(50'000'000));
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualSceneTime() { setAppClock(previous); }
};

class SceneStage
{
public:
    SceneStage(int slide, bool dark, QSize size) : m_host(new QWidget)
    {
        registerAppFonts();
        ThemeScope::install(m_host.get(), buildAppTheme(dark));
        m_host->resize(size);
        m_scene = createIntroScene(slide, m_host.get());
        m_scene->setGeometry(0, 0, size.width(), size.height());
    }

    IntroSceneBase *scene() const { return m_scene; }
    QWidget *host() const { return m_host.get(); }

    // Puts the scene on screen, which starts it at the clock's now.
    void show()
    {
        m_host->show();
        FrameTicker::instance().tick();
    }
    // Moves the clock to that many milliseconds after the show and runs a frame.
    void at(qint64 msecs)
    {
        m_time.clock->set(m_shownAt.addMSecs(msecs));
        FrameTicker::instance().tick();
    }
    // The frame as painted now.
    QImage frame() const
    {
        QImage image(m_scene->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        m_scene->render(&image);
        return image;
    }
    // A design point of the 760 x 488 picture in the frame's pixels.
    QPoint pixelOf(QPointF design) const
    {
        const double scale = m_scene->sceneScale();
        const QPointF offset((m_scene->width() - IntroSceneBase::designWidth * scale) / 2,
                             (m_scene->height() - IntroSceneBase::designHeight * scale) / 2);
        return (offset + design * scale).toPoint();
    }

private:
    ManualSceneTime m_time;
    QDateTime m_shownAt = m_time.clock->now();
    std::unique_ptr<QWidget> m_host;
    IntroSceneBase *m_scene = nullptr;
};

} // namespace quorvel::testing
