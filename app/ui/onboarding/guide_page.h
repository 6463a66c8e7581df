#pragma once
// The guide stage: the list of the three steps on the left, the page of the current step
// with its bottom bar on the right. Opening it starts the AI step's search and reads the
// notice permission and the tracked apps; the permission is read again each time the app
// comes back to the foreground.
#include "app/core/controllers/onboarding_controller.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class CrossFadeSwitcher;
class OnboardingButton;
class OnboardingText;

// One row of the step list: badge, title over note; without a tap action it is dimmed
// and ignores taps.
class GuideStepRow : public QWidget
{
    Q_OBJECT
public:
    GuideStepRow(int number, const QString &title, const QString &note, bool done, bool current,
                 std::function<void()> tap, double scale, QWidget *parent = nullptr);
    bool isDone() const { return m_done; }
    bool isCurrent() const { return m_current; }
    bool isTappable() const { return bool(m_tap); }
    QString title() const { return m_title; }
    // The badge's box, in this widget's coordinates.
    QRectF badgeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_number;
    QString m_title;
    QString m_note;
    bool m_done;
    bool m_current;
    std::function<void()> m_tap;
    double m_scale;
};

class GuidePage : public QWidget
{
    Q_OBJECT
public:
    GuidePage(OnboardingController *controller, double scale, QSizeF canvas, QWidget *parent = nullptr);
    ~GuidePage() override;

    QList<GuideStepRow *> stepRows() const { return m_rows; }
    QWidget *stepContent() const;
    OnboardingButton *backButton() const { return m_back; }
    // "Next", "Done" or "Later", as the step shows it.
    OnboardingButton *endButton() const { return m_end; }

private:
    void rebuildList();
    void rebuildBar();
    void showStep();

    QPointer<OnboardingController> m_controller;
    double m_scale;
    QWidget *m_list;
    QList<GuideStepRow *> m_rows;
    CrossFadeSwitcher *m_content;
    QWidget *m_bar;
    OnboardingButton *m_back = nullptr;
    OnboardingButton *m_end = nullptr;
    Subscription m_stepWatch;
    Subscription m_progressWatch;
};

} // namespace quorvel
