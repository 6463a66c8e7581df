#pragma once

// Workers: threads that own their state and speak to the rest of the app only through
// message ports. A worker runs its entry with the start message, then keeps its event
// loop while any of its receive ports is open. Killing it is a cooperative stop (the
// stop flag the Dava interpreter checks on every step) and the thread is abandoned: the
// caller does not wait, and the worker's memory goes when its thread ends.

#include "platform/worker/message_port.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace quorvel::worker {

class WorkerThread;

class Worker
{
public:
    using Entry = std::function<void(const Message &start)>;

    // Starts a worker thread running `entry(start)`. `onExit` receives the empty message
    // when the worker ends, for any reason. Returns null when the thread cannot start.
    static std::shared_ptr<Worker> spawn(Entry entry, Message start, const QString &debugName,
                                         SendPort onExit = SendPort(), size_t stackBytes = 16u << 20);

    ~Worker();

    // Stops the worker at once: sets its stop flag, ends its event loop and leaves it.
    void kill();
    bool isRunning() const;
    bool isKilled() const { return m_stop->load(); }
    QString debugName() const { return m_name; }
    // For tests: waits for the thread to end.
    bool waitForEnd(int milliseconds);

    // Every worker of the process: how many threads still run, killed or not, and a kill
    // of them all. The app's end waits for them, so no worker outlives the code and data
    // it reads.
    static int runningCount();
    static void killAll();

    // Inside a worker: its stop flag (for Dava interpreters), else a flag never set.
    static std::shared_ptr<std::atomic<bool>> currentStopFlag();
    // Inside a worker: runs the worker's event loop until `done` holds or the worker is
    // killed, so messages keep arriving while a script waits. Serves as an await hook.
    static void pumpUntil(const std::function<bool()> &done);

private:
    Worker() = default;
    QString m_name;
    std::shared_ptr<std::atomic<bool>> m_stop;
    WorkerThread *m_thread = nullptr; // deletes itself when it ends
    std::shared_ptr<std::atomic<bool>> m_ended;
};

} // namespace quorvel::worker
