#pragma once

// The per-thread state of a running worker (private to the worker library).

#include <QObject>
#include <QPointer>

#include <vector>

#include <atomic>
#include <memory>

namespace quorvel::worker {

class WorkerContext : public QObject
{
    Q_OBJECT

public:
    explicit WorkerContext(std::shared_ptr<std::atomic<bool>> stop);
    ~WorkerContext() override;

    static WorkerContext *current();
    std::shared_ptr<std::atomic<bool>> stopFlag() const { return m_stop; }
    bool stopped() const { return m_stop->load(); }

    void portOpened(QObject *port)
    {
        ++m_openPorts;
        m_ports.emplace_back(port);
    }
    // Deletes the ports (and so their listeners' state) still alive when the worker ends.
    void deleteRemainingPorts();
    void portClosed();
    int openPorts() const { return m_openPorts; }
    void entryReturned();

private:
    std::shared_ptr<std::atomic<bool>> m_stop;
    int m_openPorts = 0;
    bool m_entryDone = false;
    std::vector<QPointer<QObject>> m_ports;
};

} // namespace quorvel::worker
