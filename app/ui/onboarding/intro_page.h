#pragma once
// The intro stage: the picture of the slide beside its text panel, the dots under the
// picture. It holds the keyboard focus as soon as it shows: Right and Enter go on, Left goes
// back, Escape ends the intro; other keys reach the controls.
#include "app/core/controllers/onboarding_controller.h"
#include "app/ui/onboarding/intro/intro_scene_base.h"
#include "app/ui/onboarding/intro_window_picture.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace quorvel {

class CrossFadeSwitcher;
class IntroTextBlock;
class OnboardingButton;
class OnboardingText;

// The intro layout's width factor: 0 up to a canvas 900 wide, 1 from 1280 on.
double introWidthFactor(double canvasWidth);
// The box of the picture (design units from the page's top left) for a canvas size.
QRectF introPictureBox(QSizeF canvas);

// The slide dots: five bars, a tap on one goes to its slide.
class IntroSlideDots : public QWidget
{
    Q_OBJECT
public:
    IntroSlideDots(OnboardingController *controller, double w, double scale, QWidget *parent = nullptr);
    void setCurrent(int slide);
    int current() const { return m_current; }
    // The bar of a slide, in this widget's coordinates.
    QRectF barRect(int slide) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<OnboardingController> m_controller;
    double m_w;
    double m_scale;
    int m_current = 0;
};

class IntroPage : public QWidget
{
    Q_OBJECT
public:
    IntroPage(OnboardingController *controller, double scale, QSizeF canvas, QWidget *parent = nullptr);
    ~IntroPage() override;

    // The intro's key handler: true when the key was handled.
    bool handleIntroKey(QKeyEvent *event);

    int shownSlide() const { return m_slide; }
    // The texts of the slide shown (the entering ones during a move).
    OnboardingText *counter() const;
    OnboardingText *title() const;
    OnboardingText *body() const;
    QList<OnboardingText *> beats() const;
    IntroTextBlock *textBlock() const { return m_texts; }
    OnboardingButton *nextButton() const { return m_next; }
    OnboardingButton *backButton() const { return m_back; }
    IntroSlideDots *dots() const { return m_dots; }
    CrossFadeSwitcher *picture() const { return m_picture; }
    // The window slides 0 to 2 share, while one of them shows.
    IntroWindowPicture *windowPicture() const { return m_window; }
    IntroSceneBase *scene() const { return m_scene; }
    double widthFactor() const { return m_w; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showSlide(int slide);
    void showBeat(int beat);

    QPointer<OnboardingController> m_controller;
    double m_scale;
    QSizeF m_canvas;
    double m_w;
    int m_slide = -1;
    QWidget *m_textColumn;
    IntroTextBlock *m_texts;
    OnboardingButton *m_next;
    OnboardingButton *m_back;
    IntroSlideDots *m_dots;
    CrossFadeSwitcher *m_picture;
    QPointer<IntroWindowPicture> m_window;
    QPointer<IntroSceneBase> m_scene;
    Subscription m_slideWatch;
};

} // namespace quorvel
