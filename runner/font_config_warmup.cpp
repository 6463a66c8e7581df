/*
 * Runs fontconfig's FcInit on a thread and joins it at destruction, since destroying a joinable
 * std::thread terminates the process.
 */
#include "runner/font_config_warmup.h"

#include <fontconfig/fontconfig.h>

namespace quorvel::runner {

FontConfigWarmup::FontConfigWarmup() : m_thread([] { (void)FcInit(); }) {}

FontConfigWarmup::~FontConfigWarmup()
{
    wait();
}

void FontConfigWarmup::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace quorvel::runner
