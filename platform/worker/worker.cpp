/*
 * Runs each spawned worker on its own QThread: the entry first, then an event loop while ports
 * stay open, then the teardown on that same thread. A handle and its thread share two atomic
 * flags, one asking for the stop and one reporting the end, so the handle can answer after the
 * thread object is gone. Code inside a worker finds its context through a thread-local pointer. A
 * process-wide set behind its own lock holds the threads that killAll() stops.
 */
#include "platform/worker/worker.h"

#include "platform/diagnostics/log.h"
#include "platform/worker/worker_context.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <set>

namespace quorvel::worker {

namespace {
thread_local WorkerContext *t_context = nullptr;

// The threads still running, each until its last step. Never freed: a thread that
// outlives the process's static objects still finds it.
struct RunningThreads
{
    std::mutex lock;
    std::set<WorkerThread *> threads;
};

RunningThreads &runningThreads()
{
    static auto *running = new RunningThreads;
    return *running;
}
} // namespace

WorkerContext::WorkerContext(std::shared_ptr<std::atomic<bool>> stop) : m_stop(std::move(stop))
{
    t_context = this;
}

WorkerContext::~WorkerContext()
{
    t_context = nullptr;
}

WorkerContext *WorkerContext::current()
{
    return t_context;
}

void WorkerContext::portClosed()
{
    // A close while the entry runs only lowers the count, since run() reads it once the entry is
    // back. With two ports open after the entry, the first close leaves 1 and the second leaves 0
    // and quits the loop.
    if (--m_openPorts <= 0 && m_entryDone)
        QThread::currentThread()->quit();
}

void WorkerContext::deleteRemainingPorts()
{
    std::vector<QPointer<QObject>> ports;
    // Swapped out first, so a port's destructor that reaches this context cannot change the list
    // being walked. Ports already deleted read as null, and deleting null does nothing.
    ports.swap(m_ports);
    for (const QPointer<QObject> &p : ports)
        delete p.data();
}

void WorkerContext::entryReturned()
{
    m_entryDone = true;
}

class WorkerThread : public QThread
{
public:
    WorkerThread(Worker::Entry entry, Message start, SendPort onExit, std::shared_ptr<std::atomic<bool>> stop,
                 std::shared_ptr<std::atomic<bool>> ended)
        : m_entry(std::move(entry))
        , m_start(std::move(start))
        , m_onExit(std::move(onExit))
        , m_stop(std::move(stop))
        , m_ended(std::move(ended))
    {}

    // Sets the stop flag and wakes the worker's event loop, also when it waits inside a
    // script's await rather than in its main loop.
    void stop()
    {
        m_stop->store(true);
        wake();
    }

    // Wakes the worker's event loop after the stop flag was set.
    void wake()
    {
        // Keeps run() from passing its end while the dispatcher is used below. A wake before
        // m_running is set does nothing, as run() reads the stop flag after setting it.
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (!m_running)
            return;
        quit();
        // quit() ends exec(), but a processEvents() nested in pumpUntil() may be asleep; waking
        // the dispatcher lets it test the stop flag again.
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(this))
            d->wakeUp();
    }

protected:
    void run() override
    {
        {
            std::lock_guard<std::mutex> lock(m_runMutex);
            m_running = true;
        }
        {
            WorkerContext context(m_stop);
            try {
                if (!m_stop->load())
                    m_entry(m_start);
            } catch (const std::exception &e) {
                logEvent("Worker", objectName().toStdString() + ": the entry failed: " + e.what());
            } catch (...) {
                logEvent("Worker", objectName().toStdString() + ": the entry failed");
            }
            context.entryReturned();
            if (context.openPorts() > 0 && !m_stop->load())
                exec();
            context.deleteRemainingPorts();
            // the entry's state (interpreters, ports) was released when its handlers went
            m_entry = nullptr;
            m_start = Message();
        }
        {
            std::lock_guard<std::mutex> lock(m_runMutex);
            m_running = false;
        }
        // Set before the exit message goes out, so whoever receives it finds isRunning() false.
        // runningCount() still counts the thread until the erase below.
        m_ended->store(true);
        m_onExit.send(Message::empty());
        RunningThreads &running = runningThreads();
        // Taken with m_runMutex released: killAll() locks the set first and m_runMutex second, and
        // the reverse order here could deadlock.
        std::lock_guard<std::mutex> lock(running.lock);
        running.threads.erase(this);
    }

private:
    Worker::Entry m_entry;
    Message m_start;
    SendPort m_onExit;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::shared_ptr<std::atomic<bool>> m_ended;
    std::mutex m_runMutex;
    bool m_running = false;
};

std::shared_ptr<Worker> Worker::spawn(Entry entry, Message start, const QString &debugName, SendPort onExit,
                                      size_t stackBytes)
{
    std::shared_ptr<Worker> w(new Worker());
    w->m_name = debugName;
    w->m_stop = std::make_shared<std::atomic<bool>>(false);
    w->m_ended = std::make_shared<std::atomic<bool>>(false);
    auto *thread = new WorkerThread(std::move(entry), std::move(start), std::move(onExit), w->m_stop, w->m_ended);
    thread->setObjectName(debugName);
    thread->setStackSize(uint(stackBytes));
    // The thread object goes once its thread has ended, whether or not anyone still holds
    // the handle; a killed worker that never answers is simply left to finish.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    RunningThreads &running = runningThreads();
    {
        std::lock_guard<std::mutex> lock(running.lock);
        // Entered before start(): a short worker could otherwise erase itself first and leave a
        // dangling pointer in the set.
        running.threads.insert(thread);
    }
    thread->start();
    // A failed start emits no finished signal, so deleteLater() never comes and the object is
    // deleted by hand.
    if (!thread->isRunning() && !thread->isFinished()) {
        {
            std::lock_guard<std::mutex> lock(running.lock);
            running.threads.erase(thread);
        }
        delete thread;
        return nullptr;
    }
    w->m_thread = thread;
    return w;
}

Worker::~Worker() = default;

void Worker::kill()
{
    m_stop->store(true);
    if (!m_ended->load() && m_thread)
        m_thread->wake();
    m_thread = nullptr; // abandoned: it deletes itself when it ends
}

bool Worker::isRunning() const
{
    return !m_ended->load();
}

bool Worker::waitForEnd(int milliseconds)
{
    // Polls every 2 ms and blocks the calling thread meanwhile; 0 tests the flag once, -1 waits
    // without limit.
    QDeadlineTimer deadline(milliseconds);
    while (!m_ended->load()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

int Worker::runningCount()
{
    RunningThreads &running = runningThreads();
    std::lock_guard<std::mutex> lock(running.lock);
    return int(running.threads.size());
}

void Worker::killAll()
{
    RunningThreads &running = runningThreads();
    // Held through the loop, so no thread can erase itself and be deleted while its pointer is
    // used.
    std::lock_guard<std::mutex> lock(running.lock);
    for (WorkerThread *thread : running.threads)
        thread->stop();
}

std::shared_ptr<std::atomic<bool>> Worker::currentStopFlag()
{
    if (WorkerContext *ctx = WorkerContext::current())
        return ctx->stopFlag();
    return std::make_shared<std::atomic<bool>>(false);
}

void Worker::pumpUntil(const std::function<bool()> &done)
{
    WorkerContext *ctx = WorkerContext::current();
    QEventLoop loop;
    // Outside a worker ctx is null and only done() ends the loop. Each pass may sleep until an
    // event arrives, so whatever makes done() true must also wake this thread.
    while (!done() && !(ctx && ctx->stopped()))
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

} // namespace quorvel::worker
