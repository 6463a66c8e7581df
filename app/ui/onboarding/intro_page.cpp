/*
 * Lays out the intro page and keeps it in step with the controller's slide. Dots, buttons and keys
 * call the controller; its introSlide value comes back through the watch to showSlide(), which
 * updates texts, buttons, dots and picture together. The geometry is worked out once, in the
 * constructor, from the canvas in design units and multiplied by the scale. A scene starts when
 * its slide is shown on a visible page, or else when the page appears.
 */
#include "app/ui/onboarding/intro_page.h"

#include "app/texts/translations.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/intro/intro_scenes.h"
#include "app/ui/onboarding/intro_text_block.h"
#include "app/ui/onboarding/intro_window_picture.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double sceneAspect = IntroSceneBase::designWidth / IntroSceneBase::designHeight;
constexpr double padLeft = 64, padTop = 20, padRight = 64, padBottom = 40, columnGap = 56;
constexpr std::chrono::milliseconds pictureFade{300};

} // namespace

// Linear between the ends: a width of 1090 gives (1090 - 900) / 380 = 0.5.
double introWidthFactor(double canvasWidth)
{
    return std::clamp((canvasWidth - 900) / 380, 0.0, 1.0);
}

// Fits the picture by the tightest of three limits: its column, the height left over by the dots,
// and 690. On a canvas 1280 wide and tall enough, inner is 1096 and the column 690.48, so 690
// wins. A canvas too small gives an empty box, not a negative one.
QRectF introPictureBox(QSizeF canvas)
{
    const double x = introWidthFactor(canvas.width());
    const double g = 0.5 * x + 2.5;
    const double s = 6 * x + 16;
    const double inner = std::max(0.0, canvas.width() - padLeft - padRight - columnGap);
    const double columnWidth = inner * 63 / 100;
    const double columnHeight = std::max(0.0, canvas.height() - padTop - padBottom);
    const double width = std::max(0.0, std::min({columnWidth, (columnHeight - (s + 16 + g)) * sceneAspect, 690.0}));
    const double height = width / sceneAspect;
    // Picture, gap s and dots are centred as one block; 16 + g is the unscaled height that
    // IntroSlideDots::sizeHint() asks for, so the two must change together.
    const double block = height + s + 16 + g;
    return QRectF(padLeft + (columnWidth - width) / 2, padTop + (columnHeight - block) / 2, width, height);
}

IntroSlideDots::IntroSlideDots(OnboardingController *controller, double w, double scale, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_w(w)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("intro/dots"));
    setCursor(Qt::PointingHandCursor);
}

void IntroSlideDots::setCurrent(int slide)
{
    m_current = slide;
    update();
}

// Splits the row into equal cells, centred in the widget, each a bar with half a gap on both
// sides. With m_w 1 and scale 1 a bar is 28 by 3, a cell 34, and bar 2 starts 71 from the row's
// left.
QRectF IntroSlideDots::barRect(int slide) const
{
    const double barWidth = (6 * m_w + 22) * m_scale;
    const double barHeight = (0.5 * m_w + 2.5) * m_scale;
    const double side = (m_w + 5) / 2 * m_scale;
    const double cell = barWidth + 2 * side;
    const double left = (width() - cell * kIntroSlideCount) / 2;
    return QRectF(left + slide * cell + side, 8 * m_scale, barWidth, barHeight);
}

// With m_w 1 and scale 1, five cells of 34 give 170 by 19; rounding up keeps the outer bars from
// being cut.
QSize IntroSlideDots::sizeHint() const
{
    const double cell = (6 * m_w + 22 + (m_w + 5)) * m_scale;
    return QSize(static_cast<int>(std::ceil(cell * kIntroSlideCount)),
                 static_cast<int>(std::ceil((16 + 0.5 * m_w + 2.5) * m_scale)));
}

void IntroSlideDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kIntroSlideCount; ++i) {
        const QRectF bar = barRect(i);
        // Bars up to the current one are filled, so the row reads as progress.
        painter.setBrush(i <= m_current ? paletteTarget(this) : onboardingToneColour(this, OnboardingTone::dimmed));
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    }
}

void IntroSlideDots::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < kIntroSlideCount; ++i) {
        // The whole cell of a bar takes its tap, not only the thin bar.
        const QRectF bar = barRect(i);
        const double side = (m_w + 5) / 2 * m_scale;
        if (QRectF(bar.left() - side, 0, bar.width() + 2 * side, height()).contains(event->position())) {
            // The bars change only once the page hears the new slide from the controller and calls
            // setCurrent().
            if (m_controller)
                m_controller->introGoTo(i);
            return;
        }
    }
}

IntroPage::IntroPage(OnboardingController *controller, double scale, QSizeF canvas, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_scale(scale)
    , m_canvas(canvas)
    , m_w(introWidthFactor(canvas.width()))
{
    setObjectName(QStringLiteral("introPage"));
    setFocusPolicy(Qt::StrongFocus);
    const auto &texts = texts::uiTextsOf(parent ? parent : this);
    const double w = m_w;

    const QRectF box = introPictureBox(canvas);
    m_picture = new CrossFadeSwitcher(pictureFade, this);
    m_picture->setObjectName(QStringLiteral("intro/picture"));
    m_picture->setGeometry(QRectF(box.topLeft() * scale, box.size() * scale).toRect());
    m_dots = new IntroSlideDots(controller, w, scale, this);
    const double s = 6 * w + 16;
    const QSize dotsHint = m_dots->sizeHint();
    // Centres the dots under the picture; s must match the gap that introPictureBox() reserves.
    m_dots->setGeometry(static_cast<int>(box.center().x() * scale - dotsHint.width() / 2.0),
                        static_cast<int>((box.bottom() + s) * scale), dotsHint.width(), dotsHint.height());

    const double inner = std::max(0.0, canvas.width() - padLeft - padRight - columnGap);
    // Same split as in introPictureBox(): 63 parts picture, 37 parts text, with columnGap between.
    const double textLeft = padLeft + inner * 63 / 100 + columnGap;
    m_textColumn = new QWidget(this);
    m_textColumn->setObjectName(QStringLiteral("intro/text"));
    m_textColumn->setGeometry(QRectF(textLeft * scale, padTop * scale, inner * 37 / 100 * scale,
                                     std::max(0.0, canvas.height() - padTop - padBottom) * scale)
                                  .toRect());
    auto *column = new QVBoxLayout(m_textColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    // Takes the column's width, so the column's geometry has to be set first.
    m_texts = new IntroTextBlock(w, scale, m_textColumn->width(), m_textColumn);
    column->addWidget(m_texts);
    column->addSpacing(static_cast<int>(std::lround((8 * w + 26) * scale)));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(static_cast<int>(std::lround(8 * scale)));
    // The button callbacks hold a QPointer, which turns null when the controller is deleted, so a
    // late click does nothing.
    QPointer<OnboardingController> live(controller);
    m_next = new OnboardingButton(
        texts.onboarding().next(), OnboardingButton::Kind::filled, scale,
        [live] {
            if (live)
                live->introNext();
        },
        m_textColumn, 42, 24);
    m_next->setObjectName(QStringLiteral("intro/next"));
    m_back = new OnboardingButton(
        texts.onboarding().back(), OnboardingButton::Kind::text, scale,
        [live] {
            if (live)
                live->introBack();
        },
        m_textColumn, 42, 16);
    m_back->setObjectName(QStringLiteral("intro/back"));
    m_back->setTone(OnboardingTone::muted);
    buttons->addWidget(m_next);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    if (controller) {
        // Comes last because showSlide() uses the widgets made above. m_slide starts at -1, so the
        // first call gets through, and a repeat for the same slide returns at once.
        m_slideWatch = watchSharedValue(controller->introSlide, this, [this](int slide) { showSlide(slide); });
        showSlide(controller->introSlide.value());
    }
}

IntroPage::~IntroPage()
{
    // The watch's callback uses this page, so it must not outlive it.
    m_slideWatch.cancel();
}

void IntroPage::showSlide(int slide)
{
    if (slide == m_slide)
        return;
    m_slide = slide;
    const auto &texts = texts::uiTextsOf(this);
    const bool daily = slide == kIntroSlideCount - 1;
    // Texts go first: showBeat() then works on the new slide's lines, all muted until a beat
    // arrives.
    m_texts->showSlide(slide);
    showBeat(-1);
    m_next->setText(daily ? texts.onboarding().start() : texts.onboarding().next());
    m_next->setAccessibleName(m_next->text());
    // The new label may need another width, which the layout has to learn.
    m_next->updateGeometry();
    // The hidden "Back" keeps its place so "Next" does not move.
    auto policy = m_back->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(policy);
    m_back->setVisible(slide > 0);
    m_dots->setCurrent(slide);
    // Slides 0 to 2 share one window, whose content alone changes between them.
    const bool windowed = IntroWindowPicture::holds(slide);
    m_picture->switchTo(windowed ? QStringLiteral("window") : QString::number(slide),
                        [this, slide, windowed]() -> QWidget * {
                            if (windowed)
                                return m_window = new IntroWindowPicture(m_picture);
                            // A slide without a scene gets a plain widget and leaves m_scene null,
                            // which the start below checks.
                            IntroSceneBase *scene = createIntroScene(slide, m_picture);
                            m_scene = scene;
                            if (!scene)
                                return new QWidget;
                            // A scene that is fading out may still report beats; once m_scene
                            // points elsewhere they are ignored.
                            connect(scene, &IntroSceneBase::beatChanged, this, [this, scene](int beat) {
                                if (scene == m_scene)
                                    showBeat(beat);
                            });
                            return scene;
                        });
    // Done outside the factory so that it also reaches a window kept from the slide before.
    if (windowed && m_window) {
        m_window->showSlide(slide);
        m_scene = m_window->scene();
    }
    // On a hidden page, as during construction, the start is left to showEvent().
    if (m_scene && isVisible())
        m_scene->start();
}

OnboardingText *IntroPage::counter() const
{
    return m_texts->current()->counter();
}

OnboardingText *IntroPage::title() const
{
    return m_texts->current()->title();
}

OnboardingText *IntroPage::body() const
{
    return m_texts->current()->body();
}

QList<OnboardingText *> IntroPage::beats() const
{
    return m_texts->current()->beats();
}

// A beat outside the lines, such as -1, mutes them all; beat 1 of three gives dimmed, strong,
// dimmed.
void IntroPage::showBeat(int beat)
{
    const QList<OnboardingText *> lines = beats();
    for (int i = 0; i < lines.size(); ++i) {
        OnboardingTone tone = OnboardingTone::muted;
        if (beat >= 0 && beat < lines.size())
            tone = i == beat ? OnboardingTone::strong : OnboardingTone::dimmed;
        lines[i]->setTone(tone);
    }
}

// Acts on key presses and shortcut overrides; other events, other keys and a page whose controller
// is gone give false, so the caller can pass them on.
bool IntroPage::handleIntroKey(QKeyEvent *event)
{
    if (!m_controller || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    switch (event->key()) {
    case Qt::Key_Right:
        m_controller->introNext();
        return true;
    case Qt::Key_Left:
        m_controller->introBack();
        return true;
    case Qt::Key_Escape:
        m_controller->finishOnboardingIntro();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only while the intro itself holds the focus: on a button Enter presses it.
        if (!hasFocus())
            return false;
        m_controller->introNext();
        return true;
    default:
        return false;
    }
}

// QWidget ignores a key it does not use, so the event goes on to the parent.
void IntroPage::keyPressEvent(QKeyEvent *event)
{
    if (handleIntroKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void IntroPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Enter counts as Next only while the page itself has the focus, so the page takes it on each
    // show.
    setFocus(Qt::OtherFocusReason);
    if (m_scene)
        m_scene->start();
}

} // namespace quorvel
