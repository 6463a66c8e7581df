#pragma once
// The part of the intro's text panel that changes with the slide: the counter, the title and
// the body text or the three beats. The block is as high as its tallest slide at its width,
// so what stands under it (the buttons) keeps its place from slide to slide. A switch lets
// the old slide's texts leave while the new ones fade in, sliding up from a little below.
#include "app/ui/core/animation.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class OnboardingText;

// One slide's texts, stacked from the top.
class IntroSlideTexts : public QWidget
{
    Q_OBJECT
public:
    IntroSlideTexts(double w, double scale, QWidget *parent);

    // Fills in the slide's texts (the beats on the last slide, else the body).
    void showSlide(int slide);
    // A share of every text's opacity.
    void setOpacity(double opacity);

    OnboardingText *counter() const { return m_counter; }
    OnboardingText *title() const { return m_title; }
    OnboardingText *body() const { return m_body; }
    QList<OnboardingText *> beats() const { return m_beats; }

private:
    OnboardingText *m_counter;
    OnboardingText *m_title;
    OnboardingText *m_body;
    QWidget *m_beatsBox;
    QList<OnboardingText *> m_beats;
};

class IntroTextBlock : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds moveDuration{420};
    // The share of its height the entering block starts below its place.
    static constexpr double entryDrop = 0.04;

    IntroTextBlock(double w, double scale, int width, QWidget *parent);

    // Shows the slide: the first at once, later ones by the move.
    void showSlide(int slide);
    IntroSlideTexts *current() const { return m_current; }
    // The texts leaving during a move, else null.
    IntroSlideTexts *outgoing() const { return m_outgoing; }
    bool isMoving() const { return m_outgoing != nullptr; }

    QSize sizeHint() const override;

signals:
    // A move reached its end: the old texts are gone, the new ones stand in place.
    void moveFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(double progress);
    void endMove();

    double m_w;
    double m_scale;
    int m_height = 0;
    IntroSlideTexts *m_current;
    QPointer<IntroSlideTexts> m_outgoing;
    Animation *m_move;
    bool m_first = true;
};

} // namespace quorvel
