#pragma once
// The resident memory of the test's own process, for cases that must stay within a bound
// whatever a hostile peer sends: the peak is started afresh before the case and read after.
#include <QtGlobal>

namespace quorvel::test {

// AddressSanitizer's shadow memory and quarantine multiply what a process holds: bounds on
// memory are checked in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool peakMemoryIsMeaningful = false;
#else
inline constexpr bool peakMemoryIsMeaningful = true;
#endif

// Gives freed memory back and starts the peak resident size afresh at what the process
// holds now. False where the system does not allow it.
bool resetPeakMemory();
// The resident size now, in KiB.
qint64 residentKiB();
// The peak resident size since the last reset, in KiB.
qint64 peakResidentKiB();

// What a case added to the peak above the memory the process held at its start.
class PeakMemoryProbe
{
public:
    PeakMemoryProbe();
    bool isReady() const { return m_ready; }
    qint64 growthKiB() const { return peakResidentKiB() - m_idleKiB; }

private:
    bool m_ready = false;
    qint64 m_idleKiB = 0;
};

} // namespace quorvel::test
