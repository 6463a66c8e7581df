/*
 * Draws the onboarding's texts and buttons in tones taken from the palette. onboardingToneColour()
 * turns a tone into a colour; a label mixes its opacity into that colour and writes it to its own
 * palette, while a button paints itself from scratch. Fonts come from onboardingFont(), which
 * applies the scale, so callers pass design sizes. Dimming is a dynamic property on the widget,
 * which the button reads while it paints.
 */
#include "app/ui/onboarding/onboarding_widgets.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

constexpr const char *dimmedProperty = "quorvelOnboardingDimmed";
constexpr double dimmedOpacity = 0.45;

} // namespace

QColor onboardingToneColour(const QWidget *widget, OnboardingTone tone)
{
    switch (tone) {
    case OnboardingTone::strong:
        return paletteText(widget);
    case OnboardingTone::muted:
        return paletteTextSecondary(widget);
    case OnboardingTone::faint:
        return paletteMuted(widget);
    case OnboardingTone::accent:
        return paletteTarget(widget);
    case OnboardingTone::warning:
        return paletteScoreMid(widget);
    case OnboardingTone::success:
        return paletteScoreHigh(widget);
    case OnboardingTone::failure:
        return paletteScoreLow(widget);
    case OnboardingTone::onAccent:
        return QColor(Qt::white);
    case OnboardingTone::dimmed: {
        QColor colour = paletteTextSecondary(widget);
        // Replaces the alpha the palette gave, it does not multiply it.
        colour.setAlphaF(0.45);
        return colour;
    }
    }
    return paletteText(widget);
}

QFont onboardingFont(double size, int weight, double scale)
{
    QFont font(appFontFamily);
    // Rounded to whole pixels: 13.5 at a scale of 1.2 is 16.2, so 16. setPixelSize() needs more
    // than 0, hence the floor of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * scale))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

OnboardingText::OnboardingText(const QString &text, double size, int weight, OnboardingTone tone, double scale,
                               QWidget *parent, double lineHeight)
    : QLabel(parent)
    , m_plain(text)
    , m_tone(tone)
    , m_lineHeight(lineHeight)
{
    setFont(onboardingFont(size, weight, scale));
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    applyText();
    followColours(this, [this] { applyInk(); });
}

void OnboardingText::applyInk()
{
    QColor colour = onboardingToneColour(this, m_tone);
    // The tone's colour is read anew each time, so shares do not pile up: a dimmed text at opacity
    // 0.5 has an alpha of 0.45 * 0.5 = 0.225.
    colour.setAlphaF(colour.alphaF() * m_opacity);
    // The same colour again would send another palette change.
    if (palette().color(QPalette::WindowText) == colour && palette().color(QPalette::Text) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

void OnboardingText::applyText()
{
    // QLabel takes a line height only through rich text: 1.55 becomes line-height:155%. The text
    // is escaped to show < and & as written, and goes in last so that a %1 within it is not
    // filled.
    if (m_lineHeight > 1) {
        setTextFormat(Qt::RichText);
        setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                    .arg(std::lround(m_lineHeight * 100))
                    .arg(m_plain.toHtmlEscaped()));
    } else {
        setTextFormat(Qt::PlainText);
        setText(m_plain);
    }
}

void OnboardingText::setPlainText(const QString &text)
{
    if (text == m_plain)
        return;
    m_plain = text;
    applyText();
}

void OnboardingText::setTone(OnboardingTone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    applyInk();
}

void OnboardingText::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    applyInk();
}

OnboardingButton::OnboardingButton(QString text, Kind kind, double scale, std::function<void()> action, QWidget *parent,
                                   double height, double padding)
    : PressableControl(std::move(action), parent)
    , m_text(std::move(text))
    , m_kind(kind)
    , m_scale(scale)
    , m_height(height)
    , m_padding(padding)
{
    // The text is painted by hand, so screen readers get it from here.
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingButton::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The width depends on the text, so the layout has to ask for sizeHint() again.
    updateGeometry();
    update();
}

void OnboardingButton::setTone(OnboardingTone tone)
{
    m_tone = tone;
    update();
}

void OnboardingButton::setIcon(std::optional<AppIcon> icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

SurfaceShape OnboardingButton::boxShape() const
{
    return SurfaceShape::rounded(10 * m_scale);
}

QSize OnboardingButton::sizeHint() const
{
    const QFontMetricsF metrics(onboardingFont(13.5, 600, m_scale));
    double width = metrics.horizontalAdvance(m_text) + 2 * m_padding * m_scale;
    // An icon 16 wide and a gap of 6, the same 22 that paintEvent() moves the text by. The font
    // above must match the one there too, or the text would not fit.
    if (m_icon)
        width += 22 * m_scale;
    return QSize(static_cast<int>(std::ceil(width)) + 2 * haloMargin,
                 static_cast<int>(std::ceil(m_height * m_scale)) + 2 * haloMargin);
}

void OnboardingButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This opacity holds for all that is painted after it: fill, hover layers, icon, text and
    // halo.
    if (!isEnabled() || isOnboardingDimmed(this))
        painter.setOpacity(dimmedOpacity);
    const QRectF box = boxRect();
    const QPainterPath shape = boxShape().path(box);
    QColor textColour = onboardingToneColour(this, m_tone);
    if (m_kind == Kind::filled) {
        painter.fillPath(shape, paletteTarget(this));
        // A filled button ignores the tone given by setTone().
        textColour = onboardingToneColour(this, OnboardingTone::onAccent);
    }
    paintHoverLayers(painter, shape);
    painter.setFont(onboardingFont(13.5, 600, m_scale));
    painter.setPen(textColour);
    QRectF textBox = box.adjusted(m_padding * m_scale, 0, -m_padding * m_scale, 0);
    if (m_icon) {
        const double side = 16 * m_scale;
        paintIcon(painter, *m_icon, QRectF(textBox.left(), box.center().y() - side / 2, side, side), textColour);
        textBox.setLeft(textBox.left() + 22 * m_scale);
    }
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, m_text);
    paintFocusHalo(painter);
}

void setOnboardingDimmed(QWidget *widget, bool dimmed)
{
    // Painted at the share by the piece itself: an opacity effect inside the frame's own
    // fade would not draw.
    widget->setProperty(dimmedProperty, dimmed);
    // Presses pass through to what lies behind, for the children too, while isEnabled() stays as
    // it was.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, dimmed);
    widget->update();
}

double onboardingDimmedOpacity()
{
    return dimmedOpacity;
}

bool isOnboardingDimmed(const QWidget *widget)
{
    // A widget that was never dimmed has no such property; the invalid QVariant reads as false.
    return widget->property(dimmedProperty).toBool();
}

} // namespace quorvel
