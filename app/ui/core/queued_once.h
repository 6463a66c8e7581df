#pragma once
// One run on the next turn of the event loop, however often it is asked for before then.
#include <QMetaObject>
#include <QObject>

#include <utility>

namespace quorvel {

// Runs `work` on the next turn of the event loop unless a run is on its way already:
// `pending`, a member of `context`, marks it. Nothing runs once `context` is gone.
template <class Work>
void runOnceQueued(QObject *context, bool &pending, Work work)
{
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        context,
        [&pending, work = std::move(work)] {
            pending = false;
            work();
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
