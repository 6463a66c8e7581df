#pragma once

// Keeps a window's first paint back while the app finishes what that paint shows (the
// page it opens is still picking its tab): painted earlier, the window would show an
// empty box where the page comes a few milliseconds later, and paint everything again.
// The window's exposures wait while held; at the release, or at the bound, one exposure
// of the whole window paints it. Once the window has been painted a hold does nothing.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWindow;

namespace quorvel::engine {

class FirstFrameHold : public QObject
{
public:
    // The longest the first paint waits for a release: a few frames, so that a page
    // whose read takes long shows the window as it is meanwhile.
    static constexpr int boundMs = 40;

    explicit FirstFrameHold(QWindow *window, QObject *parent = nullptr);

    void hold();
    void release();
    bool isHeld() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintHeldExposure();
    void finish();

    QPointer<QWindow> m_window;
    QTimer m_bound;
    bool m_held = false;
    bool m_exposureHeld = false;
    bool m_painted = false;
};

} // namespace quorvel::engine
