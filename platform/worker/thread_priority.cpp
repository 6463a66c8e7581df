#include "platform/worker/thread_priority.h"

#include <QThread>
#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#endif

namespace quorvel::worker {

namespace {

#if defined(Q_OS_LINUX)
// How far below the window the thread goes: far enough that the window's thread is picked
// first whenever both want a core, not so far that the work stalls behind other programs.
constexpr int backgroundNiceStep = 10;
constexpr int lowestNice = 19;
#endif

thread_local bool t_lowered = false;

} // namespace

void lowerThisThreadPriority()
{
    if (t_lowered)
        return;
    t_lowered = true;
#if defined(Q_OS_LINUX)
    // Linux keeps a nice value per thread, and the calling thread is who 0; Qt's thread
    // priorities leave the normal policy's threads as they are.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0)
        return;
    setpriority(PRIO_PROCESS, 0, std::min(nice + backgroundNiceStep, lowestNice));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

} // namespace quorvel::worker
