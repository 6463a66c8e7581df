#pragma once

// Reads the system's font configuration on a thread of its own while the toolkit starts.
// Parsing fontconfig's files takes a few milliseconds the first paint would otherwise
// wait for: the toolkit reads them at the first text it lays out, and the app's bundled
// faces are registered before its first screen. fontconfig's start is thread-safe, so the
// toolkit takes the configuration this thread made, or makes its own if asked first.

#include <thread>

namespace quorvel::runner {

class FontConfigWarmup
{
public:
    FontConfigWarmup();
    ~FontConfigWarmup();
    FontConfigWarmup(const FontConfigWarmup &) = delete;
    FontConfigWarmup &operator=(const FontConfigWarmup &) = delete;

    // Returns once the configuration is read; later calls return at once.
    void wait();

private:
    std::thread m_thread;
};

} // namespace quorvel::runner
