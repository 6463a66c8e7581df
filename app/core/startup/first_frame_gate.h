#pragma once

// The app's way to keep the window's first paint back while a page the start opens is
// still settling what it shows. The start points the gate at the engine; without it (a
// test, a tool) holding does nothing. Holds nest: the paint goes at the last release.

#include <functional>

namespace quorvel {

void setFirstFrameGate(std::function<void()> hold, std::function<void()> release);

// Holds the first paint from its making until release() or its end.
class HeldFirstFrame
{
public:
    HeldFirstFrame();
    ~HeldFirstFrame();
    HeldFirstFrame(const HeldFirstFrame &) = delete;
    HeldFirstFrame &operator=(const HeldFirstFrame &) = delete;

    void release();
    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace quorvel
