#pragma once
// The sample app's window that the intro's first three slides share: its frame and title
// bar stay in place while its content, the slide's scene, cross-fades over 200 ms. The
// title bar shows the keywords tab on slides 0 and 1 and the charts tab on slide 2.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace quorvel {

class CrossFadeSwitcher;
class IntroSceneBase;

class IntroWindowPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds contentFade{200};
    // Whether the slide's picture is this window.
    static bool holds(int slide) { return slide >= 0 && slide <= 2; }
    // The tab the title bar shows chosen on a slide.
    static int chosenTabOf(int slide) { return slide == 2 ? 2 : 1; }

    explicit IntroWindowPicture(QWidget *parent = nullptr);

    // Shows the slide's scene as the window's content (nothing for the slide shown now).
    void showSlide(int slide);
    int slide() const { return m_slide; }
    int chosenTab() const { return chosenTabOf(m_slide); }
    CrossFadeSwitcher *content() const { return m_content; }
    IntroSceneBase *scene() const { return m_scene; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    CrossFadeSwitcher *m_content;
    QPointer<IntroSceneBase> m_scene;
    int m_slide = -1;
    // The frame and title bar, drawn once per size, tab and look.
    QPixmap m_chrome;
    int m_chromeTab = -1;
};

} // namespace quorvel
