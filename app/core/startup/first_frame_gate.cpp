/*
 * Counts nested holders of the first paint in one process-wide slot, so the first holder calls the
 * hold function and the last one to let go calls the release function.
 */
#include "app/core/startup/first_frame_gate.h"

namespace quorvel {

namespace {

struct Gate
{
    std::function<void()> hold;
    std::function<void()> release;
    int holds = 0;
};

Gate &gate()
{
    static Gate instance;
    return instance;
}

} // namespace

void setFirstFrameGate(std::function<void()> hold, std::function<void()> release)
{
    Gate &g = gate();
    g.hold = std::move(hold);
    g.release = std::move(release);
    g.holds = 0;
}

HeldFirstFrame::HeldFirstFrame()
{
    Gate &g = gate();
    if (!g.hold)
        return;
    m_held = true;
    if (g.holds++ == 0)
        g.hold();
}

HeldFirstFrame::~HeldFirstFrame()
{
    release();
}

void HeldFirstFrame::release()
{
    if (!m_held)
        return;
    // The flag is cleared first, so an early release() followed by the destructor gives the hold
    // back once.
    m_held = false;
    Gate &g = gate();
    if (g.holds > 0 && --g.holds == 0 && g.release)
        g.release();
}

} // namespace quorvel
