/*
 * Stacks a slide's texts in a column and moves from one slide's column to the next. The block
 * keeps one column in place; a switch makes a second for the new slide, and the old one stays as
 * m_outgoing until the move ends. The animation's value runs from 0 to 1 and goes through place(),
 * which sets the position and opacity of both columns. The block's height is measured once, in its
 * constructor, for the width passed in.
 */
#include "app/ui/onboarding/intro_text_block.h"

#include "app/texts/translations.h"
#include "app/ui/onboarding/intro/intro_scenes.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const CubicCurve enterCurve{0.215, 0.61, 0.355, 1.0};
// The ease-in cubic, read backwards at 1 - progress in place(), so the leaving texts fade fastest
// at the start of the move.
const CubicCurve leaveCurve{0.55, 0.055, 0.675, 0.19};

struct SlideTexts
{
    QString title;
    QString body;
};

// The default case is the slide with the beats: its body is empty because the beats get their
// texts in the constructor.
SlideTexts slideTexts(const texts::Translations &texts, int slide)
{
    const auto &intro = texts.onboarding().intro();
    switch (slide) {
    case 0:
        return {intro.positions().title(), intro.positions().text()};
    case 1:
        return {intro.keywords().title(), intro.keywords().text()};
    case 2:
        return {intro.rivals().title(), intro.rivals().text()};
    case 3:
        return {intro.ideas().title(), intro.ideas().text()};
    default:
        return {intro.daily().title(), QString()};
    }
}

} // namespace

IntroSlideTexts::IntroSlideTexts(double w, double scale, QWidget *parent) : QWidget(parent)
{
    const auto &texts = texts::uiTextsOf(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_counter = new OnboardingText(QString(), 12 + w, 600, OnboardingTone::faint, scale, this);
    m_counter->setObjectName(QStringLiteral("intro/counter"));
    column->addWidget(m_counter);
    column->addSpacing(static_cast<int>(std::lround((3 * w + 9) * scale)));
    // Sizes and gaps grow linearly with w: the title is 30 at w = 0 and 44 at w = 1, before the
    // scale.
    const double titleSize = 14 * w + 30;
    m_title = new OnboardingText(QString(), titleSize, 600, OnboardingTone::strong, scale, this, 1.08);
    m_title->setObjectName(QStringLiteral("intro/title"));
    QFont titleFont = m_title->font();
    // The spacing follows the size: -0.9 at 44, about -0.61 at 30. AbsoluteSpacing is in pixels,
    // so the scale has to be applied here too.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.9 * titleSize / 44 * scale);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    column->addSpacing(static_cast<int>(std::lround((5 * w + 11) * scale)));
    m_body = new OnboardingText(QString(), 2 * w + 14.5, 400, OnboardingTone::muted, scale, this, 1.55);
    m_body->setObjectName(QStringLiteral("intro/body"));
    column->addWidget(m_body);
    // The three beats read as one paragraph; each is a line of its own colour.
    m_beatsBox = new QWidget(this);
    auto *beats = new QVBoxLayout(m_beatsBox);
    beats->setContentsMargins(0, 0, 0, 0);
    beats->setSpacing(static_cast<int>(std::lround(4 * scale)));
    const auto &daily = texts.onboarding().intro().daily();
    for (const QString &beat : {daily.beat1(), daily.beat2(), daily.beat3()}) {
        auto *line = new OnboardingText(beat, 2 * w + 14.5, 400, OnboardingTone::muted, scale, m_beatsBox, 1.55);
        line->setObjectName(QStringLiteral("intro/beat%1").arg(m_beats.size() + 1));
        beats->addWidget(line);
        m_beats << line;
    }
    column->addWidget(m_beatsBox);
    // Takes up the spare height when the block is taller than this slide, which keeps short texts
    // at the top.
    column->addStretch(1);
}

void IntroSlideTexts::showSlide(int slide)
{
    const auto &texts = texts::uiTextsOf(this);
    const SlideTexts slideText = slideTexts(texts, slide);
    m_counter->setPlainText(texts.onboarding().counter({slide + 1}));
    m_title->setPlainText(slideText.title);
    const bool daily = slide == kIntroSlideCount - 1;
    m_body->setPlainText(slideText.body);
    // A hidden widget takes no room in the layout, so heightForWidth() counts either the body or
    // the beats, not both.
    m_body->setVisible(!daily);
    m_beatsBox->setVisible(daily);
}

void IntroSlideTexts::setOpacity(double opacity)
{
    m_counter->setOpacity(opacity);
    m_title->setOpacity(opacity);
    m_body->setOpacity(opacity);
    for (OnboardingText *beat : std::as_const(m_beats))
        beat->setOpacity(opacity);
}

IntroTextBlock::IntroTextBlock(double w, double scale, int width, QWidget *parent)
    : QWidget(parent)
    , m_w(w)
    , m_scale(scale)
    , m_current(new IntroSlideTexts(w, scale, this))
    , m_move(new Animation(moveDuration, CubicCurve::linear(), 1, this))
{
    setObjectName(QStringLiteral("intro/slideTexts"));
    // The tallest slide at this width sets the block's height.
    m_current->ensurePolished();
    for (int slide = 0; slide < kIntroSlideCount; ++slide) {
        m_current->showSlide(slide);
        m_height = std::max(m_height, m_current->heightForWidth(width));
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(m_height);
    connect(m_move, &Animation::valueChanged, this, [this](double progress) { place(progress); });
}

QSize IntroTextBlock::sizeHint() const
{
    return QSize(width(), m_height);
}

void IntroTextBlock::showSlide(int slide)
{
    if (m_first) {
        m_first = false;
        m_current->showSlide(slide);
        place(1);
        return;
    }
    // A switch during a move lets the texts that were leaving go at once.
    delete m_outgoing;
    m_outgoing = m_current;
    m_current = new IntroSlideTexts(m_w, m_scale, this);
    m_current->showSlide(slide);
    m_current->show();
    // The start is laid out before the animation runs: at 0 the new texts are transparent and
    // lowered, the old ones still fully shown.
    m_move->jumpTo(0);
    place(0);
    m_move->animateTo(1);
}

void IntroTextBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(m_move->value());
}

void IntroTextBlock::place(double progress)
{
    const auto lay = [this](IntroSlideTexts *texts, double shown) {
        const int height = texts->heightForWidth(width());
        // For a height of 200 the texts start 8 pixels low (0.04 * 200), stand 4 low at half
        // opacity and 0 at full.
        const double drop = entryDrop * height * (1 - shown);
        texts->setGeometry(0, static_cast<int>(std::lround(drop)), width(), std::max(height, m_height));
        texts->setOpacity(shown);
    };
    lay(m_current, enterCurve.at(progress));
    if (m_outgoing)
        lay(m_outgoing, leaveCurve.at(1 - progress));
    if (progress >= 1 && !m_move->isRunning())
        endMove();
}

void IntroTextBlock::endMove()
{
    // Without leaving texts there was no move, as on the first slide, and no signal is sent. A
    // move cut short by the next showSlide() sends none either.
    if (!m_outgoing)
        return;
    delete m_outgoing;
    emit moveFinished();
}

} // namespace quorvel
