#pragma once
// The small pieces the onboarding's screens are made of. Every length and font size is given
// in design units and drawn at the canvas scale, so text stays sharp and a click lands where
// the piece is drawn.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_icons.h"

#include <QLabel>

#include <optional>

namespace quorvel {

// The colours the onboarding speaks of, over the app's palette.
enum class OnboardingTone { strong, muted, faint, accent, warning, success, failure, onAccent, dimmed };
QColor onboardingToneColour(const QWidget *widget, OnboardingTone tone);

// A font of the app at a design size drawn at the scale.
QFont onboardingFont(double size, int weight, double scale);

// A text in a tone; wraps unless told. A line height above 1 spaces the lines. Its ink is
// the tone read against the theme in force, again on every switch of theme or parent.
class OnboardingText : public QLabel
{
    Q_OBJECT
public:
    OnboardingText(const QString &text, double size, int weight, OnboardingTone tone, double scale,
                   QWidget *parent = nullptr, double lineHeight = 0);

    void setTone(OnboardingTone tone);
    OnboardingTone tone() const { return m_tone; }
    // A share of the tone's opacity, for a text fading in or out (1 by default).
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    // The text as given (without the markup of the line height).
    QString plainText() const { return m_plain; }
    void setPlainText(const QString &text);

private:
    void applyText();
    void applyInk();
    QString m_plain;
    OnboardingTone m_tone;
    double m_lineHeight;
    double m_opacity = 1;
};

// A button of the onboarding: filled in the accent colour, or only its text.
class OnboardingButton : public PressableControl
{
    Q_OBJECT
public:
    enum class Kind { filled, text };
    OnboardingButton(QString text, Kind kind, double scale, std::function<void()> action, QWidget *parent = nullptr,
                     double height = 36, double padding = 16);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Kind kind() const { return m_kind; }
    void setTone(OnboardingTone tone);
    void setIcon(std::optional<AppIcon> icon);
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Kind m_kind;
    double m_scale;
    double m_height;
    double m_padding;
    OnboardingTone m_tone = OnboardingTone::strong;
    std::optional<AppIcon> m_icon;
};

// A widget at a share of its opacity that takes no input (a step not reachable yet).
void setOnboardingDimmed(QWidget *widget, bool dimmed);
bool isOnboardingDimmed(const QWidget *widget);
double onboardingDimmedOpacity();

} // namespace quorvel
