#pragma once
// The one fade of the app: a piece shows one child and, when the owner switches to a child
// of another key, fades the old one out while the new one fades in. The first child shows
// at once; a switch to the same key changes nothing; a zero duration or reduced motion
// switches at once. The fade starts after the frame in which the switch happened, so that
// frame still shows the old child. Children are stacked from the top-left corner, filling
// the piece, and clipped to it.
//
// FadeSwitch fades in over 180 ms and out over 120 ms on two curves; CrossFadeSwitcher
// fades both linearly over one duration, so its two opacities add up to 1.
#include "app/ui/core/animation.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QGraphicsOpacityEffect;

namespace quorvel {

struct FadeCurves
{
    std::chrono::milliseconds inDuration{0};
    CubicCurve inCurve;
    std::chrono::milliseconds outDuration{0};
    CubicCurve outCurve;
};

class FadeStack : public QWidget
{
    Q_OBJECT
public:
    explicit FadeStack(FadeCurves curves, QWidget *parent = nullptr);
    ~FadeStack() override;

    // Shows the child of the key: nothing when it is the key shown now (`make` is not
    // called); else `make` builds the new child and the fade starts.
    void switchTo(const QString &key, const std::function<QWidget *()> &make);
    void setCurves(const FadeCurves &curves);

    QString currentKey() const { return m_currentKey; }
    QWidget *current() const { return m_current; }
    QWidget *outgoing() const { return m_outgoing; }
    double currentOpacity() const;
    double outgoingOpacity() const;
    bool isFading() const { return m_outgoing != nullptr; }
    Animation *timeline() const { return m_timeline; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeTimeline(double value);
    void updateOpacities();
    void dropOutgoing();
    void placeChild(QWidget *child);
    std::chrono::milliseconds longestDuration() const;

    FadeCurves m_curves;
    // Milliseconds into the fade, linear in time; each side maps it through its curve.
    Animation *m_timeline;
    QString m_currentKey;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_outgoing;
    bool m_waitingForFrame = false;
    int m_fadeNumber = 0;
};

class FadeSwitch : public FadeStack
{
    Q_OBJECT
public:
    explicit FadeSwitch(QWidget *parent = nullptr);
    static FadeCurves curves();
};

class CrossFadeSwitcher : public FadeStack
{
    Q_OBJECT
public:
    explicit CrossFadeSwitcher(std::chrono::milliseconds duration, QWidget *parent = nullptr);
    void setDuration(std::chrono::milliseconds duration);
};

} // namespace quorvel
